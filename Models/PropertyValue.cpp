#include "Models/PropertyValue.h"

#include "Models/JSONCoding.h"
#include "Models/JsonNumber.h"
#include "Models/RecordHasher.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <charconv>

namespace json = boost::json;

namespace {

constexpr std::array<std::string_view, PropertyValue::kindCount> caseNames = {"text", "number",
    "date", "boolean", "select", "multiSelect", "person", "url", "email", "phone", "relation"};

// The locale's long date form without the weekday and with the short month name: the
// "Mar 4, 2025" style, which Qt has no named format for.
QString mediumDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("dddd[,.\\s]*|[,\\s]*dddd"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

QString formattedNumber(double value)
{
    // Two decimals from the exact double, never locale-dependent, no digit grouping.
    char buffer[400];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return QString::fromLatin1(buffer, qsizetype(result.ptr - buffer));
}

} // namespace

std::string_view PropertyValue::caseName(Kind kind)
{
    return caseNames[std::size_t(kind)];
}

bool canonicallyEqual(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

QString PropertyValue::displayValue() const
{
    switch (kind()) {
    case Kind::text:
    case Kind::select:
    case Kind::url:
    case Kind::email:
    case Kind::phone:
        return std::visit(
            [](const auto &v) -> QString {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
                    return v;
                else
                    return {};
            },
            m_payload);
    case Kind::number: return formattedNumber(*ifNumber());
    case Kind::date: {
        const QLocale locale;
        return locale.toString(
            ifDate()->toDateTime().toLocalTime().date(), mediumDateFormat(locale));
    }
    case Kind::boolean: return *ifBoolean() ? QStringLiteral("\u2713") : QStringLiteral("\u2717");
    case Kind::multiSelect: return ifMultiSelect()->join(QStringLiteral(", "));
    case Kind::person: return uuidText(*ifPerson());
    case Kind::relation: return uuidText(*ifRelation());
    }
    return {};
}

bool PropertyValue::operator==(const PropertyValue &other) const
{
    if (m_payload.index() != other.m_payload.index())
        return false;
    return std::visit(
        [&other](const auto &mine) {
            using T = std::decay_t<decltype(mine)>;
            // The index is the same, but get_if by index keeps the duplicate string cases apart.
            const T *theirs = nullptr;
            std::visit(
                [&theirs](const auto &value) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, T>)
                        theirs = &value;
                },
                other.m_payload);
            if constexpr (std::is_same_v<T, QString>) {
                return canonicallyEqual(mine, *theirs);
            } else if constexpr (std::is_same_v<T, QStringList>) {
                if (mine.size() != theirs->size())
                    return false;
                for (qsizetype i = 0; i < mine.size(); ++i) {
                    if (!canonicallyEqual(mine[i], (*theirs)[i]))
                        return false;
                }
                return true;
            } else {
                return mine == *theirs;
            }
        },
        m_payload);
}

size_t qHash(const PropertyValue &value, size_t seed)
{
    RecordHasher hasher(seed);
    hasher.add(int(value.kind()));
    std::visit(
        [&hasher](const auto &payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, QString>) {
                hasher.add(payload.normalized(QString::NormalizationForm_D));
            } else if constexpr (std::is_same_v<T, QStringList>) {
                hasher.add(payload.size());
                for (const QString &text : payload)
                    hasher.add(text.normalized(QString::NormalizationForm_D));
            } else {
                hasher.add(payload);
            }
        },
        value.payload());
    return hasher.result();
}

namespace {

template<typename T>
json::value wrapPayload(std::string_view caseName, const T &payload, const CodingContext &context)
{
    json::object inner(context.storage);
    inner.reserve(1);
    if constexpr (std::is_same_v<T, double>)
        inner.emplace("_0", jsonNumber(payload, context));
    else
        inner.emplace("_0", JsonCoding<T>::encode(payload, context));
    json::object outer(context.storage);
    outer.reserve(1);
    outer.emplace(caseName, std::move(inner));
    return outer;
}

template<typename T>
T payloadAt(std::string_view caseName, const json::value &inner, const CodingContext &context)
{
    try {
        return JsonObjectReader(inner, context).required<T>("_0");
    } catch (DecodingError &error) {
        error.prependKey(caseName);
        throw;
    }
}

} // namespace

json::value JsonCoding<PropertyValue>::encode(
    const PropertyValue &value, const CodingContext &context)
{
    const std::string_view name = PropertyValue::caseName(value.kind());
    return std::visit(
        [&](const auto &payload) { return wrapPayload(name, payload, context); }, value.payload());
}

void JsonCoding<PropertyValue>::write(
    JsonTextWriter &writer, const PropertyValue &value, const CodingContext &context)
{
    writer.beginObject();
    writer.key(PropertyValue::caseName(value.kind()));
    writer.beginObject();
    writer.key("_0");
    std::visit(
        [&](const auto &payload) {
            if constexpr (std::is_same_v<std::decay_t<decltype(payload)>, double>)
                writeJsonNumber(writer, payload);
            else
                writeJson(writer, payload, context);
        },
        value.payload());
    writer.endObject();
    writer.endObject();
}

PropertyValue JsonCoding<PropertyValue>::decode(
    const json::value &value, const CodingContext &context)
{
    const json::object *outer = value.if_object();
    if (!outer)
        JsonDetail::throwTypeMismatch("an object", value);
    int found = -1;
    const json::value *inner = nullptr;
    int count = 0;
    for (const auto &entry : *outer) {
        const std::string_view key(entry.key().data(), entry.key().size());
        for (std::size_t i = 0; i < caseNames.size(); ++i) {
            if (caseNames[i] == key) {
                found = int(i);
                inner = &entry.value();
                ++count;
                break;
            }
        }
    }
    if (count != 1)
        throw DecodingError(QStringLiteral("Invalid number of keys found, expected one."));

    const std::string_view name = caseNames[std::size_t(found)];
    using Kind = PropertyValue::Kind;
    switch (Kind(found)) {
    case Kind::text: return PropertyValue::text(payloadAt<QString>(name, *inner, context));
    case Kind::number: return PropertyValue::number(payloadAt<double>(name, *inner, context));
    case Kind::date: return PropertyValue::date(payloadAt<Date>(name, *inner, context));
    case Kind::boolean: return PropertyValue::boolean(payloadAt<bool>(name, *inner, context));
    case Kind::select: {
        // Option values repeat across tasks: share them.
        const json::value *payload = nullptr;
        if (const json::object *object = inner->if_object())
            if (const json::value *found = object->if_contains("_0"); found && found->is_string())
                payload = found;
        if (payload)
            return PropertyValue::select(JsonDetail::sharedShortText(payload->get_string()));
        return PropertyValue::select(payloadAt<QString>(name, *inner, context));
    }
    case Kind::multiSelect:
        return PropertyValue::multiSelect(payloadAt<QList<QString>>(name, *inner, context));
    case Kind::person: return PropertyValue::person(payloadAt<QUuid>(name, *inner, context));
    case Kind::url: return PropertyValue::url(payloadAt<QString>(name, *inner, context));
    case Kind::email: return PropertyValue::email(payloadAt<QString>(name, *inner, context));
    case Kind::phone: return PropertyValue::phone(payloadAt<QString>(name, *inner, context));
    case Kind::relation: return PropertyValue::relation(payloadAt<QUuid>(name, *inner, context));
    }
    throw DecodingError(QStringLiteral("Invalid number of keys found, expected one."));
}
