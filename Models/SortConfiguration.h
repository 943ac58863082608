#pragma once

#include "Models/JSONCodingDeclarations.h"

#include <QUuid>

// Orders a list's tasks by the values of one property definition, named by its id.
struct SortConfiguration
{
    QUuid sortBy;
    bool ascending = true;

    bool operator==(const SortConfiguration &) const = default;
};

size_t qHash(const SortConfiguration &configuration, size_t seed = 0);

template<>
struct JsonCoding<SortConfiguration>
{
    static boost::json::value encode(
        const SortConfiguration &configuration, const CodingContext &context);
    static SortConfiguration decode(const boost::json::value &value, const CodingContext &context);
};
