#pragma once

#include "Services/Persistence/ChatMessage.h"
#include "Services/Persistence/ChatSession.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class CoreDataStack;

// The chat operations of the task storage: they use none of its state and always act on the
// chat store's view context, so they live here and the storage class hands them on. Main thread.
class ChatStorage
{
public:
    enum class ChatRole { user, assistant, system, tool };
    static constexpr std::array allChatRoles {
        ChatRole::user, ChatRole::assistant, ChatRole::system, ChatRole::tool};
    // The text stored in a message's role: the case name.
    static QString chatRoleText(ChatRole role);
    static std::optional<ChatRole> chatRoleFromText(const QString &text);

    // Works on CoreDataStack::shared(), opened at the first call that needs it.
    ChatStorage() = default;
    explicit ChatStorage(CoreDataStack &stack);

    // Every session, newest updatedAt first; a failed read gives none, silently.
    QList<ChatSession> allSessions() const;
    // The session's messages by index, ties in the order they were added.
    QList<ChatMessage> loadMessages(const ChatSession &session) const;
    // Deletes every message and every session, all or nothing; throws PersistentStoreError.
    void wipeAllChatData() const;

private:
    CoreDataStack &stack() const;

    CoreDataStack *m_stack = nullptr;
};
