#include "Models/JSONCoding.h"

#include <QStringEncoder>
#include <QTimeZone>

#include <array>

#include <algorithm>
#include <cmath>
#include <limits>

namespace json = boost::json;

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

QString DecodingError::description() const
{
    if (m_path.isEmpty())
        return m_message;
    QString path;
    for (const QString &component : m_path) {
        if (!path.isEmpty() && !component.startsWith(u'['))
            path += u'.';
        path += component;
    }
    return path + QStringLiteral(": ") + m_message;
}

const char *DecodingError::what() const noexcept
{
    m_what = description().toUtf8();
    return m_what.constData();
}

void DecodingError::prependKey(std::string_view key)
{
    m_path.prepend(QString::fromUtf8(key.data(), qsizetype(key.size())));
}

void DecodingError::prependIndex(std::size_t index)
{
    m_path.prepend(QStringLiteral("[%1]").arg(index));
}

const char *EncodingError::what() const noexcept
{
    m_what = m_message.toUtf8();
    return m_what.constData();
}

QString JsonDetail::kindName(const json::value &value)
{
    switch (value.kind()) {
    case json::kind::null: return QStringLiteral("null");
    case json::kind::bool_: return QStringLiteral("a boolean");
    case json::kind::int64:
    case json::kind::uint64:
    case json::kind::double_: return QStringLiteral("a number");
    case json::kind::string: return QStringLiteral("a string");
    case json::kind::array: return QStringLiteral("an array");
    case json::kind::object: return QStringLiteral("an object");
    }
    return QStringLiteral("an unknown value");
}

void JsonDetail::throwTypeMismatch(const char *expected, const json::value &value)
{
    throw DecodingError(
        QStringLiteral("expected %1 but found %2").arg(QLatin1String(expected), kindName(value)));
}

// ---------------------------------------------------------------------------
// Primitive kinds
// ---------------------------------------------------------------------------

json::value JsonCoding<QString>::encode(const QString &value, const CodingContext &context)
{
    // Straight into the JSON string's buffer: no intermediate QByteArray.
    QStringEncoder encoder(QStringEncoder::Utf8);
    json::string text(context.storage);
    text.resize(std::size_t(encoder.requiredSpace(value.size())));
    char *end = encoder.appendToBuffer(text.data(), value);
    text.resize(std::size_t(end - text.data()));
    return text;
}

QString JsonCoding<QString>::decode(const json::value &value, const CodingContext &)
{
    const json::string *string = value.if_string();
    if (!string)
        JsonDetail::throwTypeMismatch("a string", value);
    return QString::fromUtf8(string->data(), qsizetype(string->size()));
}

bool JsonCoding<bool>::decode(const json::value &value, const CodingContext &)
{
    if (!value.is_bool())
        JsonDetail::throwTypeMismatch("a boolean", value);
    return value.get_bool();
}

qint64 JsonCoding<qint64>::decode(const json::value &value, const CodingContext &)
{
    switch (value.kind()) {
    case json::kind::int64: return value.get_int64();
    case json::kind::uint64:
        if (value.get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(value.get_uint64());
        break;
    case json::kind::double_: {
        const double d = value.get_double();
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0
            && d < 9223372036854775808.0)
            return qint64(d);
        break;
    }
    default: JsonDetail::throwTypeMismatch("an integer", value);
    }
    throw DecodingError(QStringLiteral("number %1 does not fit a 64-bit integer")
                            .arg(QString::fromStdString(json::serialize(value))));
}

int JsonCoding<int>::decode(const json::value &value, const CodingContext &context)
{
    const qint64 wide = JsonCoding<qint64>::decode(value, context);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        throw DecodingError(QStringLiteral("number %1 does not fit a 32-bit integer").arg(wide));
    return int(wide);
}

json::value JsonCoding<double>::encode(double value, const CodingContext &)
{
    if (!std::isfinite(value))
        throw EncodingError(
            QStringLiteral("%1 is not a finite number and has no JSON form").arg(value));
    return value;
}

double JsonCoding<double>::decode(const json::value &value, const CodingContext &)
{
    switch (value.kind()) {
    case json::kind::int64: return double(value.get_int64());
    case json::kind::uint64: return double(value.get_uint64());
    case json::kind::double_: return value.get_double();
    default: JsonDetail::throwTypeMismatch("a number", value);
    }
}

namespace {

QString iso8601Text(Date date)
{
    // Whole seconds, as the stored form has them; rounding down keeps a time inside its second.
    const double seconds = std::floor(date.timeIntervalSince1970());
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc());
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

std::optional<Date> dateFromIso8601(const QString &text)
{
    // Internet date-time: "yyyy-MM-ddTHH:mm:ss" then "Z" or a "+hh:mm"/"-hh:mm" offset.
    static const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    if (text.size() < 20)
        return std::nullopt;
    const QString stamp = text.left(19);
    const QStringView zone = QStringView(text).mid(19);
    QDateTime dateTime = QDateTime::fromString(stamp, format);
    if (!dateTime.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (zone == u"Z") {
        offsetSeconds = 0;
    } else if (zone.size() == 6 && (zone[0] == u'+' || zone[0] == u'-') && zone[3] == u':') {
        bool okHours = false;
        bool okMinutes = false;
        const int hours = zone.mid(1, 2).toInt(&okHours);
        const int minutes = zone.mid(4, 2).toInt(&okMinutes);
        if (!okHours || !okMinutes || hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone[0] == u'-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    dateTime.setTimeZone(QTimeZone(offsetSeconds));
    return Date::fromTimeIntervalSince1970(double(dateTime.toSecsSinceEpoch()));
}

} // namespace

json::value JsonCoding<Date>::encode(Date value, const CodingContext &context)
{
    if (context.dateStrategy == DateEncodingStrategy::iso8601)
        return JsonCoding<QString>::encode(iso8601Text(value), context);
    return JsonCoding<double>::encode(value.timeIntervalSinceReferenceDate(), context);
}

Date JsonCoding<Date>::decode(const json::value &value, const CodingContext &context)
{
    if (context.dateStrategy == DateEncodingStrategy::iso8601) {
        const QString text = JsonCoding<QString>::decode(value, context);
        if (const auto date = dateFromIso8601(text))
            return *date;
        throw DecodingError(QStringLiteral("\"%1\" is not an ISO-8601 date").arg(text));
    }
    return Date::fromTimeIntervalSinceReferenceDate(JsonCoding<double>::decode(value, context));
}

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

namespace {

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

template<typename Char>
std::optional<QUuid> parseCanonicalUuid(const Char *text, std::size_t size)
{
    if (size != 36)
        return std::nullopt;
    // Sixteen bytes from the 32 digits, in text order (which is QUuid's RFC 4122 byte order).
    std::array<uchar, 16> bytes {};
    std::size_t digit = 0;
    for (std::size_t i = 0; i < 36; ++i) {
        const auto c = char16_t(text[i]);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
            continue;
        }
        const int value = hexValue(c);
        if (value < 0)
            return std::nullopt;
        bytes[digit / 2] = uchar((bytes[digit / 2] << 4) | value);
        ++digit;
    }
    const auto word = [&bytes](std::size_t at) {
        return ushort((bytes[at] << 8) | bytes[at + 1]);
    };
    return QUuid(uint((uint(bytes[0]) << 24) | (uint(bytes[1]) << 16) | (uint(bytes[2]) << 8)
                     | uint(bytes[3])),
        word(4), word(6), bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14],
        bytes[15]);
}

} // namespace

std::optional<QUuid> uuidFromText(QStringView text)
{
    return parseCanonicalUuid(text.utf16(), std::size_t(text.size()));
}

std::optional<QUuid> uuidFromText(std::string_view text)
{
    return parseCanonicalUuid(text.data(), text.size());
}

json::value JsonCoding<QUuid>::encode(const QUuid &value, const CodingContext &context)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const uchar bytes[16] = {uchar(value.data1 >> 24), uchar(value.data1 >> 16),
        uchar(value.data1 >> 8), uchar(value.data1), uchar(value.data2 >> 8), uchar(value.data2),
        uchar(value.data3 >> 8), uchar(value.data3), value.data4[0], value.data4[1], value.data4[2],
        value.data4[3], value.data4[4], value.data4[5], value.data4[6], value.data4[7]};
    char buffer[36];
    std::size_t out = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            buffer[out++] = '-';
        const uchar byte = bytes[i];
        buffer[out++] = digits[byte >> 4];
        buffer[out++] = digits[byte & 15];
    }
    return json::string(std::string_view(buffer, 36), context.storage);
}

QUuid JsonCoding<QUuid>::decode(const json::value &value, const CodingContext &)
{
    const json::string *string = value.if_string();
    if (!string)
        JsonDetail::throwTypeMismatch("a UUID string", value);
    if (const auto uuid = uuidFromText(std::string_view(string->data(), string->size())))
        return *uuid;
    throw DecodingError(QStringLiteral("\"%1\" is not a valid UUID")
                            .arg(QString::fromUtf8(string->data(), qsizetype(string->size()))));
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

JsonObjectReader::JsonObjectReader(const json::value &value, const CodingContext &context)
    : m_object(value.if_object()), m_context(context)
{
    if (!m_object)
        JsonDetail::throwTypeMismatch("an object", value);
}

const json::value *JsonObjectReader::find(std::string_view key) const
{
    const auto it = m_object->find(key);
    if (it == m_object->end() || it->value().is_null())
        return nullptr;
    return &it->value();
}

JsonObjectWriter::JsonObjectWriter(const CodingContext &context, std::size_t expectedKeys)
    : m_object(context.storage), m_context(context)
{
    m_object.reserve(expectedKeys);
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

namespace {

void writePretty(const json::value &value, std::string &out, int depth)
{
    const auto indent = [&out](int level) {
        out.append(std::size_t(level) * 2, ' ');
    };
    switch (value.kind()) {
    case json::kind::object: {
        const json::object &object = value.get_object();
        if (object.empty()) {
            out += "{}";
            return;
        }
        std::vector<const json::key_value_pair *> entries;
        entries.reserve(object.size());
        for (const auto &entry : object)
            entries.push_back(&entry);
        std::sort(entries.begin(), entries.end(),
            [](const auto *a, const auto *b) { return a->key() < b->key(); });
        out += "{\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            indent(depth + 1);
            out += json::serialize(json::string_view(entries[i]->key()));
            out += " : ";
            writePretty(entries[i]->value(), out, depth + 1);
            if (i + 1 < entries.size())
                out += ',';
            out += '\n';
        }
        indent(depth);
        out += '}';
        return;
    }
    case json::kind::array: {
        const json::array &array = value.get_array();
        if (array.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < array.size(); ++i) {
            indent(depth + 1);
            writePretty(array[i], out, depth + 1);
            if (i + 1 < array.size())
                out += ',';
            out += '\n';
        }
        indent(depth);
        out += ']';
        return;
    }
    default: out += json::serialize(value); return;
    }
}

} // namespace

QByteArray serializeJson(const json::value &value, OutputFormatting formatting)
{
    if (formatting == OutputFormatting::compact) {
        // Written straight into the result, growing it as the serializer asks for room.
        json::serializer serializer;
        serializer.reset(&value);
        QByteArray out;
        qsizetype used = 0;
        out.resize(64 * 1024);
        while (!serializer.done()) {
            if (out.size() - used < 4096)
                out.resize(out.size() * 2);
            const json::string_view chunk
                = serializer.read(out.data() + used, std::size_t(out.size() - used));
            used += qsizetype(chunk.size());
        }
        out.truncate(used);
        return out;
    }
    std::string text;
    writePretty(value, text, 0);
    return QByteArray(text.data(), qsizetype(text.size()));
}

json::value parseJson(const QByteArray &bytes)
{
    return parseJson(bytes, {});
}

json::value parseJson(const QByteArray &bytes, json::storage_ptr storage)
{
    boost::system::error_code ec;
    json::value value = json::parse(
        std::string_view(bytes.constData(), std::size_t(bytes.size())), ec, std::move(storage));
    if (ec)
        throw DecodingError(QStringLiteral("the data is not valid JSON (%1)")
                                .arg(QString::fromStdString(ec.message())));
    return value;
}
