/*
 * Hashes property filters and converts them to and from JSON. The filter refers to its property by
 * id alone, and nothing here checks that such a property exists or that the condition suits the
 * value.
 */
#include "Models/PropertyFilter.h"

#include "Models/JSONCoding.h"
#include "Models/RecordHasher.h"

size_t qHash(const PropertyFilter &filter, size_t seed)
{
    return RecordHasher(seed)
        .add(filter.id)
        .add(filter.propertyId)
        .add(filter.condition)
        .add(filter.value)
        .result();
}

boost::json::value JsonCoding<PropertyFilter>::encode(
    const PropertyFilter &filter, const CodingContext &context)
{
    JsonObjectWriter writer(context, 4);
    writer.add("id", filter.id);
    writer.add("propertyId", filter.propertyId);
    writer.add("condition", filter.condition);
    // A filter without a value has no "value" key at all, rather than a null.
    writer.addOptional("value", filter.value);
    return writer.take();
}

PropertyFilter JsonCoding<PropertyFilter>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    PropertyFilter filter;
    filter.id = reader.required<QUuid>("id");
    filter.propertyId = reader.required<QUuid>("propertyId");
    filter.condition = reader.required<FilterCondition>("condition");
    // Null and missing both read as no value, so re-encoding a filter that held null drops the
    // key.
    filter.value = reader.optional<PropertyValue>("value");
    return filter;
}
