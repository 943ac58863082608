#pragma once

#include "Models/FilterCondition.h"
#include "Models/JSONCodingDeclarations.h"
#include "Models/PropertyValue.h"

#include <QUuid>

#include <optional>

// One stored filter rule about a property definition (named by its id).
struct PropertyFilter
{
    QUuid id;
    QUuid propertyId;
    FilterCondition condition = FilterCondition::equals;
    std::optional<PropertyValue> value;

    bool operator==(const PropertyFilter &) const = default;
};

size_t qHash(const PropertyFilter &filter, size_t seed = 0);

template<>
struct JsonCoding<PropertyFilter>
{
    static boost::json::value encode(const PropertyFilter &filter, const CodingContext &context);
    static PropertyFilter decode(const boost::json::value &value, const CodingContext &context);
};
