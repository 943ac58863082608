/*
 * Keeps unsaved chat sessions and messages in three lists, and runs saves and reads as SQL on one
 * named Qt connection. insert() and update() touch the lists alone; save() writes them inside
 * performTransaction(), sessions before messages, and empties them once the commit went through.
 * Reads turn rows into objects with sessionFrom() and messageFrom(), lay the pending objects over
 * them and, for the fetches, sort the result in memory. SQL errors leave as PersistentStoreError,
 * and that exception is also what makes an open transaction roll back.
 */
#include "Services/Persistence/ManagedObjectContext.h"

#include "Models/JSONCoding.h"
#include "Services/Persistence/PersistentStoreError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// The keys a fetch may sort by. A key added here needs its own branch in keyValue(), whose last
// return takes whatever is left: without one, sessions would sort by vectorVersion and messages by
// timestamp.
const QStringList sessionKeys {"id", "title", "startedAt", "updatedAt", "vectorVersion"};
const QStringList messageKeys {"id", "index", "role", "content", "timestamp"};

[[noreturn]] void fail(const QSqlError &error)
{
    throw PersistentStoreError(
        error.text(), PersistentStoreError::kindOfSqliteCode(error.nativeErrorCode()));
}

QSqlQuery prepared(const QString &connectionName, const QString &statement)
{
    // The false keeps Qt from opening a closed connection by itself; the container does the
    // opening. SQLite compiles the statement in prepare(), so a missing table or column throws
    // before any value is bound.
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    if (!query.prepare(statement))
        fail(query.lastError());
    return query;
}

void execute(QSqlQuery &query)
{
    if (!query.exec())
        fail(query.lastError());
}

// Ids are stored and looked up as text, so an id bound to a statement has to come through this one
// form or WHERE id = ? would miss its row.
QVariant uuidValue(const QUuid &id)
{
    return uuidText(id);
}

QUuid uuidFrom(const QVariant &value)
{
    return uuidFromText(value.toString()).value_or(QUuid());
}

Date dateFrom(const QVariant &value)
{
    return Date::fromTimeIntervalSinceReferenceDate(value.toDouble());
}

// Reads columns by position: a SELECT handed to it must list id, title, startedAt, updatedAt,
// vectorVersion in that order, as existingSession() and fetchSessions() do.
ChatSession sessionFrom(const QSqlQuery &query)
{
    ChatSession session;
    session.id = uuidFrom(query.value(0));
    // NULL stays an unset title, distinct from an empty one; save() writes an unset title back as
    // NULL.
    if (!query.value(1).isNull())
        session.title = query.value(1).toString();
    session.startedAt = dateFrom(query.value(2));
    session.updatedAt = dateFrom(query.value(3));
    session.vectorVersion = qint16(query.value(4).toInt());
    return session;
}

ChatMessage messageFrom(const QSqlQuery &query)
{
    ChatMessage message;
    message.id = uuidFrom(query.value(0));
    message.index = query.value(1).toLongLong();
    message.role = query.value(2).toString();
    message.content = query.value(3).toString();
    message.timestamp = dateFrom(query.value(4));
    message.session = uuidFrom(query.value(5));
    return message;
}

QVariant keyValue(const ChatSession &session, const QString &key)
{
    if (key == u"id")
        return uuidText(session.id);
    if (key == u"title")
        return session.title ? QVariant(*session.title) : QVariant();
    if (key == u"startedAt")
        return session.startedAt.timeIntervalSinceReferenceDate();
    if (key == u"updatedAt")
        return session.updatedAt.timeIntervalSinceReferenceDate();
    return int(session.vectorVersion);
}

QVariant keyValue(const ChatMessage &message, const QString &key)
{
    if (key == u"id")
        return uuidText(message.id);
    if (key == u"index")
        return message.index;
    if (key == u"role")
        return message.role;
    if (key == u"content")
        return message.content;
    return message.timestamp.timeIntervalSinceReferenceDate();
}

void checkRequest(const FetchRequest &request, const char *entity, const QStringList &keys)
{
    if (request.entityName != QLatin1String(entity))
        throw PersistentStoreError("Unknown entity for this fetch: " + request.entityName);
    for (const FetchRequest::SortDescriptor &sort : request.sortDescriptors) {
        if (!keys.contains(sort.key))
            throw PersistentStoreError("Unknown sort key: " + sort.key);
    }
}

// The first descriptor whose key differs decides: with updatedAt descending, 200 against 100
// compares as Greater and returns true, so 200 comes first. The sort is stable, so objects with
// equal keys keep the order they came in, stored rows by rowid and then pending inserts.
template<typename Object>
void sortObjects(QList<Object> &objects, const FetchRequest &request)
{
    if (request.sortDescriptors.isEmpty())
        return;
    std::stable_sort(objects.begin(), objects.end(), [&](const Object &a, const Object &b) {
        for (const FetchRequest::SortDescriptor &sort : request.sortDescriptors) {
            const QPartialOrdering order
                = QVariant::compare(keyValue(a, sort.key), keyValue(b, sort.key));
            if (order == QPartialOrdering::Less)
                return sort.ascending;
            if (order == QPartialOrdering::Greater)
                return !sort.ascending;
        }
        return false;
    });
}

// Pending changes win over what the store holds.
QList<ChatSession> overlay(QList<ChatSession> stored, const QList<ChatSession> &updated,
    const QList<ChatSession> &inserted)
{
    for (ChatSession &session : stored) {
        for (const ChatSession &change : updated) {
            if (change.id == session.id)
                session = change;
        }
    }
    // update() folds a change into a pending insert, so a match here arises when update() came
    // before insert() for the same id. The change wins, as it does in save(), where the UPDATE
    // runs after the INSERT.
    for (ChatSession session : inserted) {
        for (const ChatSession &change : updated) {
            if (change.id == session.id)
                session = change;
        }
        stored.append(session);
    }
    return stored;
}

} // namespace

ManagedObjectContext::ManagedObjectContext(QString connectionName)
    : m_connectionName(std::move(connectionName))
{ }

void ManagedObjectContext::insert(const ChatSession &session)
{
    m_insertedSessions.append(session);
}

void ManagedObjectContext::insert(const ChatMessage &message)
{
    m_insertedMessages.append(message);
}

// Keeps one pending change per id: a change to a session still waiting to be inserted goes into
// that insert, and a second change replaces the first. Three calls for a stored session end as one
// UPDATE with the last values.
void ManagedObjectContext::update(const ChatSession &session)
{
    for (ChatSession &inserted : m_insertedSessions) {
        if (inserted.id == session.id) {
            inserted = session;
            return;
        }
    }
    for (ChatSession &updated : m_updatedSessions) {
        if (updated.id == session.id) {
            updated = session;
            return;
        }
    }
    m_updatedSessions.append(session);
}

bool ManagedObjectContext::hasChanges() const
{
    return !m_insertedSessions.isEmpty() || !m_updatedSessions.isEmpty()
        || !m_insertedMessages.isEmpty();
}

void ManagedObjectContext::save()
{
    requireStore();
    if (!hasChanges())
        return;
    // Sessions go first, so that a message whose session is new too finds the row in place: the
    // container opens its connections with foreign keys enforced.
    performTransaction([&] {
        QSqlQuery insertSession = prepared(m_connectionName,
            QStringLiteral("INSERT INTO ChatSession (id, title, startedAt, updatedAt, "
                           "vectorVersion) VALUES (?, ?, ?, ?, ?)"));
        // One prepared statement serves all rows. addBindValue() fills the placeholders from left
        // to right and starts over after exec(), so the calls must follow the order of the VALUES
        // list.
        for (const ChatSession &session : m_insertedSessions) {
            insertSession.addBindValue(uuidValue(session.id));
            insertSession.addBindValue(session.title ? QVariant(*session.title)
                                                     : QVariant(QMetaType::fromType<QString>()));
            insertSession.addBindValue(session.startedAt.timeIntervalSinceReferenceDate());
            insertSession.addBindValue(session.updatedAt.timeIntervalSinceReferenceDate());
            insertSession.addBindValue(int(session.vectorVersion));
            execute(insertSession);
        }
        QSqlQuery updateSession = prepared(m_connectionName,
            QStringLiteral("UPDATE ChatSession SET title = ?, startedAt = ?, updatedAt = ?, "
                           "vectorVersion = ? WHERE id = ?"));
        for (const ChatSession &session : m_updatedSessions) {
            updateSession.addBindValue(session.title ? QVariant(*session.title)
                                                     : QVariant(QMetaType::fromType<QString>()));
            updateSession.addBindValue(session.startedAt.timeIntervalSinceReferenceDate());
            updateSession.addBindValue(session.updatedAt.timeIntervalSinceReferenceDate());
            updateSession.addBindValue(int(session.vectorVersion));
            updateSession.addBindValue(uuidValue(session.id));
            execute(updateSession);
        }
        // sessionOrder keeps the order in which messages joined their session, apart from the
        // index the assistant counts.
        QSqlQuery insertMessage = prepared(m_connectionName,
            QStringLiteral(
                "INSERT INTO ChatMessage (id, \"index\", role, content, timestamp, session, "
                "sessionOrder) VALUES (?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(sessionOrder), -1) "
                "+ 1 FROM ChatMessage WHERE session = ?))"));
        // The subselect sees rows written earlier in this transaction: the first message of a
        // session finds no maximum and gets -1 + 1 = 0, the next one in this loop gets 1.
        for (const ChatMessage &message : m_insertedMessages) {
            // Thrown inside the transaction, so the sessions written above are undone as well.
            if (message.session.isNull())
                throw PersistentStoreError(QStringLiteral("A chat message needs a session"));
            insertMessage.addBindValue(uuidValue(message.id));
            insertMessage.addBindValue(message.index);
            insertMessage.addBindValue(message.role);
            insertMessage.addBindValue(message.content);
            insertMessage.addBindValue(message.timestamp.timeIntervalSinceReferenceDate());
            insertMessage.addBindValue(uuidValue(message.session));
            insertMessage.addBindValue(uuidValue(message.session));
            execute(insertMessage);
        }
    });
    // Empties the pending lists and does not touch the database. It must stay after
    // performTransaction(): an exception there skips it and leaves the changes for another save().
    rollback();
}

void ManagedObjectContext::rollback()
{
    m_insertedSessions.clear();
    m_updatedSessions.clear();
    m_insertedMessages.clear();
}

// Pending inserts are searched before the store is required, so a session found there is returned
// even by a context without a store.
std::optional<ChatSession> ManagedObjectContext::existingSession(const QUuid &id)
{
    for (const ChatSession &session : m_insertedSessions) {
        if (session.id == id)
            return session;
    }
    requireStore();
    QSqlQuery query = prepared(m_connectionName,
        QStringLiteral("SELECT id, title, startedAt, updatedAt, vectorVersion FROM ChatSession "
                       "WHERE id = ?"));
    query.addBindValue(uuidValue(id));
    execute(query);
    if (!query.next())
        return std::nullopt;
    const QList<ChatSession> found = overlay({sessionFrom(query)}, m_updatedSessions, {});
    return found.first();
}

// Stored messages come by sessionOrder, then pending ones in insertion order, the order in which
// save() would number them. Without a store this does not throw but gives the pending messages
// alone.
QList<ChatMessage> ManagedObjectContext::messages(const ChatSession &session)
{
    QList<ChatMessage> result;
    if (hasStore()) {
        QSqlQuery query = prepared(m_connectionName,
            QStringLiteral("SELECT id, \"index\", role, content, timestamp, session FROM "
                           "ChatMessage WHERE session = ? ORDER BY sessionOrder"));
        query.addBindValue(uuidValue(session.id));
        execute(query);
        while (query.next())
            result.append(messageFrom(query));
    }
    for (const ChatMessage &message : m_insertedMessages) {
        if (message.session == session.id)
            result.append(message);
    }
    return result;
}

QList<ChatSession> ManagedObjectContext::fetchSessions(const FetchRequest &request)
{
    checkRequest(request, ChatSession::entityName, sessionKeys);
    requireStore();
    QSqlQuery query = prepared(m_connectionName,
        QStringLiteral("SELECT id, title, startedAt, updatedAt, vectorVersion FROM ChatSession "
                       "ORDER BY rowid"));
    execute(query);
    QList<ChatSession> stored;
    while (query.next())
        stored.append(sessionFrom(query));
    // Merged before sorting, since a pending change to updatedAt or title may move a session; an
    // ORDER BY on the request's keys in SQL could not see that.
    QList<ChatSession> sessions = overlay(stored, m_updatedSessions, m_insertedSessions);
    sortObjects(sessions, request);
    return sessions;
}

QList<ChatMessage> ManagedObjectContext::fetchMessages(const FetchRequest &request)
{
    checkRequest(request, ChatMessage::entityName, messageKeys);
    requireStore();
    QSqlQuery query = prepared(m_connectionName,
        QStringLiteral("SELECT id, \"index\", role, content, timestamp, session FROM ChatMessage "
                       "ORDER BY rowid"));
    execute(query);
    QList<ChatMessage> messages;
    while (query.next())
        messages.append(messageFrom(query));
    messages.append(m_insertedMessages);
    sortObjects(messages, request);
    return messages;
}

// The entity name picks one of two fixed statements, and sort descriptors are ignored. Outside
// performTransaction() the delete takes effect at once.
void ManagedObjectContext::executeBatchDelete(const FetchRequest &request)
{
    requireStore();
    QString statement;
    if (request.entityName == QLatin1String(ChatMessage::entityName))
        statement = QStringLiteral("DELETE FROM ChatMessage");
    else if (request.entityName == QLatin1String(ChatSession::entityName))
        statement = QStringLiteral("DELETE FROM ChatSession");
    else
        throw PersistentStoreError("Unknown entity for a batch delete: " + request.entityName);
    QSqlQuery query = prepared(m_connectionName, statement);
    execute(query);
}

// The depth counts nested performTransaction() calls: the outer begin goes from 0 to 1 and opens
// the transaction, a nested one goes from 1 to 2 and joins it. Going back, the commit from 2 to 1
// does nothing and the one from 1 to 0 commits.
void ManagedObjectContext::beginTransaction()
{
    requireStore();
    if (m_transactionDepth++ > 0)
        return;
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    if (!database.transaction()) {
        // performTransaction() begins outside its try block, so no rollbackTransaction() follows
        // to bring the depth back.
        m_transactionDepth = 0;
        fail(database.lastError());
    }
}

void ManagedObjectContext::commitTransaction()
{
    if (--m_transactionDepth > 0)
        return;
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    if (!database.commit()) {
        // Copied before the rollback, which may replace the connection's last error.
        const QSqlError error = database.lastError();
        // SQLite can leave the transaction open when COMMIT fails, for instance on a busy store,
        // and the next begin would then fail.
        database.rollback();
        fail(error);
    }
}

// A nested level just steps the depth down; performTransaction() rethrows, and the rollback
// happens when the exception reaches the outermost level.
void ManagedObjectContext::rollbackTransaction()
{
    if (--m_transactionDepth > 0)
        return;
    QSqlDatabase::database(m_connectionName, false).rollback();
}

void ManagedObjectContext::requireStore() const
{
    if (!hasStore())
        throw PersistentStoreError(QStringLiteral("The chat store has no persistent store"));
}
