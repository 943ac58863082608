/*
 * Drives the shared undo manager through registering, undoing and redoing, and reads back its
 * stacks, messages and signals. The callbacks are coroutines that mostly log into calls, so a test
 * can tell an action that was run from one that was only moved between the stacks. Variants of
 * them register further actions, wait on a Gate so that undos overlap, throw, or refuse. The
 * manager is one object for the whole process, so init() has to empty it and the log before each
 * test.
 */
#include "Services/AppUndoManager.h"
#include "tests/support/TestEnvironment.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>

#include <stdexcept>

namespace {

// Something a callback can wait on, standing in for a slow calendar or network call.
class Gate : public QObject
{
    Q_OBJECT

public:
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

} // namespace

class tst_AppUndoManager : public QObject
{
    Q_OBJECT

private:
    AppUndoManager &manager = AppUndoManager::shared();
    // What the callbacks did, in order. They write to it through the captured this, and the test
    // object outlives each of their runs.
    QStringList calls;

    // An action whose callbacks note that they ran.
    UndoableAction action(const QString &name)
    {
        return UndoableAction(
            name,
            [this, name]() -> QCoro::Task<void> {
                // co_return makes the lambda a coroutine although it waits for nothing. A QCoro
                // task starts running when it is called, so the log entry is there by the time the
                // call returns.
                calls << "undo " + name;
                co_return;
            },
            [this, name]() -> QCoro::Task<void> {
                calls << "redo " + name;
                co_return;
            });
    }

    // An action whose callbacks, like a view model's operations, register a new action of
    // their own while they run.
    UndoableAction registeringAction(const QString &name)
    {
        return UndoableAction(
            name,
            [this, name]() -> QCoro::Task<void> {
                calls << "undo " + name;
                // Runs while the manager is still busy with this very undo, which is the moment
                // when a registration must be ignored.
                manager.registerAction(action("reversal of " + name));
                co_return;
            },
            [this, name]() -> QCoro::Task<void> {
                calls << "redo " + name;
                manager.registerAction(action("again " + name));
                co_return;
            });
    }

    // An action whose undo waits for the gate.
    UndoableAction gatedAction(const QString &name, Gate *gate)
    {
        // After the wait, name is read through the lambda object, not from the coroutine's own
        // frame, so the manager has to keep the action alive until its callback has ended. The
        // redo callback is empty, as no test redoes these actions.
        return UndoableAction(name,
            [this, name, gate]() -> QCoro::Task<void> {
                calls << "undo starts " + name;
                co_await qCoro(gate, &Gate::opened);
                calls << "undo ends " + name;
            },
            {});
    }

private Q_SLOTS:
    void init()
    {
        manager.resetForTesting();
        calls.clear();
    }

    void startsEmpty()
    {
        QCOMPARE(manager.canUndo(), false);
        QCOMPARE(manager.canRedo(), false);
        QCOMPARE(manager.undoMessage(), std::nullopt);
        QCOMPARE(manager.redoMessage(), std::nullopt);
        // Read as a property, a missing message is an empty string, where the getter gives
        // nullopt.
        QCOMPARE(manager.property("undoMessage").toString(), QString());
        QCOMPARE(&AppUndoManager::shared(), &manager);
    }

    void registrationPublishesTheNewAction()
    {
        QSignalSpy canUndoSpy(&manager, &AppUndoManager::canUndoChanged);
        QSignalSpy messageSpy(&manager, &AppUndoManager::undoMessageChanged);
        manager.registerAction(action("Create Task: Buy milk"));
        QCOMPARE(manager.canUndo(), true);
        QCOMPARE(manager.undoMessage(), QString("Create Task: Buy milk"));
        QCOMPARE(manager.property("undoMessage").toString(), QString("Create Task: Buy milk"));
        QCOMPARE(manager.canRedo(), false);
        QCOMPARE(manager.redoMessage(), std::nullopt);
        // One registration sends each signal exactly once.
        QCOMPARE(canUndoSpy.count(), 1);
        QCOMPARE(messageSpy.count(), 1);
    }

    void holdsAtMostFiftyActions()
    {
        for (int i = 1; i <= 51; ++i)
            manager.registerAction(action(QString::number(i)));
        const QStringList names = manager.undoStackNames();
        QCOMPARE(names.size(), AppUndoManager::maxStackSize);
        // Names run from oldest to newest. With 51 registered, "1" has fallen out at the bottom
        // and "2" is now the oldest.
        QCOMPARE(names.first(), QString("2"));
        QCOMPARE(manager.undoMessage(), QString("51"));
    }

    void undoAndRedoOnEmptyStacksDoNothing()
    {
        QSignalSpy canUndoSpy(&manager, &AppUndoManager::canUndoChanged);
        QSignalSpy canRedoSpy(&manager, &AppUndoManager::canRedoChanged);
        QCoro::waitFor(manager.undo());
        QCoro::waitFor(manager.redo());
        // Nothing changed, so nothing may be announced either.
        QCOMPARE(canUndoSpy.count(), 0);
        QCOMPARE(canRedoSpy.count(), 0);
        QVERIFY(calls.isEmpty());
    }

    void undoWalksBackAndRedoReapplies()
    {
        manager.registerAction(action("A"));
        manager.registerAction(action("B"));
        QCoro::waitFor(manager.undo());
        QCoro::waitFor(manager.undo());
        QCOMPARE(calls, (QStringList {"undo B", "undo A"}));
        // Actions are listed in the order they were undone, so "A" is on top and is the first to
        // be redone.
        QCOMPARE(manager.redoStackNames(), (QStringList {"B", "A"}));
        QCOMPARE(manager.redoMessage(), QString("A"));
        QCOMPARE(manager.canUndo(), false);

        QCoro::waitFor(manager.redo());
        QCOMPARE(calls.last(), QString("redo A"));
        QCOMPARE(manager.undoMessage(), QString("A"));
        QCOMPARE(manager.redoMessage(), QString("B"));
    }

    // An action undone elsewhere (a toast) moves to the redo side without its callback running,
    // also from below the top; an id that is not waiting there changes nothing.
    void anActionUndoneElsewhereMovesToRedo()
    {
        UndoableAction first = action("A");
        // Read before the move, which hands the action and its contents to the manager.
        const QUuid firstId = first.id;
        manager.registerAction(std::move(first));
        manager.registerAction(action("B"));
        QSignalSpy redoSpy(&manager, &AppUndoManager::redoMessageChanged);

        manager.markUndone(QUuid::createUuid());
        QCOMPARE(redoSpy.count(), 0);

        manager.markUndone(firstId);
        QVERIFY(calls.isEmpty());
        QCOMPARE(manager.undoStackNames(), QStringList {"B"});
        QCOMPARE(manager.redoStackNames(), QStringList {"A"});
        QCOMPARE(manager.redoMessage(), QString("A"));
        // The id is now on the redo side, so a second call finds nothing waiting and must not add
        // "A" twice.
        manager.markUndone(firstId);
        QCOMPARE(manager.redoStackNames(), QStringList {"A"});

        // Although its undo callback was skipped, the action is redone like any other.
        QCoro::waitFor(manager.redo());
        QCOMPARE(calls, QStringList {"redo A"});
    }

    void newChangeEmptiesRedo()
    {
        manager.registerAction(action("A"));
        QCoro::waitFor(manager.undo());
        manager.registerAction(action("C"));
        QCOMPARE(manager.canRedo(), false);
        QCOMPARE(manager.redoStackNames(), QStringList());
        // "A" is gone from both sides: it was undone, and the new change cut off the way back to
        // it.
        QCOMPARE(manager.undoStackNames(), QStringList {"C"});
    }

    // The callbacks call operations that register in ordinary use; none of those registrations
    // may reach the history, or Undo would toggle the last change and Redo would be lost.
    void registrationsFromCallbacksAreDropped()
    {
        manager.registerAction(registeringAction("A"));
        manager.registerAction(registeringAction("B"));
        manager.registerAction(registeringAction("C"));

        QCoro::waitFor(manager.undo());
        // Neither "reversal of C" nor a second "C" shows up, and the redo side survives, since a
        // dropped registration does not empty it as an ordinary one would.
        QCOMPARE(manager.undoStackNames(), (QStringList {"A", "B"}));
        QCOMPARE(manager.redoStackNames(), QStringList {"C"});

        QCoro::waitFor(manager.undo());
        QCoro::waitFor(manager.undo());
        QCOMPARE(calls, (QStringList {"undo C", "undo B", "undo A"}));
        QCOMPARE(manager.undoStackNames(), QStringList());
        QCOMPARE(manager.redoStackNames(), (QStringList {"C", "B", "A"}));

        QCoro::waitFor(manager.redo());
        QCoro::waitFor(manager.redo());
        // Skips the three undo entries logged before. Redo starts with the action undone last, so
        // "A" comes before "B".
        QCOMPARE(calls.mid(3), (QStringList {"redo A", "redo B"}));
        QCOMPARE(manager.undoStackNames(), (QStringList {"A", "B"}));
        QCOMPARE(manager.redoStackNames(), QStringList {"C"});

        // Once nothing runs, registrations count again.
        manager.registerAction(action("D"));
        QCOMPARE(manager.undoStackNames(), (QStringList {"A", "B", "D"}));
        QCOMPARE(manager.canRedo(), false);
    }

    void overlappingUndosEachTakeTheirOwnAction()
    {
        Gate gateA;
        Gate gateB;
        manager.registerAction(gatedAction("A", &gateA));
        manager.registerAction(gatedAction("B", &gateB));

        // Both tasks are kept so that they can be awaited later, in the other order. undo() takes
        // its action off the stack before it waits, so the second call gets "A" instead of
        // starting "B" again.
        QCoro::Task<void> first = manager.undo();
        QCoro::Task<void> second = manager.undo();
        QCOMPARE(calls, (QStringList {"undo starts B", "undo starts A"}));
        // While callbacks wait, the published state still describes the history before them.
        QCOMPARE(manager.canUndo(), true);
        // The published values lag on purpose: the undo stack itself is already empty, as the
        // check after the next registration shows.
        QCOMPARE(manager.undoMessage(), QString("B"));
        QCOMPARE(manager.canRedo(), false);

        // Dropped although it does not come from a callback: what counts is that some callback is
        // still running.
        manager.registerAction(action("during the wait"));
        QCOMPARE(manager.undoStackNames(), QStringList());
        QCOMPARE(manager.redoStackNames(), QStringList());

        // A signal is not remembered, so the undo must already be waiting when the gate opens; the
        // log above has shown that it is.
        gateA.open();
        QCoro::waitFor(second);
        QCOMPARE(manager.redoStackNames(), QStringList {"A"});
        // One of two undos has ended and registrations are still ignored, so the manager has to
        // keep count of the running callbacks; a simple flag would have been cleared by the first
        // to finish.
        manager.registerAction(action("while B still waits"));
        QCOMPARE(manager.undoStackNames(), QStringList());

        gateB.open();
        QCoro::waitFor(first);
        // The order follows the finish, not the start: "A" ended first, so "B" lies on top and is
        // redone next.
        QCOMPARE(manager.redoStackNames(), (QStringList {"A", "B"}));
        QCOMPARE(manager.redoMessage(), QString("B"));
        QCOMPARE(manager.canUndo(), false);

        manager.registerAction(action("after"));
        QCOMPARE(manager.undoStackNames(), QStringList {"after"});
    }

    void actionMovesWhateverItsCallbackDoes_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("callback without target") << false;
        QTest::newRow("callback that throws") << true;
    }

    void actionMovesWhateverItsCallbackDoes()
    {
        QFETCH(bool, throws);
        // Without a target in the first row: the manager must not call it, yet still move the
        // action.
        UndoableAction::Callback callback;
        if (throws) {
            callback = []() -> QCoro::Task<void> {
                throw std::runtime_error("store gone");
                // Not reached, but without it the lambda would be no coroutine, and the exception
                // would leave the call itself instead of the awaited task.
                co_return;
            };
        }
        // Covers one message and fails the test if that message does not come, so it is set once
        // for the undo and again for the redo.
        if (throws)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed"));
        manager.registerAction(UndoableAction("Delete Note: x", callback, callback));
        QCoro::waitFor(manager.undo());
        QCOMPARE(manager.redoStackNames(), QStringList {"Delete Note: x"});
        QCOMPARE(manager.canUndo(), false);
        if (throws)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed"));
        QCoro::waitFor(manager.redo());
        QCOMPARE(manager.undoStackNames(), QStringList {"Delete Note: x"});

        // Nothing is left counted as running.
        manager.registerAction(action("next"));
        QCOMPARE(manager.undoStackNames(), (QStringList {"Delete Note: x", "next"}));
    }

    // A callback that says its change could not be made leaves the action where it was.
    void anActionThatCouldNotBeDoneStays()
    {
        bool refuse = true;
        const UndoableAction::Callback callback = [&refuse]() -> QCoro::Task<void> {
            // NotDone is the one exception that keeps an action in place; the runtime_error in the
            // test above lets it move on.
            if (refuse)
                throw UndoableAction::NotDone("the calendar is read-only");
            co_return;
        };
        manager.registerAction(UndoableAction("Delete Event: x", callback, callback));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be done"));
        QCoro::waitFor(manager.undo());
        QCOMPARE(manager.undoStackNames(), QStringList {"Delete Event: x"});
        QVERIFY(manager.redoStackNames().isEmpty());
        refuse = false;
        // The action was kept whole, so the same undo works once the obstacle is gone.
        QCoro::waitFor(manager.undo());
        QCOMPARE(manager.redoStackNames(), QStringList {"Delete Event: x"});
    }

    void startUndoRunsWithoutAwaiting()
    {
        manager.registerAction(action("A"));
        manager.startUndo();
        // The callback waits for nothing, so it has finished when startUndo() returns, without an
        // event loop having run.
        QCOMPARE(calls, QStringList {"undo A"});
        QCOMPARE(manager.canRedo(), true);
        manager.startRedo();
        QCOMPARE(manager.undoMessage(), QString("A"));
    }

    void actionGetsFreshIdAndTime()
    {
        const UndoableAction first("x", {}, {});
        const UndoableAction second("x", {}, {});
        QVERIFY(!first.id.isNull());
        // Equal names do not make equal actions; markUndone() finds an action by this id.
        QVERIFY(first.id != second.id);
        QVERIFY(first.timestamp.timeIntervalSinceReferenceDate() > 0);
    }
};

TOVRELA_TEST_MAIN(tst_AppUndoManager)
#include "tst_AppUndoManager.moc"
