/*
 * Exercises the assistant's view model together with a real chat store, from start-up to sending,
 * switching, clearing and failing writes. A send shows the user's row at once, then the message
 * and the agent's notice are stored under consecutive numbers while the event loop runs, so the
 * tests poll before they look into the store. Most expectations compare two views: the rows on
 * show, where the welcome may stand without being stored, and the rows read back through
 * ChatStorage. Clock and Console are shared by the whole process and are set up and restored
 * around each test.
 */
#include "Features/Assistant/AssistantAgent.h"
#include "Features/Assistant/AssistantViewModel.h"
#include "Features/Assistant/ChatNotificationNames.h"
#include "Services/NotificationCenter.h"
#include "Services/Persistence/ChatStorage.h"
#include "Services/Persistence/CoreDataStack.h"
#include "Services/Persistence/ManagedObjectContext.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "tests/fakes/FakeCalendarViewModel.h"
#include "tests/support/ChatStoreLock.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Evaluated before main() starts, so disabledNotice() must not rely on an application object.
const QString notice = AssistantAgent::disabledNotice();

// The parts of a stored message that the tests compare. The defaulted equality lets QCOMPARE work
// on whole lists.
struct Stored
{
    qint64 index;
    QString role;
    QString content;

    bool operator==(const Stored &) const = default;
};

// QCOMPARE finds this by argument-dependent lookup and frees the returned string itself. Role and
// content go into one arg() call, so a percent sign followed by a digit in the role is not taken
// for a placeholder.
char *toString(const Stored &value)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3)")
                               .arg(value.index)
                               .arg(value.role, value.content));
}

// Reads from the store and not from the view model, in the order loadMessages() gives. Messages of
// other sessions do not appear.
QList<Stored> stored(CoreDataStack &stack, const ChatSession &session)
{
    QList<Stored> result;
    for (const ChatMessage &message : ChatStorage(stack).loadMessages(session))
        result.append({message.index, message.role, message.content});
    return result;
}

// Counts across sessions, so a message that lands in the wrong one still shows up here.
int storedMessageCount(CoreDataStack &stack)
{
    return int(stack.container().viewContext().fetchMessages(ChatMessage::fetchRequest()).size());
}

QStringList contents(const QList<ChatBubble> &bubbles)
{
    QStringList result;
    for (const ChatBubble &bubble : bubbles)
        result << bubble.content;
    return result;
}

// A connection of the test's own, for changing the store behind the view model's back.
class SideConnection
{
public:
    // The local handle ends with the constructor; the connection itself stays registered under its
    // name until the destructor removes it.
    explicit SideConnection(const QString &path)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        database.open();
    }
    // Qt wants no handle or query left on a connection when it is removed. This holds because both
    // the constructor and run() keep theirs local.
    ~SideConnection() { QSqlDatabase::removeDatabase(name); }

    bool run(const QString &statement)
    {
        QSqlQuery query(QSqlDatabase::database(name));
        return query.exec(statement);
    }

private:
    // The name is fixed, and addDatabase() replaces a connection of the same name, so two of these
    // objects must not be alive at once.
    QString name = QStringLiteral("side");
};

} // namespace


class tst_AssistantViewModel : public QObject
{
    Q_OBJECT

    QStringList console;
    // A fresh folder for each test; resetting the pointer deletes the folder and the store in it.
    // Stacks are local to the tests, so they are gone before cleanup() does that.
    std::unique_ptr<QTemporaryDir> folder;
    FakeCalendarViewModel calendar;

    QString storePath() const { return folder->filePath(QStringLiteral("chat.sqlite")); }

    // A store file with one session and its message "earlier", on a clock that stands still.
    void storeAnEarlierSession()
    {
        // The clock stays manual after this returns, and callers advance it from this moment. The
        // stack is local, so the store file is closed before a caller locks it or opens it again.
        Clock::setManual(Date::fromTimeIntervalSinceReferenceDate(788000000));
        CoreDataStack first(false, storePath());
        ManagedObjectContext &context = first.container().viewContext();
        ChatMessage::create(context, 0, QStringLiteral("user"), QStringLiteral("earlier"),
            ChatSession::create(context));
        context.save();
    }

private Q_SLOTS:
    // QTemporaryDir creates its last folder but not the parents, so the parent has to exist before
    // init() runs.
    void initTestCase() { QVERIFY(QDir().mkpath(AppPaths::applicationSupportDirectory())); }

    void init()
    {
        console.clear();
        // The sink holds a pointer to this object, so cleanup() has to take it back before the
        // object goes away.
        Console::setSink([this](const QString &line) { console << line; });
        folder = std::make_unique<QTemporaryDir>(
            AppPaths::applicationSupportDirectory() + QStringLiteral("/t-XXXXXX"));
        QVERIFY(folder->isValid());
    }

    void cleanup()
    {
        Console::setSink({});
        Clock::reset();
        folder.reset();
    }

    void anEmptyStoreGetsOneNewSessionAndTheWelcome()
    {
        CoreDataStack stack(true);
        const AssistantViewModel first(&calendar, stack);
        QCOMPARE(contents(first.chatHistory()), QStringList {AssistantViewModel::welcomeText()});
        QVERIFY(!first.chatHistory().constFirst().isFromUser);
        // The welcome is a row on the screen and not a stored message, so the first message sent
        // still gets number 0.
        QCOMPARE(first.nextIndex(), 0);
        QCOMPARE(first.processingPhase(), AssistantViewModel::ProcessingPhase::idle);
        QVERIFY(!first.isProcessing());
        QCOMPARE(first.calendarViewModel(), &calendar);
        const QList<ChatSession> sessions = ChatStorage(stack).allSessions();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions.constFirst().id, first.currentSession().id);

        // The next start continues that session instead of making another.
        const AssistantViewModel second(&calendar, stack);
        // Holds because the first start already stored its session, even though nothing was said
        // in it.
        QCOMPARE(second.currentSession().id, first.currentSession().id);
        QCOMPARE(ChatStorage(stack).allSessions().size(), 1);
    }

    void theWelcomeTextIsExact()
    {
        QFile golden(QFINDTESTDATA("../../fixtures/assistant/welcome-message.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(AssistantViewModel::welcomeText(), QString::fromUtf8(golden.readAll()));
        CoreDataStack stack(true);
        const AssistantViewModel assistant(&calendar, stack);
        const ChatBubble a = assistant.welcomeMessage();
        const ChatBubble b = assistant.welcomeMessage();
        // Each call makes a bubble with its own id, so two welcomes with the same text are still
        // different rows.
        QVERIFY(a.id != b.id);
        QVERIFY(!(a == b));
    }

    void theNewestSessionIsContinuedInIndexOrder()
    {
        CoreDataStack stack(true);
        ManagedObjectContext &context = stack.container().viewContext();
        Clock::setManual(Date::fromTimeIntervalSince1970(1'800'000'000));
        const ChatSession older = ChatSession::create(context);
        ChatMessage::create(context, 0, QStringLiteral("user"), QStringLiteral("old"), older);
        // Without this step both sessions would carry the same time and neither would be the
        // newest.
        Clock::advance(60);
        const ChatSession newer = ChatSession::create(context);
        // Added out of order: the rows follow the stored numbers.
        ChatMessage::create(context, 2, QStringLiteral("user"), QStringLiteral("third"), newer);
        ChatMessage::create(context, 0, QStringLiteral("user"), QStringLiteral("first"), newer);
        ChatMessage::create(context, 1, QStringLiteral("assistant"), QStringLiteral("second"), newer);
        context.save();
        Clock::advance(3600);

        const AssistantViewModel assistant(&calendar, stack);
        QCOMPARE(assistant.currentSession().id, newer.id);
        // No welcome is put in front when the session continued at start already has messages.
        QCOMPARE(contents(assistant.chatHistory()), (QStringList {"first", "second", "third"}));
        QCOMPARE(assistant.chatHistory().at(0).isFromUser, true);
        QCOMPARE(assistant.chatHistory().at(1).isFromUser, false);
        // Rows loaded from the store carry the time of loading: an hour after the messages were
        // created, not their stored time.
        QCOMPARE(assistant.chatHistory().at(0).timestamp, Clock::now());
        // The stored numbers run from 0 to 2, so the next message gets 3.
        QCOMPARE(assistant.nextIndex(), 3);
    }

    void aSendStoresBothSidesAndSurvivesARestart()
    {
        ChatSession session;
        {
            CoreDataStack stack(false, storePath());
            AssistantViewModel assistant(&calendar, stack);
            session = assistant.currentSession();
            QSignalSpy phases(&assistant, &AssistantViewModel::processingPhaseChanged);
            assistant.sendMessage(QStringLiteral("Plan"));
            // The user's row is there at once, before anything is stored.
            QCOMPARE(assistant.chatHistory().constLast().content, QStringLiteral("Plan"));
            QVERIFY(assistant.chatHistory().constLast().isFromUser);
            QVERIFY(assistant.isProcessing());
            QCOMPARE(assistant.processingPhase(), AssistantViewModel::ProcessingPhase::thinking);
            QTRY_VERIFY(!assistant.isProcessing());
            QCOMPARE(assistant.processingPhase(), AssistantViewModel::ProcessingPhase::idle);
            // Idle to thinking, then thinking to idle.
            QCOMPARE(phases.size(), 2);
            QCOMPARE(contents(assistant.chatHistory()),
                (QStringList {AssistantViewModel::welcomeText(), "Plan", notice}));
            // The question took 0 and the notice 1. Three rows are on show, but the welcome has no
            // number.
            QCOMPARE(assistant.nextIndex(), 2);
            QVERIFY(assistant.toolExecutions().isEmpty());
        }
        // The block above has closed the first stack by now, so what follows can come from the
        // file alone.
        CoreDataStack reopened(false, storePath());
        const QList<ChatSession> sessions = ChatStorage(reopened).allSessions();
        QCOMPARE(sessions.size(), 1);
        QVERIFY(sessions.constFirst().updatedAt.timeIntervalSince(session.updatedAt) >= 0);
        QCOMPARE(stored(reopened, session),
            (QList<Stored> {{0, "user", "Plan"}, {1, "assistant", notice}}));

        AssistantViewModel again(&calendar, reopened);
        QCOMPARE(contents(again.chatHistory()), (QStringList {"Plan", notice}));
        QCOMPARE(again.nextIndex(), 2);
        // An empty message is neither refused nor skipped: it is stored with its own number and
        // gets a reply like any other.
        again.sendMessage(QString());
        QTRY_COMPARE(storedMessageCount(reopened), 4);
        QCOMPARE(stored(reopened, session).at(2), (Stored {2, "user", ""}));
        QCOMPARE(stored(reopened, session).at(3), (Stored {3, "assistant", notice}));
    }

    // The window does not wait for a store another program holds: the assistant starts with
    // its welcome, and what is said meanwhile is stored once the store opens.
    void aChatBegunWhileTheStoreIsLockedIsKept()
    {
        storeAnEarlierSession();
        // Makes the session begun under the lock ten seconds newer than the stored one, which the
        // check for the first session in the list depends on.
        Clock::advance(10);
        ChatStoreLock lock(storePath());
        QVERIFY(lock.locked());
        QElapsedTimer started;
        started.start();
        CoreDataStack stack(false, storePath(), CoreDataStack::Opening::inBackground);
        AssistantViewModel assistant(&calendar, stack);
        // Opening in the background must not wait for the lock, so building the stack and the view
        // model together has to stay below half a second.
        QVERIFY2(started.elapsed() < 500, qPrintable(QString::number(started.elapsed())));
        QCOMPARE(contents(assistant.chatHistory()), QStringList {AssistantViewModel::welcomeText()});
        const ChatSession session = assistant.currentSession();

        assistant.sendMessage(QStringLiteral("while locked"));
        // No notice yet: the reply has to wait until the user's message is in the store.
        QCOMPARE(contents(assistant.chatHistory()),
            (QStringList {AssistantViewModel::welcomeText(), "while locked"}));

        QTRY_VERIFY(!console.filter("The chat history is in use by another program").isEmpty());
        // Released after the console has shown that the stack met the lock, so the retry path is
        // the one tested. In the poll below, a comma expression advances the clock and then asks
        // isOpen(); the extra parentheses keep the macro from reading the comma as an argument
        // separator.
        lock.release();
        // Each look moves the clock on to the next try.
        QTRY_VERIFY((Clock::advance(CoreDataStack::lockedRetryInterval), stack.isOpen()));
        // The reply follows the stored message, as always.
        QTRY_VERIFY(!assistant.isProcessing());
        QCOMPARE(contents(assistant.chatHistory()),
            (QStringList {AssistantViewModel::welcomeText(), "while locked", notice}));
        QTRY_COMPARE(stored(stack, session).size(), 2);
        QCOMPARE(stored(stack, session),
            (QList<Stored> {{0, "user", "while locked"}, {1, "assistant", notice}}));
        // The list starts with the newest session, so the conversation begun under the lock comes
        // before "earlier".
        QCOMPARE(ChatStorage(stack).allSessions().constFirst().id, session.id);
        // The old message plus the two new ones: the late opening added to the store and replaced
        // nothing.
        QCOMPARE(storedMessageCount(stack), 3);
    }

    // Nothing said before the store opened: the newest stored conversation goes on.
    void aLateStoreContinuesTheNewestSession()
    {
        storeAnEarlierSession();
        ChatStoreLock lock(storePath());
        QVERIFY(lock.locked());
        CoreDataStack stack(false, storePath(), CoreDataStack::Opening::inBackground);
        AssistantViewModel assistant(&calendar, stack);
        // Watched from before the store opens, because the view must be told when the stored rows
        // take the welcome's place.
        QSignalSpy history(&assistant, &AssistantViewModel::chatHistoryChanged);
        QTRY_VERIFY(!console.filter("The chat history is in use by another program").isEmpty());
        lock.release();
        // Each look moves the clock on to the next try.
        QTRY_VERIFY((Clock::advance(CoreDataStack::lockedRetryInterval), stack.isOpen()));
        QCOMPARE(contents(assistant.chatHistory()), QStringList {"earlier"});
        QVERIFY(!history.isEmpty());
        // The stored message has number 0, so the numbering goes on at 1 and does not restart.
        QCOMPARE(assistant.nextIndex(), 1);
    }

    // A write that meets the lock of another program is tried again, not dropped.
    void aBriefWriteLockCostsNoMessage()
    {
        // The stack is opened before the lock is taken, so it is the write that meets the lock and
        // not the opening.
        CoreDataStack stack(false, storePath(), CoreDataStack::Opening::now, 0);
        AssistantViewModel assistant(&calendar, stack);
        ChatStoreLock lock(storePath());
        QVERIFY(lock.locked());
        assistant.sendMessage(QStringLiteral("during the lock"));
        QTRY_VERIFY(!console.filter("⚠️ The chat store is busy; message 0 is written again in 1 s")
                         .isEmpty());
        // Reading still works under this lock; the message is on show but not yet in the store.
        QCOMPARE(storedMessageCount(stack), 0);
        lock.release();
        // The first retry comes after a second of real time, so this poll gets 20 seconds instead
        // of the default five.
        QTRY_COMPARE_WITH_TIMEOUT(storedMessageCount(stack), 2, 20000);
        QCOMPARE(stored(stack, assistant.currentSession()),
            (QList<Stored> {{0, "user", "during the lock"}, {1, "assistant", notice}}));
        // That line reports a message given up for good, which must not happen for a lock that
        // passes.
        QVERIFY(console.filter("Failed to save message").isEmpty());
    }

    void overlappingSendsGetDistinctNumbers()
    {
        CoreDataStack stack(false, storePath());
        AssistantViewModel assistant(&calendar, stack);
        // No event loop runs between the three calls, so the second and third begin while the
        // first is still unanswered.
        assistant.sendMessage(QStringLiteral("one"));
        assistant.sendMessage(QStringLiteral("two"));
        assistant.sendMessage(QStringLiteral("three"));
        QTRY_COMPARE(storedMessageCount(stack), 6);
        QTRY_VERIFY(!assistant.isProcessing());
        QList<qint64> indexes;
        QStringList users;
        for (const Stored &message : stored(stack, assistant.currentSession())) {
            indexes << message.index;
            if (message.role == u"user")
                users << message.content;
        }
        // Six messages without a gap or a repeat. How questions and notices interleave is left
        // open; what counts is that the questions keep the order they were sent in.
        QCOMPARE(indexes, (QList<qint64> {0, 1, 2, 3, 4, 5}));
        QCOMPARE(users, (QStringList {"one", "two", "three"}));
        QCOMPARE(assistant.nextIndex(), 6);
        QCOMPARE(assistant.chatHistory().count(ChatBubble {}), 0);
        QCOMPARE(contents(assistant.chatHistory()).count(notice), 3);
    }

    void aReplyStaysWithTheSessionItWasSentIn()
    {
        CoreDataStack stack(false, storePath());
        ManagedObjectContext &context = stack.container().viewContext();
        ChatSession other = ChatSession::create(context);
        ChatMessage::create(context, 0, QStringLiteral("user"), QStringLiteral("elsewhere"), other);
        context.save();
        // Moves the clock ten seconds past the first session and stops it there, so the session
        // made below is clearly the later one.
        Clock::setManual(Clock::now().addingTimeInterval(10));

        AssistantViewModel assistant(&calendar, stack);
        QCOMPARE(assistant.currentSession().id, other.id);
        // A fresh session to send in, then a switch while the reply is on its way.
        ChatSession sending = ChatSession::create(context);
        context.save();
        // The view model started before this session existed, so it has to be switched there by
        // hand.
        assistant.switchToSession(sending);
        assistant.sendMessage(QStringLiteral("mine"));
        assistant.switchToSession(other);
        // The next number belongs to the session on show: "elsewhere" has 0, so 1 follows,
        // whatever the pending send used in its own session.
        QCOMPARE(assistant.nextIndex(), 1);
        // "elsewhere", "mine" and the notice for "mine".
        QTRY_COMPARE(storedMessageCount(stack), 3);
        QTRY_VERIFY(!assistant.isProcessing());

        QCOMPARE(stored(stack, sending),
            (QList<Stored> {{0, "user", "mine"}, {1, "assistant", notice}}));
        QCOMPARE(stored(stack, other), (QList<Stored> {{0, "user", "elsewhere"}}));
        // The other session's rows were not touched by the reply.
        QCOMPARE(contents(assistant.chatHistory()),
            (QStringList {AssistantViewModel::welcomeText(), "elsewhere"}));
        // Sending there continues after its own messages.
        assistant.sendMessage(QStringLiteral("next"));
        // Three from before, then "next" and its notice. Number 1 for "next" shows that the reply
        // sent to the other session used up no number here.
        QTRY_COMPARE(storedMessageCount(stack), 5);
        QCOMPARE(stored(stack, other).at(1), (Stored {1, "user", "next"}));
    }

    void switchingShowsOneWelcome()
    {
        CoreDataStack stack(true);
        ManagedObjectContext &context = stack.container().viewContext();
        AssistantViewModel assistant(&calendar, stack);
        const ChatSession empty = ChatSession::create(context);
        const ChatSession greeted = ChatSession::create(context);
        // This session has the welcome text stored as its message 0, so a switch must not put a
        // second one in front of it.
        ChatMessage::create(context, 0, QStringLiteral("assistant"),
            AssistantViewModel::welcomeText(), greeted);
        ChatMessage::create(context, 1, QStringLiteral("user"), QStringLiteral("hi"), greeted);
        context.save();

        assistant.switchToSession(empty);
        QCOMPARE(contents(assistant.chatHistory()), QStringList {AssistantViewModel::welcomeText()});
        QCOMPARE(assistant.nextIndex(), 0);
        assistant.switchToSession(greeted);
        QCOMPARE(contents(assistant.chatHistory()),
            (QStringList {AssistantViewModel::welcomeText(), "hi"}));
        // Here the welcome does count, because it is a stored message: numbers 0 and 1 are taken.
        QCOMPARE(assistant.nextIndex(), 2);
    }

    void notificationsSwitchAndClear()
    {
        CoreDataStack stack(true);
        ManagedObjectContext &context = stack.container().viewContext();
        AssistantViewModel assistant(&calendar, stack);
        const QUuid first = assistant.currentSession().id;
        const ChatSession target = ChatSession::create(context);
        context.save();

        NotificationCenter &center = NotificationCenter::shared();
        // A payload of another type and a missing payload are both ignored; neither may change the
        // session.
        center.post(ChatNotificationNames::didSelectChatSession(),
            {{ChatNotificationNames::objectKey(), QStringLiteral("not a session")}});
        center.post(ChatNotificationNames::didSelectChatSession());
        // Notifications are handled through the event loop, so it needs time to run before
        // "nothing changed" means anything.
        QTest::qWait(20);
        QCOMPARE(assistant.currentSession().id, first);

        center.post(ChatNotificationNames::didSelectChatSession(),
            {{ChatNotificationNames::objectKey(), QVariant::fromValue(target)}});
        QTRY_COMPARE(assistant.currentSession().id, target.id);

        center.post(ChatNotificationNames::didRequestNewChat());
        QTRY_VERIFY(assistant.currentSession().id != target.id);
        // A request for a new chat also clears the history: the first session and the target are
        // gone, and one new session is left.
        QCOMPARE(ChatStorage(stack).allSessions().size(), 1);
    }

    void clearingLeavesOneEmptySession()
    {
        CoreDataStack stack(false, storePath());
        AssistantViewModel assistant(&calendar, stack);
        assistant.sendMessage(QStringLiteral("forget me"));
        QTRY_COMPARE(storedMessageCount(stack), 2);
        // Both writes are done before the clearing starts, so a late reply cannot add to the count
        // checked right after it.
        QTRY_VERIFY(!assistant.isProcessing());

        assistant.clearHistory();
        // Checked without polling: clearHistory() has finished its work on the store when it
        // returns.
        QCOMPARE(storedMessageCount(stack), 0);
        const QList<ChatSession> sessions = ChatStorage(stack).allSessions();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions.constFirst().id, assistant.currentSession().id);
        QCOMPARE(contents(assistant.chatHistory()), QStringList {AssistantViewModel::welcomeText()});
        // Numbering restarts with the new session, so "fresh" below is stored as message 0.
        QCOMPARE(assistant.nextIndex(), 0);
        assistant.sendMessage(QStringLiteral("fresh"));
        QTRY_COMPARE(storedMessageCount(stack), 2);
        QCOMPARE(stored(stack, assistant.currentSession()).constFirst(), (Stored {0, "user", "fresh"}));
    }

    void aFailedClearChangesNothing()
    {
        CoreDataStack stack(false, storePath());
        AssistantViewModel assistant(&calendar, stack);
        assistant.sendMessage(QStringLiteral("keep"));
        QTRY_COMPARE(storedMessageCount(stack), 2);
        QTRY_VERIFY(!assistant.isProcessing());
        const QUuid session = assistant.currentSession().id;
        const QList<ChatBubble> rows = assistant.chatHistory();

        SideConnection side(storePath());
        // The trigger makes deleting a session row fail. In SQLite, ABORT undoes just the refused
        // statement, so messages deleted earlier in the same transaction come back only if that
        // transaction is rolled back.
        QVERIFY(side.run(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON ChatSession "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        console.clear();
        assistant.clearHistory();
        QCOMPARE(console.size(), 1);
        QVERIFY(console.constFirst().startsWith(
            QStringLiteral("⚠️ ERROR: Failed to clear chat history: ")));
        // One transaction: the messages were not deleted either.
        QCOMPARE(storedMessageCount(stack), 2);
        QCOMPARE(assistant.currentSession().id, session);
        // Whole bubbles are compared, ids included, so clearing the rows and loading them again
        // would not pass.
        QCOMPARE(assistant.chatHistory(), rows);
        QCOMPARE(assistant.nextIndex(), 2);
    }

    void aDroppedWriteIsLoggedWithoutItsText()
    {
        CoreDataStack stack(false, storePath());
        AssistantViewModel assistant(&calendar, stack);
        SideConnection side(storePath());
        // Removes the session row while the view model still holds that session in memory, so its
        // later writes name a session the store no longer has.
        QVERIFY(side.run(QStringLiteral("DELETE FROM ChatSession")));
        console.clear();
        assistant.sendMessage(QStringLiteral("secret words"));
        QTRY_VERIFY(!assistant.isProcessing());
        QCOMPARE(storedMessageCount(stack), 0);
        // One line for the question and one for the notice. A failed write still lets the reply
        // run and the processing end.
        QCOMPARE(console.size(), 2);
        for (const QString &line : std::as_const(console)) {
            QVERIFY2(line.startsWith(QStringLiteral("⚠️ ERROR: Failed to save message: ")),
                qPrintable(line));
            QVERIFY(!line.contains(QStringLiteral("secret")));
        }
        // The numbers were used all the same.
        QCOMPARE(assistant.nextIndex(), 2);
    }

    void stripInternalTags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A line that starts with a label goes as a whole, including the words after the label.
        QTest::newRow("think line") << "**THINK** about it\nThe answer." << "The answer.";
        // The label is found in any case and after leading blanks. Dropping its line leaves an
        // empty line and "ab  ", and the final trimming leaves "ab".
        QTest::newRow("lower-case act after blanks")
            << "  **act**: word\n\nab  " << "ab";
        QTest::newRow("reflect stays") << "**REFLECT** done" << "**REFLECT** done";
        // The closing asterisks must follow the word directly, so ACTION does not count as ACT.
        QTest::newRow("longer words stay")
            << "**THINKING** a\n**ACTION** b" << "**THINKING** a\n**ACTION** b";
        QTest::newRow("label in a line stays") << "I **THINK** so" << "I **THINK** so";
        QTest::newRow("only labels") << "**THINK**\n**ACT**" << "";
        // Carriage return and line feed count as two separate breaks. The lines are "a", empty,
        // the label, empty and "b"; without the label, four lines are joined by three line feeds.
        QTest::newRow("carriage return and line feed")
            << "a\r\n**ACT** x\r\nb" << "a\n\n\nb";
        QTest::newRow("tab before a label") << "\t**Think** x\n  kept  \n" << "kept";
        // The Unicode line and paragraph separators split lines too, and the joined result uses
        // plain line feeds.
        QTest::newRow("paragraph separator")
            << QStringLiteral("one\u2029**THINK** x\u2028two") << "one\ntwo";
    }

    void stripInternalTags()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(AssistantViewModel::stripInternalTags(text), expected);
    }

    void toolRunsBecomeRows_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("summary");
        QTest::addColumn<QString>("row");
        QTest::newRow("pending") << int(ToolStatus::pending) << std::optional<QString>()
                                 << "⏳ Action pending...";
        QTest::newRow("success without summary")
            << int(ToolStatus::success) << std::optional<QString>()
            << "Action completed successfully.";
        // On success a summary that is present is used even when empty, so this row has no text;
        // the default sentence is for an absent one.
        QTest::newRow("success with an empty summary")
            << int(ToolStatus::success) << std::optional<QString>(QString()) << "";
        QTest::newRow("success with a summary")
            << int(ToolStatus::success) << std::optional<QString>("Created") << "Created";
        // A failure differs here: an empty summary falls back to the general text, so the row is
        // never just the cross.
        QTest::newRow("failure with an empty summary")
            << int(ToolStatus::failure) << std::optional<QString>(QString())
            << "❌ Action failed.";
        QTest::newRow("failure with a summary")
            << int(ToolStatus::failure) << std::optional<QString>("No calendar")
            << "❌ No calendar";
    }

    void toolRunsBecomeRows()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QString>, summary);
        QFETCH(QString, row);
        CoreDataStack stack(true);
        AssistantViewModel assistant(&calendar, stack);
        ToolExecution run(QStringLiteral("create_calendar_event"));
        // The agent's callbacks are called directly, because its replies do not run tools by
        // themselves.
        assistant.agent().onToolStart(run);
        QTRY_COMPARE(assistant.toolExecutions().size(), 1);
        QCOMPARE(assistant.processingPhase(), AssistantViewModel::ProcessingPhase::usingTools);

        run.status = ToolStatus(status);
        run.summary = summary;
        // The same run comes back with its result: its record is updated in place, and the row for
        // it appears below the welcome.
        assistant.agent().onToolFinish(run);
        QTRY_COMPARE(assistant.chatHistory().size(), 2);
        QCOMPARE(assistant.chatHistory().constLast().content, row);
        QCOMPARE(assistant.toolExecutions(), QList<ToolExecution> {run});
        // A finished tool leads back to thinking, not to idle, since a reply could still follow.
        QCOMPARE(assistant.processingPhase(), AssistantViewModel::ProcessingPhase::thinking);
        QTRY_COMPARE(storedMessageCount(stack), 1);
        QCOMPARE(stored(stack, assistant.currentSession()),
            (QList<Stored> {{0, "assistant", row}}));

        // A finish for a run that never started adds its row but no record.
        assistant.agent().onToolFinish(ToolExecution(QStringLiteral("other")));
        QTRY_COMPARE(assistant.chatHistory().size(), 3);
        QCOMPARE(assistant.toolExecutions().size(), 1);
        QTRY_COMPARE(storedMessageCount(stack), 2);
        // Both finishes stored a row and used a number, with or without a record of the run.
        QCOMPARE(assistant.nextIndex(), 2);
    }
};

TOVRELA_TEST_MAIN(tst_AssistantViewModel)
#include "tst_AssistantViewModel.moc"
