#pragma once

#include "Services/Persistence/FetchRequest.h"
#include "Utilities/Date.h"

#include <QString>
#include <QUuid>

class ManagedObjectContext;
struct ChatSession;

// One stored message of a chat session. Not the assistant's in-memory message record.
struct ChatMessage
{
    static constexpr const char *entityName = "ChatMessage";

    QUuid id;
    qint64 index = 0; // the message's place in its session, counted by the assistant
    QString role;
    QString content;
    Date timestamp;
    QUuid session; // the owning session's id

    // A new message inserted into the context (not saved), added at the end of the session's
    // messages. The session's updatedAt is left to the caller.
    static ChatMessage create(ManagedObjectContext &context, qint64 index, const QString &role,
        const QString &content, const ChatSession &session);
    static FetchRequest fetchRequest() { return {QString::fromLatin1(entityName), {}}; }

    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};
