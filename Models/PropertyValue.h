#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Utilities/Date.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <variant>

// The value of one user-defined property of a task. Each case carries one payload; several
// cases share a payload type (text, select, url, email and phone are all strings), so the case
// is the variant's index, never the payload's type.
class PropertyValue
{
public:
    enum class Kind {
        text,
        number,
        date,
        boolean,
        select,
        multiSelect,
        person,
        url,
        email,
        phone,
        relation,
    };
    static constexpr int kindCount = 11;

    using Payload = std::variant<QString, double, Date, bool, QString, QStringList, QUuid, QString,
        QString, QString, QUuid>;

    PropertyValue() = default; // an empty text

    static PropertyValue text(QString value) { return make<Kind::text>(std::move(value)); }
    static PropertyValue number(double value) { return make<Kind::number>(value); }
    static PropertyValue date(Date value) { return make<Kind::date>(value); }
    static PropertyValue boolean(bool value) { return make<Kind::boolean>(value); }
    static PropertyValue select(QString value) { return make<Kind::select>(std::move(value)); }
    static PropertyValue multiSelect(QStringList value)
    {
        return make<Kind::multiSelect>(std::move(value));
    }
    static PropertyValue person(QUuid value) { return make<Kind::person>(value); }
    static PropertyValue url(QString value) { return make<Kind::url>(std::move(value)); }
    static PropertyValue email(QString value) { return make<Kind::email>(std::move(value)); }
    static PropertyValue phone(QString value) { return make<Kind::phone>(std::move(value)); }
    static PropertyValue relation(QUuid value) { return make<Kind::relation>(value); }

    Kind kind() const { return Kind(m_payload.index()); }
    // The case name as the JSON form spells it ("multiSelect", "email", ...).
    static std::string_view caseName(Kind kind);

    // The payload when the value is of that case, else nullptr.
    const QString *ifText() const { return ifKind<Kind::text>(); }
    const double *ifNumber() const { return ifKind<Kind::number>(); }
    const Date *ifDate() const { return ifKind<Kind::date>(); }
    const bool *ifBoolean() const { return ifKind<Kind::boolean>(); }
    const QString *ifSelect() const { return ifKind<Kind::select>(); }
    const QStringList *ifMultiSelect() const { return ifKind<Kind::multiSelect>(); }
    const QUuid *ifPerson() const { return ifKind<Kind::person>(); }
    const QString *ifUrl() const { return ifKind<Kind::url>(); }
    const QString *ifEmail() const { return ifKind<Kind::email>(); }
    const QString *ifPhone() const { return ifKind<Kind::phone>(); }
    const QUuid *ifRelation() const { return ifKind<Kind::relation>(); }

    // Text for cells, chips and rows; computed from the value alone (and, for dates, the
    // user's locale and time zone).
    QString displayValue() const;

    // Same case and equal payloads; strings are equal when canonically equivalent, so a name
    // typed with a combining accent matches the precomposed one.
    bool operator==(const PropertyValue &other) const;

    const Payload &payload() const { return m_payload; }

private:
    template<Kind K, typename T>
    static PropertyValue make(T &&value)
    {
        PropertyValue result;
        result.m_payload.emplace<std::size_t(K)>(std::forward<T>(value));
        return result;
    }

    template<Kind K>
    const std::variant_alternative_t<std::size_t(K), Payload> *ifKind() const
    {
        return std::get_if<std::size_t(K)>(&m_payload);
    }

    Payload m_payload;
};

size_t qHash(const PropertyValue &value, size_t seed = 0);

// Strings compared as Unicode text: canonically equivalent spellings are equal.
bool canonicallyEqual(const QString &a, const QString &b);

template<>
struct JsonCoding<PropertyValue>
{
    static boost::json::value encode(const PropertyValue &value, const CodingContext &context);
    static PropertyValue decode(const boost::json::value &value, const CodingContext &context);
    static void write(
        JsonTextWriter &writer, const PropertyValue &value, const CodingContext &context);
};
