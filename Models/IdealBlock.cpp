/*
 * Hashes ideal-week blocks and converts them to and from JSON. Encode and decode cover the same
 * eight members under the same keys, and only taskListId may be absent.
 */
#include "Models/IdealBlock.h"

#include "Models/JSONCoding.h"
#include "Models/RecordDecoding.h"

#include "Models/RecordHasher.h"

// Includes both bookkeeping dates, as the defaulted operator== does, so a block whose updatedAt
// alone has changed is unequal to its earlier self and may hash differently.
size_t qHash(const IdealBlock &block, size_t seed)
{
    return RecordHasher(seed)
        .add(block.id)
        .add(block.title)
        .add(block.startTime)
        .add(block.endTime)
        .add(block.colorHex)
        .add(block.taskListId)
        .add(block.createdAt)
        .add(block.updatedAt)
        .result();
}

boost::json::value JsonCoding<IdealBlock>::encode(
    const IdealBlock &block, const CodingContext &context)
{
    JsonObjectWriter writer(context, 8);
    writer.add("id", block.id);
    writer.add("title", block.title);
    writer.add("startTime", block.startTime);
    writer.add("endTime", block.endTime);
    writer.add("colorHex", block.colorHex);
    writer.addOptional("taskListId", block.taskListId);
    writer.add("createdAt", block.createdAt);
    writer.add("updatedAt", block.updatedAt);
    return writer.take();
}

IdealBlock JsonCoding<IdealBlock>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    IdealBlock block;
    block.id = reader.required<QUuid>("id");
    block.title = reader.required<QString>("title");
    // All four dates go through the same RecordDecoding helper rather than the reader's own
    // required call, so a date member added later should be read the same way.
    block.startTime = RecordDecoding::requiredDate(reader, "startTime");
    block.endTime = RecordDecoding::requiredDate(reader, "endTime");
    block.colorHex = reader.required<QString>("colorHex");
    block.taskListId = reader.optional<QUuid>("taskListId");
    block.createdAt = RecordDecoding::requiredDate(reader, "createdAt");
    block.updatedAt = RecordDecoding::requiredDate(reader, "updatedAt");
    return block;
}
