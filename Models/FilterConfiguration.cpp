/*
 * Hashes filter configurations and converts them to and from JSON. Both members take part in each
 * operation, and the filters are coded as a nested list.
 */
#include "Models/FilterConfiguration.h"

#include "Models/JSONCoding.h"
#include "Models/RecordHasher.h"

size_t qHash(const FilterConfiguration &configuration, size_t seed)
{
    return RecordHasher(seed).add(configuration.filters).add(configuration.matchAll).result();
}

boost::json::value JsonCoding<FilterConfiguration>::encode(
    const FilterConfiguration &configuration, const CodingContext &context)
{
    JsonObjectWriter writer(context, 2);
    writer.add("filters", configuration.filters);
    writer.add("matchAll", configuration.matchAll);
    return writer.take();
}

FilterConfiguration JsonCoding<FilterConfiguration>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    FilterConfiguration configuration;
    // Both keys are required: an empty filter list must still be present, and matchAll does not
    // fall back to the struct's true.
    configuration.filters = reader.required<QList<PropertyFilter>>("filters");
    configuration.matchAll = reader.required<bool>("matchAll");
    return configuration;
}
