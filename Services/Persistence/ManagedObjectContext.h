#pragma once

#include "Services/Persistence/ChatMessage.h"
#include "Services/Persistence/ChatSession.h"
#include "Services/Persistence/FetchRequest.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A scratchpad over one connection to the chat store: inserted and changed objects stay pending
// until save() writes them in one transaction. A context is used only on the thread that owns
// its connection (the view context on the main thread, background contexts on the store's
// worker thread). Reads see the store plus this context's pending changes.
//
// Every failure throws PersistentStoreError. All values reach SQL as bound parameters; entity
// and key names are checked against the model, never pasted in from outside.
class ManagedObjectContext
{
public:
    // An empty connection name makes a context without a store: every read and save throws.
    explicit ManagedObjectContext(QString connectionName = {});

    QString connectionName() const { return m_connectionName; }
    bool hasStore() const { return !m_connectionName.isEmpty(); }

    void insert(const ChatSession &session);
    void insert(const ChatMessage &message);
    // Records the session's current attribute values as a change to save.
    void update(const ChatSession &session);
    bool hasChanges() const;
    // Writes every pending change in one transaction; on failure nothing is written and the
    // changes stay pending.
    void save();
    void rollback();

    // The session with that id, from this context's pending inserts or the store; nothing when
    // no session has it.
    std::optional<ChatSession> existingSession(const QUuid &id);
    // The session's messages in the order they were added to it.
    QList<ChatMessage> messages(const ChatSession &session);

    QList<ChatSession> fetchSessions(const FetchRequest &request);
    QList<ChatMessage> fetchMessages(const FetchRequest &request);
    // Deletes every object of the request's entity straight in the store; objects already
    // read and pending changes of contexts are left as they are.
    void executeBatchDelete(const FetchRequest &request);

    // Runs the work in one store transaction (nested calls join the outer one).
    template<typename Work>
    void performTransaction(Work &&work)
    {
        beginTransaction();
        try {
            work();
        } catch (...) {
            rollbackTransaction();
            throw;
        }
        commitTransaction();
    }

private:
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    void requireStore() const;

    QString m_connectionName;
    int m_transactionDepth = 0;
    QList<ChatSession> m_insertedSessions;
    QList<ChatSession> m_updatedSessions;
    QList<ChatMessage> m_insertedMessages;
};
