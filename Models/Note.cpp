/*
 * Converts a note to a JSON object and back. Encoding writes every key whatever the value, so an
 * empty title or tag list still appears in the text. Decoding fills a fresh note key by key, and
 * the first DecodingError ends it, so no half-read note is returned.
 */
#include "Models/Note.h"

#include "Models/JSONCoding.h"
#include "Models/RecordDecoding.h"

boost::json::value JsonCoding<Note>::encode(const Note &note, const CodingContext &context)
{
    JsonObjectWriter writer(context, 7);
    writer.add("id", note.id);
    writer.add("title", note.title);
    writer.add("content", note.content);
    writer.add("tags", note.tags);
    writer.add("createdAt", note.createdAt);
    writer.add("modifiedAt", note.modifiedAt);
    writer.add("isArchived", note.isArchived);
    return writer.take();
}

Note JsonCoding<Note>::decode(const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    Note note;
    note.id = reader.required<QUuid>("id");
    note.title = reader.required<QString>("title");
    note.content = reader.required<QString>("content");
    // QStringList is QList<QString> in Qt 6, so the list coding applies: order and duplicates
    // survive, and a number as third tag fails with index 2 under "tags".
    note.tags = reader.required<QList<QString>>("tags");
    note.createdAt = RecordDecoding::requiredDate(reader, "createdAt");
    note.modifiedAt = RecordDecoding::requiredDate(reader, "modifiedAt");
    note.isArchived = reader.required<bool>("isArchived");
    return note;
}
