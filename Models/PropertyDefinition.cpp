/*
 * Hashes property definitions and converts them to and from JSON. Options and the default value
 * are left out when absent, and the other keys are always written. Type, options and default value
 * each go through their own coding, so errors from there come back with this record's key put in
 * front.
 */
#include "Models/PropertyDefinition.h"

#include "Models/JSONCoding.h"
#include "Models/JsonNumber.h"
#include "Models/RecordHasher.h"

size_t qHash(const PropertyDefinition &definition, size_t seed)
{
    return RecordHasher(seed)
        .add(definition.id)
        .add(definition.name)
        .add(definition.type)
        .add(definition.options)
        .add(definition.isRequired)
        .add(definition.isSystem)
        .add(definition.defaultValue)
        .add(definition.width)
        .result();
}

boost::json::value JsonCoding<PropertyDefinition>::encode(
    const PropertyDefinition &definition, const CodingContext &context)
{
    JsonObjectWriter writer(context, 8);
    writer.add("id", definition.id);
    writer.add("name", definition.name);
    writer.add("type", definition.type);
    writer.addOptional("options", definition.options);
    writer.add("isRequired", definition.isRequired);
    writer.add("isSystem", definition.isSystem);
    writer.addOptional("defaultValue", definition.defaultValue);
    // The number is already built, so it goes in through addValue. A width of 120.0 is written as
    // 120, 120.5 keeps its fraction, and a width that is not finite makes the whole encode fail.
    writer.addValue("width", jsonNumber(definition.width, context));
    return writer.take();
}

PropertyDefinition JsonCoding<PropertyDefinition>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    PropertyDefinition definition;
    definition.id = reader.required<QUuid>("id");
    definition.name = reader.required<QString>("name");
    definition.type = reader.required<PropertyType>("type");
    // A missing or null key gives no options, but a value that is present and malformed still
    // throws.
    definition.options = reader.optional<PropertyOptions>("options");
    definition.isRequired = reader.required<bool>("isRequired");
    definition.isSystem = reader.required<bool>("isSystem");
    definition.defaultValue = reader.optional<PropertyValue>("defaultValue");
    // Accepts integers as well as fractions, which the whole-number form written by encode depends
    // on.
    definition.width = reader.required<double>("width");
    return definition;
}
