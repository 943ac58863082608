#include "Models/PropertyOptions.h"

#include "Models/JSONCoding.h"
#include "Models/RecordHasher.h"

size_t qHash(const PropertyOptions &options, size_t seed)
{
    return RecordHasher(seed)
        .add(options.selectOptions)
        .add(options.numberFormat)
        .add(options.dateFormat)
        .add(options.relationListId)
        .result();
}

boost::json::value JsonCoding<PropertyOptions>::encode(
    const PropertyOptions &options, const CodingContext &context)
{
    JsonObjectWriter writer(context, 4);
    writer.addOptional("selectOptions", options.selectOptions);
    writer.addOptional("numberFormat", options.numberFormat);
    writer.addOptional("dateFormat", options.dateFormat);
    writer.addOptional("relationListId", options.relationListId);
    return writer.take();
}

PropertyOptions JsonCoding<PropertyOptions>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    PropertyOptions options;
    options.selectOptions = reader.optional<QList<SelectOption>>("selectOptions");
    options.numberFormat = reader.optional<NumberFormat>("numberFormat");
    options.dateFormat = reader.optional<DateFormat>("dateFormat");
    options.relationListId = reader.optional<QUuid>("relationListId");
    return options;
}
