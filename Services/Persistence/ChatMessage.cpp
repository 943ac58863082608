/*
 * Builds a chat message with a fresh id and the current time, linked to its session by id alone.
 */
#include "Services/Persistence/ChatMessage.h"

#include "Services/Persistence/ChatSession.h"
#include "Services/Persistence/ManagedObjectContext.h"
#include "Utilities/Clock.h"

ChatMessage ChatMessage::create(ManagedObjectContext &context, qint64 index, const QString &role,
    const QString &content, const ChatSession &session)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    // Taken as given: nothing here checks that the index is free or the next one.
    message.index = index;
    message.role = role;
    message.content = content;
    message.timestamp = Clock::now();
    message.session = session.id;
    context.insert(message);
    return message;
}
