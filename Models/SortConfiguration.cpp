/*
 * Hashes a sort configuration and carries it to and from a JSON object under the keys sortBy and
 * ascending.
 */
#include "Models/SortConfiguration.h"

#include "Models/JSONCoding.h"
#include "Models/RecordHasher.h"

size_t qHash(const SortConfiguration &configuration, size_t seed)
{
    // Both compared fields go in, so equal configurations hash alike.
    return RecordHasher(seed).add(configuration.sortBy).add(configuration.ascending).result();
}

boost::json::value JsonCoding<SortConfiguration>::encode(
    const SortConfiguration &configuration, const CodingContext &context)
{
    JsonObjectWriter writer(context, 2);
    writer.add("sortBy", configuration.sortBy);
    writer.add("ascending", configuration.ascending);
    return writer.take();
}

SortConfiguration JsonCoding<SortConfiguration>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    SortConfiguration configuration;
    configuration.sortBy = reader.required<QUuid>("sortBy");
    // Read as required, so the field's default of true does not stand in for a direction the
    // object lacks.
    configuration.ascending = reader.required<bool>("ascending");
    return configuration;
}
