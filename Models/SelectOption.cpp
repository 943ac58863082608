/*
 * Hashes a select option and carries it to and from a JSON object under the keys id, value and
 * color.
 */
#include "Models/SelectOption.h"

#include "Models/JSONCoding.h"
#include "Models/RecordHasher.h"

size_t qHash(const SelectOption &option, size_t seed)
{
    // Takes in the same three fields as the defaulted operator==, so equal options hash alike. An
    // absent color adds 0, a present one adds 1 and then its text.
    return RecordHasher(seed).add(option.id).add(option.value).add(option.color).result();
}

boost::json::value JsonCoding<SelectOption>::encode(
    const SelectOption &option, const CodingContext &context)
{
    JsonObjectWriter writer(context, 3);
    writer.add("id", option.id);
    writer.add("value", option.value);
    writer.addOptional("color", option.color);
    return writer.take();
}

SelectOption JsonCoding<SelectOption>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    SelectOption option;
    option.id = reader.required<QUuid>("id");
    option.value = reader.required<QString>("value");
    option.color = reader.optional<QString>("color");
    return option;
}
