#pragma once

#include "Utilities/RawValueEnum.h"

enum class PropertyType {
    text,
    number,
    date,
    select,
    multiSelect,
    person,
    url,
    email,
    phone,
    checkbox,
    relation,
};

template<>
struct RawValueTable<PropertyType>
{
    static constexpr std::string_view typeName = "PropertyType";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 11> rawValues = {
        "Text",
        "Number",
        "Date",
        "Select",
        "Multi-select",
        "Person",
        "URL",
        "Email",
        "Phone",
        "Checkbox",
        "Relation",
    };
};

inline size_t qHash(PropertyType value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

// Symbol name shown beside a property of this type (table header, property editor).
QString icon(PropertyType type);
