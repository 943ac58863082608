/*
 * Creates an untitled chat session in a given context.
 */
#include "Services/Persistence/ChatSession.h"

#include "Services/Persistence/ManagedObjectContext.h"
#include "Utilities/Clock.h"

ChatSession ChatSession::create(ManagedObjectContext &context)
{
    ChatSession session;
    session.id = QUuid::createUuid();
    session.startedAt = Clock::now();
    // Copied, not read from the clock again, so both dates start exactly equal.
    session.updatedAt = session.startedAt;
    context.insert(session);
    return session;
}
