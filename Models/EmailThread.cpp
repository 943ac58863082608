/*
 * Converts mail threads to and from JSON in three nested levels: a thread holds a list of
 * messages, and a message holds a list of attachments. Each level has its own encode and decode
 * pair that must agree on key names and types. Every member is written and every key is read as
 * required, so the defaults in the structs do not stand in for a missing key.
 */
#include "Models/EmailThread.h"

#include "Models/JSONCoding.h"

boost::json::value JsonCoding<EmailAttachment>::encode(
    const EmailAttachment &value, const CodingContext &context)
{
    JsonObjectWriter writer(context, 4);
    writer.add("id", value.id);
    writer.add("filename", value.filename);
    writer.add("mimeType", value.mimeType);
    writer.add("size", value.size);
    return writer.take();
}

EmailAttachment JsonCoding<EmailAttachment>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    // The values fill the struct in declaration order. The first three are all QString, so
    // swapping two of them, or reordering the members, would still compile and put texts in the
    // wrong place.
    return EmailAttachment {reader.required<QString>("id"), reader.required<QString>("filename"),
        reader.required<QString>("mimeType"), reader.required<qint64>("size")};
}

boost::json::value JsonCoding<EmailMessage>::encode(
    const EmailMessage &value, const CodingContext &context)
{
    JsonObjectWriter writer(context, 8);
    writer.add("id", value.id);
    writer.add("sender", value.sender);
    // Spelled as QList<QString>, the same type decode asks for.
    writer.add("recipient", QList<QString>(value.recipient));
    writer.add("subject", value.subject);
    writer.add("body", value.body);
    writer.add("timestamp", value.timestamp);
    writer.add("isRead", value.isRead);
    // Written even when the list is empty, because decode requires the key.
    writer.add("attachments", value.attachments);
    return writer.take();
}

EmailMessage JsonCoding<EmailMessage>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    EmailMessage message;
    message.id = reader.required<QString>("id");
    message.sender = reader.required<QString>("sender");
    message.recipient = reader.required<QList<QString>>("recipient");
    message.subject = reader.required<QString>("subject");
    message.body = reader.required<QString>("body");
    message.timestamp = reader.required<Date>("timestamp");
    message.isRead = reader.required<bool>("isRead");
    message.attachments = reader.required<QList<EmailAttachment>>("attachments");
    return message;
}

boost::json::value JsonCoding<EmailThread>::encode(
    const EmailThread &value, const CodingContext &context)
{
    JsonObjectWriter writer(context, 7);
    writer.add("id", value.id);
    writer.add("subject", value.subject);
    writer.add("participants", QList<QString>(value.participants));
    writer.add("messages", value.messages);
    writer.add("lastUpdated", value.lastUpdated);
    // The thread's own flags are stored as they stand, not worked out from its messages, so
    // whoever builds a thread has to keep isRead and hasAttachments in step with them.
    writer.add("isRead", value.isRead);
    writer.add("hasAttachments", value.hasAttachments);
    return writer.take();
}

EmailThread JsonCoding<EmailThread>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    EmailThread thread;
    thread.id = reader.required<QString>("id");
    thread.subject = reader.required<QString>("subject");
    thread.participants = reader.required<QList<QString>>("participants");
    // The messages, and the attachments inside them, are decoded as part of this one call.
    thread.messages = reader.required<QList<EmailMessage>>("messages");
    thread.lastUpdated = reader.required<Date>("lastUpdated");
    thread.isRead = reader.required<bool>("isRead");
    thread.hasAttachments = reader.required<bool>("hasAttachments");
    return thread;
}
