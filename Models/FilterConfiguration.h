/*
 * Holds a list of property filters with one flag, and declares the hash and JSON coding for the
 * pair.
 */
#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Models/PropertyFilter.h"

#include <QList>

// Filter rules stored with a list; nothing evaluates them yet.
struct FilterConfiguration
{
    QList<PropertyFilter> filters;
    bool matchAll = true;

    // Lists compare element by element, so the same filters in another order make an unequal
    // configuration.
    bool operator==(const FilterConfiguration &) const = default;
};

size_t qHash(const FilterConfiguration &configuration, size_t seed = 0);

template<>
struct JsonCoding<FilterConfiguration>
{
    static boost::json::value encode(
        const FilterConfiguration &configuration, const CodingContext &context);
    static FilterConfiguration decode(
        const boost::json::value &value, const CodingContext &context);
};
