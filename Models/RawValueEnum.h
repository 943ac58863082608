#pragma once

// Enumerations whose stored form is a fixed text per case. An enumeration E opts in by
// specialising RawValueTable<E> with
//     static constexpr const char *typeName = "EventStatus";
//     static constexpr std::array<RawValueEntry<E>, N> entries = {...};   // in case order
// and gets rawValue(), fromRawValue<E>(), allCases<E>() and its JSON coding as that text.
// Matching is exact and case-sensitive: a stored text with another spelling is refused rather
// than guessed, so a file is never silently rewritten with a different case.

#include "Models/JSONCoding.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

template<typename E>
struct RawValueEntry
{
    E value;
    std::string_view text;
};

template<typename E>
struct RawValueTable;

template<typename E>
concept RawValueEnum = requires
{
    RawValueTable<E>::entries;
    RawValueTable<E>::typeName;
};

template<RawValueEnum E>
std::string_view rawValueView(E value)
{
    for (const auto &entry : RawValueTable<E>::entries) {
        if (entry.value == value)
            return entry.text;
    }
    return {};
}

template<RawValueEnum E>
QString rawValue(E value)
{
    const std::string_view text = rawValueView(value);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

template<RawValueEnum E>
std::optional<E> fromRawValue(std::string_view text)
{
    for (const auto &entry : RawValueTable<E>::entries) {
        if (entry.text == text)
            return entry.value;
    }
    return std::nullopt;
}

template<RawValueEnum E>
std::optional<E> fromRawValue(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return fromRawValue<E>(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

template<RawValueEnum E>
QList<E> allCases()
{
    QList<E> cases;
    cases.reserve(qsizetype(RawValueTable<E>::entries.size()));
    for (const auto &entry : RawValueTable<E>::entries)
        cases.push_back(entry.value);
    return cases;
}

template<RawValueEnum E>
struct JsonCoding<E>
{
    static boost::json::value encode(E value, const CodingContext &)
    {
        return boost::json::string(rawValueView(value));
    }

    static E decode(const boost::json::value &value, const CodingContext &)
    {
        const boost::json::string *string = value.if_string();
        if (!string)
            JsonDetail::throwTypeMismatch("a string", value);
        const std::string_view text(string->data(), string->size());
        if (const auto result = fromRawValue<E>(text))
            return *result;
        throw DecodingError(QStringLiteral("unknown %1 value \"%2\"")
                                .arg(QLatin1String(RawValueTable<E>::typeName),
                                    QString::fromUtf8(text.data(), qsizetype(text.size()))));
    }
};
