/*
 * Hashes a tag definition and carries it to and from a JSON object whose description alone is
 * optional.
 */
#include "Models/TagDefinition.h"

#include "Models/JSONCoding.h"
#include "Models/RecordHasher.h"

size_t qHash(const TagDefinition &tag, size_t seed)
{
    // These are the four fields the defaulted operator== compares; a field added to the struct
    // belongs here as well. Each step mixes into the running seed, so swapping two fields changes
    // the hash.
    return RecordHasher(seed)
        .add(tag.id)
        .add(tag.name)
        .add(tag.color)
        .add(tag.description)
        .result();
}

boost::json::value JsonCoding<TagDefinition>::encode(
    const TagDefinition &tag, const CodingContext &context)
{
    JsonObjectWriter writer(context, 4);
    writer.add("id", tag.id);
    writer.add("name", tag.name);
    writer.add("color", tag.color);
    writer.addOptional("description", tag.description);
    return writer.take();
}

TagDefinition JsonCoding<TagDefinition>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    TagDefinition tag;
    tag.id = reader.required<QUuid>("id");
    tag.name = reader.required<QString>("name");
    tag.color = reader.required<QString>("color");
    tag.description = reader.optional<QString>("description");
    return tag;
}
