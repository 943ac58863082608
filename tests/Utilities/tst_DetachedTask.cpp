/*
 * Runs coroutines through DetachedTask::start and observes what becomes of their failures: a
 * warning in the given log category and a call to the optional report callback. A message handler
 * installed for the whole run collects those warnings in a shared list, which init() empties
 * before each test. A Gate holds a coroutine at its first wait until open() emits the signal, so a
 * test can look at the state before and after. Each test must let its tasks finish, because
 * cleanup() requires the running count to be back at 0.
 */
#include "Utilities/DetachedTask.h"
#include "tests/support/TestEnvironment.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcDetachedTest, "com.Halvern.Tovrela.Test.Detached")

namespace {

struct Logged
{
    QString category;
    QString text;
};

QList<Logged> logged;
QtMessageHandler previousHandler = nullptr;

// Keeps warnings of the test's own category and forwards everything else, so that unrelated
// messages still reach the earlier handler.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && context.category
        && QByteArray(context.category) == lcDetachedTest().categoryName()) {
        logged.append({QString::fromUtf8(context.category), text});
        return;
    }
    previousHandler(type, context, text);
}

class NotAnException
{
};

} // namespace

// Lets a test decide when a started coroutine goes on after its first wait.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

class tst_DetachedTask : public QObject
{
    Q_OBJECT

    static QCoro::Task<void> failAfter(Gate *gate, QString message)
    {
        // Without a gate the throw happens before any suspension, that is, while the task is still
        // being created. The message is taken by value because the coroutine frame must own it
        // beyond the wait.
        if (gate)
            co_await qCoro(gate, &Gate::opened);
        throw std::runtime_error(message.toStdString());
    }

    static QCoro::Task<int> answerAfter(Gate *gate)
    {
        co_await qCoro(gate, &Gate::opened);
        co_return 42;
    }

    static QCoro::Task<void> throwSomethingElse()
    {
        throw NotAnException();
        // Not reached, but the keyword makes this function a coroutine. Without it the exception
        // would escape from the call itself instead of being held in the task.
        co_return;
    }

    static void open(Gate &gate)
    {
        Q_EMIT gate.opened();
        // The coroutine resumes inside the emission; let queued work after it run too.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase() { previousHandler = qInstallMessageHandler(capture); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init() { logged.clear(); }
    void cleanup() { QCOMPARE(DetachedTask::runningCount(), 0); }

    void aThrowIsLoggedAndReported_data()
    {
        QTest::addColumn<bool>("waitsFirst");
        QTest::newRow("before its first wait") << false;
        QTest::newRow("after a wait") << true;
    }

    void aThrowIsLoggedAndReported()
    {
        QFETCH(bool, waitsFirst);
        Gate gate;
        QObject owner;
        QStringList reports;
        // The log line joins the description and the error text, while the callback receives the
        // error text alone. In the row without a wait both have happened by the time start()
        // returns.
        DetachedTask::start(failAfter(waitsFirst ? &gate : nullptr, u"disk full"_qs),
            lcDetachedTest, u"Saving the plan"_qs, &owner,
            [&reports](const QString &description) { reports.append(description); });
        if (waitsFirst) {
            QCOMPARE(DetachedTask::runningCount(), 1);
            QVERIFY(reports.isEmpty());
            open(gate);
        }
        QCOMPARE(reports, QStringList {u"disk full"_qs});
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0].text, u"Saving the plan failed: disk full"_qs);
    }

    void anOwnerThatWentGetsNoReport()
    {
        Gate gate;
        auto owner = std::make_unique<QObject>();
        bool reported = false;
        DetachedTask::start(failAfter(&gate, u"gone"_qs), lcDetachedTest, u"Loading"_qs,
            owner.get(), [&reported](const QString &) { reported = true; });
        // The owner goes while the task is suspended, so the failure that follows finds nobody to
        // report to.
        owner.reset();
        open(gate);
        QVERIFY(!reported);
        // Still logged: a failure is never dropped.
        QCOMPARE(logged.size(), 1);
    }

    void theLogLineCannotBeForged()
    {
        DetachedTask::start(
            failAfter(nullptr, u"bad\nFAKE: all is well"_qs), lcDetachedTest, u"Syncing"_qs);
        QCOMPARE(logged.size(), 1);
        QVERIFY(!logged[0].text.contains(u'\n'));
        QVERIFY(logged[0].text.contains(u"\\u000a"));
    }

    void errorsOfEveryKindAreReported()
    {
        QStringList reports;
        // With a null owner the callback still runs; only an owner that existed and was destroyed
        // silences it.
        DetachedTask::start(throwSomethingElse(), lcDetachedTest, u"Undo"_qs, nullptr,
            [&reports](const QString &description) { reports.append(description); });
        QCOMPARE(reports, QStringList {u"unknown error"_qs});
        // A report that throws itself is caught too; nothing reaches the event loop.
        DetachedTask::start(failAfter(nullptr, u"first"_qs), lcDetachedTest, u"Undo"_qs, nullptr,
            [](const QString &) { throw std::logic_error("second"); });
        // One line comes from the first task and two from the second: its own failure, then the
        // failure of its report.
        QCOMPARE(logged.size(), 3);
        QCOMPARE(logged[2].text, u"Reporting the failure of Undo failed"_qs);
    }

    void aTaskThatSucceedsReportsNothing()
    {
        Gate gate;
        bool reported = false;
        DetachedTask::start(answerAfter(&gate), lcDetachedTest, u"Counting"_qs, nullptr,
            [&reported](const QString &) { reported = true; });
        // Suspended at the gate, the task counts as running; it leaves the count once it has
        // returned its value.
        QCOMPARE(DetachedTask::runningCount(), 1);
        open(gate);
        QCOMPARE(DetachedTask::runningCount(), 0);
        QVERIFY(!reported);
        QVERIFY(logged.isEmpty());
    }
};

TOVRELA_TEST_MAIN(tst_DetachedTask)
#include "tst_DetachedTask.moc"
