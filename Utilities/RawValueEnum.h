#pragma once

// Enumerations whose stored form is a fixed text. An enumeration E takes part by specialising
// RawValueTable<E> with its texts in declaration order (and hasAllCases when it offers the
// list of its cases); it then gets rawValue(), fromRawValue<E>(), allCases<E>() and its JSON
// form (in Models/JSONCoding.h). Reading is exact and case-sensitive: a stored text that is
// not in the table means the file is damaged, so it is never mapped to a neighbouring case.

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>

template<typename E>
struct RawValueTable;

template<typename E>
concept RawValueEnum = std::is_enum_v<E> && requires
{
    {
        RawValueTable<E>::rawValues.size()
        } -> std::convertible_to<std::size_t>;
    {
        RawValueTable<E>::typeName
        } -> std::convertible_to<std::string_view>;
};

template<RawValueEnum E>
constexpr std::string_view rawValueView(E value)
{
    return RawValueTable<E>::rawValues[std::size_t(value)];
}

template<RawValueEnum E>
QString rawValue(E value)
{
    const std::string_view raw = rawValueView(value);
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

template<RawValueEnum E>
std::optional<E> fromRawValue(std::string_view text)
{
    const auto &values = RawValueTable<E>::rawValues;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == text)
            return E(i);
    }
    return std::nullopt;
}

template<RawValueEnum E>
std::optional<E> fromRawValue(QStringView text)
{
    const auto &values = RawValueTable<E>::rawValues;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (QLatin1StringView(values[i].data(), qsizetype(values[i].size())) == text)
            return E(i);
    }
    return std::nullopt;
}

template<RawValueEnum E>
std::optional<E> fromRawValue(const QString &text)
{
    return fromRawValue<E>(QStringView(text));
}

template<RawValueEnum E>
requires RawValueTable<E>::hasAllCases QList<E> allCases()
{
    QList<E> cases;
    for (std::size_t i = 0; i < RawValueTable<E>::rawValues.size(); ++i)
        cases.push_back(E(i));
    return cases;
}

template<RawValueEnum E>
size_t qHashRawValue(E value, size_t seed)
{
    const std::string_view raw = rawValueView(value);
    return qHash(QLatin1StringView(raw.data(), qsizetype(raw.size())), seed);
}
