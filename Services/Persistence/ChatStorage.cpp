/*
 * Converts chat roles to and from their stored text, and reads or wipes the chat history through
 * the view context of one CoreDataStack. stack() chooses it at each call: the stack given to the
 * constructor, else the shared one. The two reads turn a store error into an empty list, while the
 * wipe lets it reach the caller.
 */
#include "Services/Persistence/ChatStorage.h"

#include "Services/Persistence/CoreDataStack.h"
#include "Services/Persistence/PersistentStoreError.h"

#include <QDebug>

#include <algorithm>

QString ChatStorage::chatRoleText(ChatRole role)
{
    switch (role) {
    case ChatRole::user: return QStringLiteral("user");
    case ChatRole::assistant: return QStringLiteral("assistant");
    case ChatRole::system: return QStringLiteral("system");
    case ChatRole::tool: break;
    }
    return QStringLiteral("tool");
}

std::optional<ChatStorage::ChatRole> ChatStorage::chatRoleFromText(const QString &text)
{
    // Compares with the texts chatRoleText() gives, so the two directions cannot drift apart. The
    // match is exact: "User" gives none.
    for (ChatRole role : allChatRoles) {
        if (chatRoleText(role) == text)
            return role;
    }
    return std::nullopt;
}

ChatStorage::ChatStorage(CoreDataStack &stack) : m_stack(&stack)
{ }

CoreDataStack &ChatStorage::stack() const
{
    return m_stack ? *m_stack : CoreDataStack::shared();
}

QList<ChatSession> ChatStorage::allSessions() const
{
    FetchRequest request = ChatSession::fetchRequest();
    request.sortDescriptors = {{QStringLiteral("updatedAt"), false}};
    try {
        return stack().container().viewContext().fetchSessions(request);
    } catch (const PersistentStoreError &) {
        return {};
    }
}

QList<ChatMessage> ChatStorage::loadMessages(const ChatSession &session) const
{
    ManagedObjectContext &context = stack().container().viewContext();
    QList<ChatMessage> messages;
    try {
        // The session passed in may be a copy from elsewhere or deleted since, so it is looked up
        // again by id.
        const std::optional<ChatSession> found = context.existingSession(session.id);
        if (!found) {
            qInfo().noquote() << QStringLiteral(
                "[CoreData] Could not find session in main context");
            return {};
        }
        messages = context.messages(*found);
    } catch (const PersistentStoreError &error) {
        qInfo().noquote() << QStringLiteral("[CoreData] loadMessages error: ")
                + error.description();
        return {};
    }
    // Must be stable: indexes 2, 1, 2 become 1, 2, 2 with the two equal ones in the order the
    // context gave them.
    std::stable_sort(messages.begin(), messages.end(),
        [](const ChatMessage &a, const ChatMessage &b) { return a.index < b.index; });
    qInfo().noquote()
        << QStringLiteral("[CoreData] Loaded %1 messages for session").arg(messages.size());
    return messages;
}

void ChatStorage::wipeAllChatData() const
{
    ManagedObjectContext &context = stack().container().viewContext();
    // One transaction: a wipe that fails half-way leaves the history as it was.
    context.performTransaction([&] {
        // Messages go before the sessions they refer to.
        context.executeBatchDelete(ChatMessage::fetchRequest());
        context.executeBatchDelete(ChatSession::fetchRequest());
        context.save();
    });
}
