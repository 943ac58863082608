/*
 * Checks the undo entries that calendar changes leave on the process-wide undo stack: how they are
 * named, what undo and redo then do to the event, and when no entry may appear. Most tests change
 * an event through a fake calendar, where a write that succeeds leaves its entry behind, then step
 * through undo() and redo() and compare the fake's events and call log with the stack. The naming
 * test and the one that deletes the calendar register entries directly instead. The stack is
 * emptied before each test, and the clock is fixed before the first, so neither leftovers nor the
 * time of day affect a result.
 */
#include "Features/Calendar/Rooms/EventUndoActions.h"
#include "Services/AppUndoManager.h"
#include "Utilities/Clock.h"
#include "tests/fakes/FakeCalendarViewModel.h"
#include "tests/support/TestEnvironment.h"

namespace {

// In seconds, the unit addingTimeInterval() and timeIntervalSince() work in.
constexpr double hour = 3600;

AppUndoManager &history()
{
    return AppUndoManager::shared();
}

// Undo is a coroutine; waiting for it here means the checks after the call see its finished
// effect.
void undo()
{
    QCoro::waitFor(history().undo());
}

void redo()
{
    QCoro::waitFor(history().redo());
}

// Start is given in hours from the manual clock, so equal arguments give equal times. The calendar
// and Google ids are filled in so that a restored event can be told from a new local copy.
CalendarEvent makeEvent(const QString &title, double startHours, double lengthHours = 1)
{
    CalendarEvent event;
    event.title = title;
    event.calendarId = QStringLiteral("primary-calendar");
    event.googleEventId = QStringLiteral("g-123");
    event.location = QStringLiteral("Room 4");
    event.startTime = Clock::now().addingTimeInterval(startHours * hour);
    event.endTime = event.startTime.addingTimeInterval(lengthHours * hour);
    return event;
}

} // namespace

class tst_EventUndoActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fixed time is 09:00 UTC, a whole hour; the rounding expected in the move test depends on
    // that.
    void initTestCase() { Clock::setManual(Date::fromTimeIntervalSince1970(1767258000.0)); }
    void init() { history().resetForTesting(); }

    // The kind column picks the registration call in the switch of the test below: 0 creation, 1
    // update, 2 deletion, 3 move.
    void namesAreTheTextAndTheTitle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("creation") << 0 << "Standup"
                                  << "Create Event: Standup";
        // An empty title gets no substitute text, so the name ends in the colon and a space.
        QTest::newRow("creation, no title") << 0 << ""
                                            << "Create Event: ";
        QTest::newRow("update names the new version") << 1 << "Retro"
                                                      << "Update Event: Retro";
        QTest::newRow("deletion") << 2 << "Lunch"
                                  << "Delete Event: Lunch";
        QTest::newRow("move") << 3 << "Gym"
                              << "Move Event: Gym";
    }

    void namesAreTheTextAndTheTitle()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, name);
        FakeCalendarViewModel calendar;
        CalendarEvent registered = makeEvent(title, 1);
        switch (kind) {
        case 0: EventUndoActions::registerEventCreation(registered, &calendar); break;
        case 1:
            // The two versions have different titles, so the name shows which of them was used.
            EventUndoActions::registerEventUpdate(makeEvent("Old title", 1), registered, &calendar);
            break;
        case 2: EventUndoActions::registerEventDeletion(registered, &calendar); break;
        case 3:
            // Old and new times are the same here, as only the name is checked.
            EventUndoActions::registerEventMove(registered, registered.startTime,
                registered.endTime, registered.startTime, registered.endTime, &calendar);
            break;
        }
        QCOMPARE(history().undoMessage(), name);
    }

    void creationUndoDeletesAndRedoCreatesAgain()
    {
        FakeCalendarViewModel calendar;
        QVERIFY(QCoro::waitFor(calendar.createEvent(makeEvent("Standup", 1))));
        QCOMPARE(history().undoStackNames(), QStringList {"Create Event: Standup"});
        undo();
        QVERIFY(calendar.events.isEmpty());
        QCOMPARE(history().redoStackNames(), QStringList {"Create Event: Standup"});
        // The undo deletes through the calendar, yet that deletion must not leave an entry of its
        // own, or undo and redo would pile up new steps.
        QVERIFY(!history().canUndo());
        redo();
        QCOMPARE(calendar.events.size(), 1);
        QCOMPARE(
            calendar.calls, (QStringList {"create Standup", "delete Standup", "create Standup"}));
        QCOMPARE(history().undoStackNames(), QStringList {"Create Event: Standup"});
    }

    // Deletions are registered only once they happened, and undoing one brings the event back
    // where it lived: its calendar, its back end's id and its metadata, not a new local copy.
    void deletionUndoRestoresTheEventWhereItLived()
    {
        FakeCalendarViewModel calendar;
        CalendarEvent lunch = makeEvent("Lunch", 3);
        lunch.metadata = QHash<QString, QString> {{"isTaskBlock", "true"}};
        // Put straight into the list rather than created, so the stack is still empty when the
        // failed deletion is checked.
        calendar.events << lunch;
        calendar.failWrites = true;
        QVERIFY(!QCoro::waitFor(calendar.deleteEvent(lunch)));
        QVERIFY(!history().canUndo());

        calendar.failWrites = false;
        QVERIFY(QCoro::waitFor(calendar.deleteEvent(lunch)));
        QCOMPARE(history().undoMessage(), QString("Delete Event: Lunch"));
        undo();
        QCOMPARE(calendar.events, QList<CalendarEvent> {lunch});
        // The call log tells a restore from a create, which the event list alone might not.
        QCOMPARE(calendar.calls.last(), QString("restore Lunch"));
        QVERIFY(!history().canUndo());
        redo();
        QVERIFY(calendar.events.isEmpty());
        QCOMPARE(history().undoMessage(), QString("Delete Event: Lunch"));
    }

    void moveUndoRestoresTheCapturedTimes()
    {
        FakeCalendarViewModel calendar;
        const CalendarEvent gym = makeEvent("Gym", 2, 1.5);
        calendar.events << gym;
        // The event starts at 11:00, so 130 minutes later is 13:10; the move lands on 13:00, two
        // hours on, and the length stays 1.5 hours.
        QVERIFY(
            QCoro::waitFor(calendar.moveEvent(gym, gym.startTime.addingTimeInterval(130 * 60))));
        const CalendarEvent moved = calendar.events.first();
        QCOMPARE(moved.startTime, gym.startTime.addingTimeInterval(2 * hour));
        QCOMPARE(moved.endTime.timeIntervalSince(moved.startTime), 1.5 * hour);
        QCOMPARE(history().undoStackNames(), QStringList {"Move Event: Gym"});

        // An edit made since then is not what the move undo restores: it restores the
        // event as it was registered, with the old times.
        calendar.events.first().location = QStringLiteral("Elsewhere");
        undo();
        // The whole event is compared, so the location must be "Room 4" again and not "Elsewhere".
        // Redo likewise writes the registered event, this time with the moved times.
        CalendarEvent expected = gym;
        QCOMPARE(calendar.events.first(), expected);
        redo();
        expected.startTime = moved.startTime;
        expected.endTime = moved.endTime;
        QCOMPARE(calendar.events.first(), expected);
        // A second round shows that the entry can be replayed and stays a single one on the stack.
        undo();
        redo();
        QCOMPARE(calendar.events.first(), expected);
        QCOMPARE(history().undoStackNames(), QStringList {"Move Event: Gym"});
    }

    void failedMovesAreNotUndoable()
    {
        FakeCalendarViewModel calendar;
        const CalendarEvent gym = makeEvent("Gym", 2);
        calendar.events << gym;
        calendar.failWrites = true;
        QVERIFY(!QCoro::waitFor(calendar.moveEvent(gym, gym.startTime.addingTimeInterval(hour))));
        QVERIFY(!QCoro::waitFor(calendar.resizeEvent(gym, gym.startTime, gym.endTime)));
        QVERIFY(!history().canUndo());
    }

    // Each edit keeps its own entry: from "Review 4", three undos give 3, 2 and 1, and then the
    // stack is empty because the first version was added without registering. Redo walks the same
    // steps forwards.
    void repeatedUndoWalksBackThroughEventEdits()
    {
        FakeCalendarViewModel calendar;
        CalendarEvent review = makeEvent("Review 1", 5);
        calendar.events << review;
        for (const QString title : {"Review 2", "Review 3", "Review 4"}) {
            review.title = title;
            QVERIFY(QCoro::waitFor(calendar.updateEvent(review, true)));
        }
        for (const QString title : {"Review 3", "Review 2", "Review 1"}) {
            undo();
            QCOMPARE(calendar.events.first().title, title);
        }
        QVERIFY(!history().canUndo());
        for (const QString title : {"Review 2", "Review 3", "Review 4"}) {
            redo();
            QCOMPARE(calendar.events.first().title, title);
        }
        QVERIFY(!history().canRedo());
    }

    void callbacksOfAGoneViewModelDoNothing()
    {
        auto *calendar = new FakeCalendarViewModel;
        EventUndoActions::registerEventDeletion(makeEvent("Gone", 1), calendar);
        // The entry outlives the calendar it was registered with, so its callbacks must notice
        // that the object is gone before using it. The entry still passes between the undo and
        // redo stacks as usual.
        delete calendar;
        undo();
        QCOMPARE(history().redoStackNames(), QStringList {"Delete Event: Gone"});
        redo();
        QCOMPARE(history().undoStackNames(), QStringList {"Delete Event: Gone"});
    }
};

TOVRELA_TEST_MAIN(tst_EventUndoActions)
#include "tst_EventUndoActions.moc"
