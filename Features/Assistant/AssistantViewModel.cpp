/*
 * Runs the chat screen: it keeps the visible bubbles, sends messages to the agent and writes the
 * conversation to the chat store. A sent message is shown, stored, answered chunk by chunk into
 * one bubble, and the finished reply is stored too. Each message takes its number from a
 * per-session counter before its write starts, and the session travels with the coroutine, so
 * replies land where they were asked even after a switch. Until the store is open, writes wait and
 * a provisional session stands in. Coroutines check that the object still exists before they touch
 * it again after a wait.
 */
#include "Features/Assistant/AssistantViewModel.h"

#include "Features/Assistant/AssistantAgent.h"
#include "Features/Assistant/AssistantResponseStream.h"
#include "Features/Assistant/ChatNotificationNames.h"
#include "Services/NotificationCenter.h"
#include "Tools/CreateCalendarEventOpenAITool.h"
#include "Services/Persistence/CoreDataStack.h"
#include "Services/Persistence/ManagedObjectContext.h"
#include "Services/Persistence/PersistentStoreError.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <chrono>

#include <algorithm>
#include <exception>

namespace {

// Joined with line breaks by welcomeText(), where an empty entry makes a blank line.
// switchToSession() compares a bubble with the joined text to recognise the greeting.
const char *const welcomeLines[] = {
    "Hello! I'm your Orbanel with advanced reasoning capabilities. I follow a "
    "**Think-Act-Reflect** approach to help you more effectively.",
    "",
    "🧠 **How I work:**",
    "• **Think**: I'll reason through your request step by step",
    "• **Act**: I'll use the right tools to accomplish tasks  ",
    "• **Reflect**: I'll confirm results and provide clear feedback",
    "",
    "🗓️ **Calendar Management:**",
    "I can create, schedule, and manage your calendar events using natural language. Just tell "
    "me what you want to schedule!",
    "",
    "✨ **Examples:**",
    "• \"Schedule a team meeting tomorrow at 2pm for 1 hour\"",
    "• \"Add swimming practice on Friday at 6am\"",
    "• \"Create a dentist appointment next Tuesday at 10:30am\"",
    "",
    "I'll always confirm what I've done and let you know if anything goes wrong. How can I help "
    "you today?",
};

// Waits between the attempts of a message write that met a busy store.
constexpr int busyRetrySeconds[] = {1, 2, 4, 8, 16};

bool isNewline(QChar c)
{
    // Covers line feed, vertical tab, form feed and carriage return as one range, then next line
    // and the Unicode line and paragraph separators.
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

bool isBlank(QChar c)
{
    // The tab is tested by itself because Unicode files it under control characters, not space
    // separators.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(const QString &line)
{
    // On a line of blanks only, the first loop runs start up to end, the second does nothing and
    // the result is empty.
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isBlank(line.at(start)))
        ++start;
    while (end > start && isBlank(line.at(end - 1)))
        --end;
    return line.mid(start, end - start);
}

QString trimmedBlanksAndNewlines(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto trim = [](QChar c) { return isBlank(c) || isNewline(c); };
    while (start < end && trim(text.at(start)))
        ++start;
    while (end > start && trim(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

AssistantViewModel::AssistantViewModel(CalendarEventOperations *calendarViewModel, QObject *parent)
    : AssistantViewModel(calendarViewModel, CoreDataStack::shared(), parent)
{ }

AssistantViewModel::AssistantViewModel(
    CalendarEventOperations *calendarViewModel, CoreDataStack &stack, QObject *parent)
    : QObject(parent), m_stack(stack), m_storage(stack)
{
    // Created before anything else because the tool callbacks below are set on it, and as a child
    // so that it goes with the view model.
    m_agent = new AssistantAgent(calendarViewModel, AssistantAgent::makeSystemPrompt(), this);

    if (m_stack.isOpen()) {
        continueNewestSession();
    } else {
        // The store opens in the background. Meanwhile a conversation begins in a session of
        // its own, which is stored, with what was said, once the store is open.
        m_currentSession.id = QUuid::createUuid();
        m_currentSession.startedAt = Clock::now();
        m_currentSession.updatedAt = m_currentSession.startedAt;
        // A counter of 0 is how storeOpened() later tells that nothing has been said in this
        // provisional session.
        m_nextIndexBySession.insert(m_currentSession.id, 0);
        connect(&m_stack, &CoreDataStack::opened, this, &AssistantViewModel::storeOpened,
            Qt::SingleShotConnection);
    }

    // The callbacks only queue the work, so it runs after the tool's own code has returned. The
    // execution is copied into the queued call, and the pointer is tested again there because the
    // view model may be gone by then.
    QPointer<AssistantViewModel> self(this);
    m_agent->onToolStart = [self](const ToolExecution &execution) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, execution] {
                if (self)
                    self->toolDidStart(execution);
            },
            Qt::QueuedConnection);
    };
    m_agent->onToolFinish = [self](const ToolExecution &execution) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, execution] {
                if (self)
                    self->toolDidFinish(execution);
            },
            Qt::QueuedConnection);
    };

    // Still empty when the store is not open yet, when there was no stored session, or when the
    // newest one holds no messages. The greeting is a bubble only and is not written to the store
    // here.
    if (m_chatHistory.isEmpty())
        m_chatHistory.append(welcomeMessage());

    NotificationCenter &center = NotificationCenter::shared();
    center.observe(ChatNotificationNames::didSelectChatSession(), this,
        [this](const QVariantMap &userInfo) {
            const QVariant object = userInfo.value(ChatNotificationNames::objectKey());
            // A notification without a session, or with an object of another type, is ignored.
            if (object.metaType() != QMetaType::fromType<ChatSession>())
                return;
            switchToSession(object.value<ChatSession>());
        });
    center.observe(ChatNotificationNames::didRequestNewChat(), this,
        [this](const QVariantMap &) { clearHistory(); });
}

AssistantViewModel::~AssistantViewModel() = default;

CalendarEventOperations *AssistantViewModel::calendarViewModel() const
{
    // The cast gives null both for a missing tool and for one of another type, and the result is
    // then null as well.
    const auto *tool = dynamic_cast<CreateCalendarEventOpenAITool *>(
        m_agent->toolInstance(CreateCalendarEventOpenAITool::name()));
    return tool ? tool->viewModel() : nullptr;
}

qint64 AssistantViewModel::nextIndex() const
{
    // Only looks at the counter; a session without an entry reads as 0 and no entry is made.
    // reserveIndex() is the one that takes a number.
    return m_nextIndexBySession.value(m_currentSession.id, 0);
}

QString AssistantViewModel::welcomeText()
{
    QStringList lines;
    for (const char *line : welcomeLines)
        lines << QString::fromUtf8(line);
    return lines.join(u'\n');
}

ChatBubble AssistantViewModel::welcomeMessage() const
{
    return {QUuid::createUuid(), welcomeText(), false, Clock::now()};
}

// Drops single lines that begin with a THINK or ACT marker, in any letter case and after any
// indent, then trims the ends. "**Think** plan" followed by "Done" gives "Done"; a line such as
// "**Examples:**" stays. Lines after a marker line are kept unless they carry a marker themselves.
QString AssistantViewModel::stripInternalTags(const QString &text)
{
    QStringList kept;
    qsizetype start = 0;
    // Runs one step past the last character, so the end of the text closes the final line just as
    // a line break would.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isNewline(text.at(i)))
            continue;
        const QString line = text.mid(start, i - start);
        start = i + 1;
        const QString trimmed = trimmedBlanks(line);
        if (trimmed.startsWith(QStringLiteral("**"))) {
            const QString upper = trimmed.toUpper();
            if (upper.startsWith(QStringLiteral("**THINK**"))
                || upper.startsWith(QStringLiteral("**ACT**")))
                continue;
        }
        kept << line;
    }
    return trimmedBlanksAndNewlines(kept.join(u'\n'));
}

void AssistantViewModel::continueNewestSession()
{
    // Relies on the storage listing the newest session first.
    const QList<ChatSession> sessions = m_storage.allSessions();
    if (sessions.isEmpty()) {
        startNewSession(QStringLiteral("⚠️ ERROR: Failed to save new session: "));
    } else {
        loadSession(sessions.constFirst());
    }
}

void AssistantViewModel::storeOpened()
{
    // The counter moves as soon as a message is numbered, even while its write is still waiting,
    // so 0 really means nothing was said.
    if (nextIndex() == 0) {
        // Nothing said yet: the newest stored conversation goes on, as at any start.
        continueNewestSession();
        if (m_chatHistory.isEmpty()) {
            m_chatHistory.append(welcomeMessage());
            Q_EMIT chatHistoryChanged();
        }
        return;
    }
    // The writes waiting for the store go into the session they were said in.
    ManagedObjectContext &context = m_stack.container().viewContext();
    // Keeps the provisional id. saveMessageSync() looks the session up by that id and drops the
    // message if it is not there, so this row must be saved before the waiting writes look for it.
    context.insert(m_currentSession);
    try {
        context.save();
    } catch (const PersistentStoreError &error) {
        // Takes the failed insert back out of the context, so it does not linger there for a later
        // save.
        context.rollback();
        Console::print(QStringLiteral("⚠️ ERROR: Failed to save new session: ") + error.description());
    }
}

void AssistantViewModel::startNewSession(const QString &failureLine)
{
    ManagedObjectContext &context = m_stack.container().viewContext();
    m_currentSession = ChatSession::create(context);
    // A fresh session numbers its messages from 0. The visible bubbles are left alone; the callers
    // decide what is shown.
    m_nextIndexBySession.insert(m_currentSession.id, 0);
    try {
        context.save();
    } catch (const PersistentStoreError &error) {
        // The conversation still works in memory; only its history is not kept.
        Console::print(failureLine + error.description());
    }
}

void AssistantViewModel::loadSession(const ChatSession &session)
{
    m_currentSession = session;
    const QList<ChatMessage> messages = m_storage.loadMessages(session);
    QList<ChatBubble> bubbles;
    bubbles.reserve(messages.size());
    // Numbers continue after the highest stored one: writes that failed leave gaps, and a
    // count alone would hand out a number that is taken.
    qint64 next = messages.size();
    for (const ChatMessage &message : messages) {
        bubbles.append({QUuid::createUuid(), message.content, message.role == u"user",
            Clock::now()});
        // With stored numbers 0, 1 and 4 the count is 3, but the next number becomes 5.
        next = std::max(next, message.index + 1);
    }
    qint64 &reserved = m_nextIndexBySession[session.id];
    // Never moves the counter back: a write still on its way may hold a number the store does not
    // show yet. If the store suggests 5 and 6 is already the next to hand out, it stays 6.
    reserved = std::max(reserved, next);
    m_chatHistory = bubbles;
    Q_EMIT chatHistoryChanged();
}

qint64 AssistantViewModel::reserveIndex(const ChatSession &session)
{
    // Returns the current number and moves the counter on, so two calls never share one while the
    // counter lives. An unknown session starts at 0.
    return m_nextIndexBySession[session.id]++;
}

void AssistantViewModel::switchToSession(const ChatSession &session)
{
    loadSession(session);
    // A loaded conversation that already begins with the greeting does not get a second one.
    if (!m_chatHistory.isEmpty() && m_chatHistory.constFirst().content == welcomeText())
        return;
    m_chatHistory.prepend(welcomeMessage());
    Q_EMIT chatHistoryChanged();
}

void AssistantViewModel::setProcessing(bool processing)
{
    if (m_isProcessing == processing)
        return;
    m_isProcessing = processing;
    Q_EMIT isProcessingChanged();
}

void AssistantViewModel::setPhase(ProcessingPhase phase)
{
    if (m_processingPhase == phase)
        return;
    m_processingPhase = phase;
    Q_EMIT processingPhaseChanged();
}

void AssistantViewModel::appendBubble(const QString &content, bool isFromUser, const QUuid &id)
{
    // A null id means the caller has no later use for the bubble and a new one is made; the
    // streamed reply passes its own id so that setBubbleContent() can find it again.
    m_chatHistory.append(
        {id.isNull() ? QUuid::createUuid() : id, content, isFromUser, Clock::now()});
    Q_EMIT chatHistoryChanged();
}

void AssistantViewModel::setBubbleContent(const QUuid &id, const QString &content)
{
    const auto it = std::find_if(m_chatHistory.begin(), m_chatHistory.end(),
        [&](const ChatBubble &bubble) { return bubble.id == id; });
    // The history was replaced meanwhile (another session, a wipe): the reply is not shown.
    if (it == m_chatHistory.end())
        return;
    it->content = content;
    Q_EMIT chatHistoryChanged();
}

void AssistantViewModel::sendMessage(const QString &text)
{
    appendBubble(text, true);
    setPhase(ProcessingPhase::thinking);
    setProcessing(true);
    // The session is passed by value, as it is at this moment, so switching chats afterwards does
    // not redirect the message or its reply.
    DetachedTask::start(streamAssistantResponse(text, m_currentSession), lcNetwork,
        QStringLiteral("Assistant reply"), this, [this](const QString &) {
            setProcessing(false);
            setPhase(ProcessingPhase::idle);
        });
}

QCoro::Task<void> AssistantViewModel::streamAssistantResponse(QString text, ChatSession session)
{
    QPointer<AssistantViewModel> self(this);
    try {
        // The question takes its number before the first wait and the reply takes one only when it
        // is complete. Two messages sent in quick succession may therefore be numbered 4 and 5,
        // with their replies at 6 and 7.
        QCoro::Task<void> userWrite
            = saveMessageSync(text, ChatStorage::ChatRole::user, session, reserveIndex(session));
        co_await std::move(userWrite);
        if (!self)
            co_return;

        // The reply's row belongs to the conversation it answers: when another session is
        // shown by now, the reply is stored there but not shown among another chat's rows.
        const QUuid replyId = QUuid::createUuid();
        if (m_currentSession.id == session.id)
            appendBubble(QString(), false, replyId);

        QString accumulated;
        try {
            const std::shared_ptr<AssistantResponseStream> stream = m_agent->streamResponse(text);
            for (;;) {
                QCoro::Task<std::optional<QString>> nextChunk = stream->next();
                const std::optional<QString> chunk = co_await std::move(nextChunk);
                if (!self)
                    co_return;
                if (!chunk)
                    break;
                // The raw text is collected and cleaned afresh each time because a marker can be
                // split between chunks: "**THI" is shown at first, and once "NK** plan" arrives
                // the whole line disappears.
                accumulated += *chunk;
                setBubbleContent(replyId, stripInternalTags(accumulated));
            }
        } catch (const std::exception &error) {
            // The failure takes the place of the reply in its bubble. It is not stored, while the
            // question written earlier stays in the session.
            setBubbleContent(replyId, QStringLiteral("⚠️ Error: ") + QString::fromUtf8(error.what()));
            setProcessing(false);
            setPhase(ProcessingPhase::idle);
            co_return;
        }

        // Stores the same cleaned text that the bubble shows, not the raw chunks.
        const QString reply = stripInternalTags(accumulated);
        QCoro::Task<void> replyWrite = saveMessageSync(
            reply, ChatStorage::ChatRole::assistant, session, reserveIndex(session));
        co_await std::move(replyWrite);
        if (!self)
            co_return;
        setProcessing(false);
        setPhase(ProcessingPhase::idle);
    } catch (const std::exception &error) {
        Console::print(QStringLiteral("⚠️ ERROR: Reply failed: ") + QString::fromUtf8(error.what()));
        // The exception may arrive after the view model is gone, so the state is reset only if it
        // still exists.
        if (self) {
            setProcessing(false);
            setPhase(ProcessingPhase::idle);
        }
    }
}

// Waits for the store, then writes one message and its session's new time on a background context.
// Failures are reported here and not passed on, so an awaiting caller carries on even when nothing
// was stored.
QCoro::Task<void> AssistantViewModel::saveMessageSync(
    QString content, ChatStorage::ChatRole role, ChatSession session, qint64 index)
{
    // An empty text is still a text: the store keeps it as such, not as a missing value.
    if (content.isNull())
        content = QStringLiteral("");
    QPointer<AssistantViewModel> self(this);
    const QString roleText = ChatStorage::chatRoleText(role);
    const QUuid sessionId = session.id;
    // Taken once, before any waiting, so a delayed or repeated write still carries the time at
    // which it was asked for.
    const Date now = Clock::now();
    bool sessionMissing = false;
    try {
        if (!m_stack.isOpen()) {
            QCoro::Task<void> opening = m_stack.untilOpen();
            co_await std::move(opening);
            if (!self)
                co_return;
        }
        // Another program writing the file holds its lock for a moment: the write waits for
        // it on the worker (the store's time-out) and is tried again a few times after that,
        // so a busy moment costs no message.
        for (std::size_t attempt = 0;; ++attempt) {
            // The flag carries the outcome out of the handler, because C++ does not allow co_await
            // inside a catch block and the pause has to come after it.
            bool busy = false;
            try {
                QCoro::Task<void> write = m_stack.container().performBackgroundTask(
                    [&sessionMissing, sessionId, index, roleText, content, now](
                        ManagedObjectContext &context) {
                        std::optional<ChatSession> stored = context.existingSession(sessionId);
                        if (!stored) {
                            // Reported through the flag and not as an error, so a missing session
                            // is not tried again. The reference stays valid because the coroutine
                            // awaits this task.
                            sessionMissing = true;
                            return;
                        }
                        ChatMessage::create(context, index, roleText, content, *stored);
                        // What makes the most recently used session the newest at the next
                        // start.
                        stored->updatedAt = now;
                        context.update(*stored);
                        // One save covers both the message and the session's time, so they are
                        // stored together.
                        context.save();
                    });
                co_await std::move(write);
            } catch (const PersistentStoreError &error) {
                // Five waits allow six attempts: attempts 0 to 4 pause for 1, 2, 4, 8 and 16
                // seconds, 31 in all, and a busy store at attempt 5 ends the effort. Any other
                // kind of error is passed on at once.
                if (error.kind() != PersistentStoreError::Kind::busy
                    || attempt >= std::size(busyRetrySeconds))
                    throw;
                busy = true;
            }
            if (!busy)
                break;
            Console::print(QStringLiteral("⚠️ The chat store is busy; message %1 is written "
                                          "again in %2 s")
                               .arg(index)
                               .arg(busyRetrySeconds[attempt]));
            co_await QCoro::sleepFor(std::chrono::seconds(busyRetrySeconds[attempt]));
            if (!self)
                co_return;
        }
        if (sessionMissing) {
            // Its session was wiped or never saved; the text itself stays out of the log.
            Console::print(QStringLiteral("⚠️ ERROR: Failed to save message: session %1 is not "
                                          "in the chat store; message %2 (%3 characters) dropped")
                               .arg(sessionId.toString(QUuid::WithoutBraces).toUpper())
                               .arg(index)
                               .arg(content.size()));
        }
    } catch (const PersistentStoreError &error) {
        Console::print(QStringLiteral("⚠️ ERROR: Failed to save message: ") + error.description());
    } catch (const std::exception &error) {
        // Tool-finish writes have no awaiting caller: nothing may end here unreported.
        Console::print(QStringLiteral("⚠️ ERROR: Failed to save message: ")
            + QString::fromUtf8(error.what()));
    }
}

void AssistantViewModel::storeMessage(const QString &content, ChatStorage::ChatRole role)
{
    // The session and the number are fixed now, before the write runs, so messages keep the order
    // in which they were handed in.
    const ChatSession session = m_currentSession;
    DetachedTask::start(saveMessageSync(content, role, session, reserveIndex(session)), lcData,
        QStringLiteral("Saving a chat message"));
}

void AssistantViewModel::clearHistory()
{
    try {
        // The wipe goes first: if it fails, the method returns with the bubbles, the counters and
        // the session as they were. After a wipe, a reply still under way finds neither its bubble
        // nor its session, so it is not shown and its write is dropped.
        m_storage.wipeAllChatData();
    } catch (const PersistentStoreError &error) {
        Console::print(
            QStringLiteral("⚠️ ERROR: Failed to clear chat history: ") + error.description());
        return;
    }
    m_chatHistory = {welcomeMessage()};
    Q_EMIT chatHistoryChanged();
    m_nextIndexBySession.clear();

    startNewSession(QStringLiteral("⚠️ ERROR: Failed to clear chat history: "));
}

void AssistantViewModel::toolDidStart(const ToolExecution &execution)
{
    m_toolExecutions.append(execution);
    Q_EMIT toolExecutionsChanged();
    setPhase(ProcessingPhase::usingTools);
}

void AssistantViewModel::toolDidFinish(const ToolExecution &execution)
{
    const auto it = std::find_if(m_toolExecutions.begin(), m_toolExecutions.end(),
        [&](const ToolExecution &each) { return each.id == execution.id; });
    // An execution that never reported its start leaves the list unchanged, but its outcome still
    // becomes a message below.
    if (it != m_toolExecutions.end()) {
        *it = execution;
        Q_EMIT toolExecutionsChanged();
    }

    QString text;
    switch (execution.status) {
    case ToolStatus::pending: text = QStringLiteral("⏳ Action pending..."); break;
    case ToolStatus::success:
        // The standard text replaces only a missing summary; for a failure, an empty summary is
        // replaced as well.
        text = execution.summary.value_or(QStringLiteral("Action completed successfully."));
        break;
    case ToolStatus::failure:
        text = execution.summary && !execution.summary->isEmpty()
            ? QStringLiteral("❌ ") + *execution.summary
            : QStringLiteral("❌ Action failed.");
        break;
    }
    appendBubble(text, false);
    // The outcome goes to the session shown now, under its next number, and nobody waits for the
    // write.
    storeMessage(text, ChatStorage::ChatRole::assistant);
    // The tool is done but the reply is not; streamAssistantResponse() sets the phase to idle when
    // it ends.
    setPhase(ProcessingPhase::thinking);
}
