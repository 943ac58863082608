/*
 * Drives view models through create, update, move, resize, delete and sync calls and checks the
 * outcome in the view model's lists, in the files behind them and on the shared undo stack. Events
 * read from the offline store appear in events(); those made with createEvent carry the calendar
 * id "local", appear in localEvents() and are kept in a file of their own. A restart is imitated
 * by StoreFile::forgetAll and a new view model on the same fixture. Loads finish later than the
 * call that starts them, so results are waited for with awaitTask or QTRY_COMPARE.
 */
#include "Features/Calendar/Model/CalendarEventListModel.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Rooms/CalendarVisibilityStore.h"
#include "Features/Calendar/Rooms/TaskBlockScheduler.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"
#include "Services/AppUndoManager.h"
#include "Services/CalendarMigrationService.h"
#include "Services/CalendarService.h"
#include "Services/CalendarUndoManager.h"
#include "Services/GoogleAuthManager.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "Services/LocalStorage.h"
#include "Services/PendingLocalEventStore.h"
#include "Services/Persistence/StorageStatus.h"
#include "Services/Persistence/StoreFile.h"
#include "Services/TaskSchedulingService.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/GoogleConfig.h"
#include "Utilities/Secrets.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/OfflineCalendarFixture.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// The calendar view model while no Google user is signed in: the offline store as its source,
// local events, undo through the offline store, date ranges in pinned calendars, the refresh on
// the manual clock, and two instances meeting through one store.

namespace {

// A fixed zone with summer time, so that expected texts and week lengths do not depend on where
// the tests run.
const QTimeZone berlin("Europe/Berlin");

// The numbers are wall-clock time in the zone: at(2026, 3, 25, 10) is 10:00 in Berlin, whatever
// the offset is on that day.
Date at(int year, int month, int day, int hour = 0, int minute = 0,
    const QTimeZone &zone = berlin)
{
    return TestDates::inZone(zone, year, month, day, hour, minute);
}

// The inverse of at, giving text such as "2026-03-25 14:15". The date and the space take eleven
// characters, so mid(11) leaves "14:15".
QString local(Date date, const QTimeZone &zone = berlin)
{
    return TestDates::shown(date, zone);
}

// The end is reckoned in elapsed seconds and may fall on the next day: 23:00 with 120 minutes ends
// at 01:00. The calendar id is left for the service or view model to settle.
CalendarEvent makeEvent(const QString &title, Date start, double minutes = 60)
{
    CalendarEvent event;
    event.title = title;
    event.startTime = start;
    event.endTime = start.addingTimeInterval(minutes * 60);
    return event;
}

using RecordBuilders::titles;

// The parts one window's view model stands on, in Berlin with Monday first unless a test pins
// another calendar.
struct Fixture : OfflineCalendarFixture
{
    // Hides the base method of the same name to add the defaults. The call inside must stay
    // qualified, or it would call itself without end. With shown false no view has asked for
    // events yet, so none are read until startLoadEvents.
    std::unique_ptr<CalendarViewModel> makeViewModel(
        UserCalendar calendar = {Qt::Monday, berlin}, bool shown = true)
    {
        return OfflineCalendarFixture::makeViewModel(calendar, shown);
    }
};

} // namespace

class tst_CalendarViewModel : public QObject
{
    Q_OBJECT

    QStringList m_lines;

private Q_SLOTS:
    // The undo manager, clock, locale, console sink, storage status and settings belong to the
    // process, not to a case. They are put back here, before a case builds its Fixture, so that no
    // case depends on the one before it.
    void init()
    {
        QSettings().remove(CalendarVisibilityStore::storageKey());
        // A Wednesday in the Monday-first week of 23 to 29 March. Cases that never call
        // setCurrentDate date their events in that week so that a new view model shows them.
        Clock::setManual(at(2026, 3, 25, 10, 0));
        // Several cases compare the whole list of undo names, so steps left by an earlier case
        // would fail them.
        AppUndoManager::shared().resetForTesting();
        // currentMonthYear follows the default locale, and one case switches that to German.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Console::setSink([this](const QString &line) { m_lines.append(line); });
        m_lines.clear();
        StorageStatus::shared().reset();
    }
    // The sink holds a pointer to this object, so it is taken out again when the case ends; the
    // clock goes back from manual time.
    void cleanup()
    {
        Console::setSink({});
        Clock::reset();
    }

    // Each row is a raw value put under the settings key and the ids, in sorted order, that a new
    // store should make of it.
    void visibilityStoreReadsOnlyAListOfStrings_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing stored") << QVariant() << QStringList();
        QTest::newRow("duplicates collapse")
            << QVariant(QStringList {"A", "B", "A"}) << QStringList {"A", "B"};
        // One entry that is not a string voids the whole list; "A" is not rescued from it.
        QTest::newRow("a number among strings")
            << QVariant(QVariantList {QStringLiteral("A"), 1}) << QStringList();
        // How the settings file keeps a list of one.
        QTest::newRow("a single string") << QVariant(QStringLiteral("A")) << QStringList {"A"};
        QTest::newRow("an empty list") << QVariant(QStringList()) << QStringList();
    }

    void visibilityStoreReadsOnlyAListOfStrings()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, expected);
        // An invalid QVariant stands for a missing key. init has already removed the key, so
        // writing nothing is enough.
        if (stored.isValid())
            QSettings().setValue(CalendarVisibilityStore::storageKey(), stored);
        CalendarVisibilityStore store;
        QStringList ids(store.visibleIDs().cbegin(), store.visibleIDs().cend());
        // A QSet has no fixed order, so the ids are sorted before they are compared.
        ids.sort();
        QCOMPARE(ids, expected);
    }

    void visibilityStoreWritesEveryAssignmentAndSurvivesARestart()
    {
        {
            // The inner block ends this store's life before the next is built, which leaves the
            // settings as the one link between them.
            CalendarVisibilityStore store;
            QSignalSpy writes(&store, &CalendarVisibilityStore::visibleIDsChanged);
            store.setVisibleIDs({QStringLiteral("work")});
            store.setVisibleIDs({QStringLiteral("work")});
            // The second assignment is equal to the first and still signals: the store does not
            // compare before it writes.
            QCOMPARE(writes.size(), 2);
            store.insert(QStringLiteral("home"));
            store.remove(QStringLiteral("work"));
        }
        CalendarVisibilityStore restarted;
        QCOMPARE(restarted.visibleIDs(), QSet<QString> {QStringLiteral("home")});
        restarted.setVisibleIDs({});
        // An empty choice is stored as such. The key stays and reads back as an empty set.
        QVERIFY(QSettings().contains(CalendarVisibilityStore::storageKey()));
        QVERIFY(CalendarVisibilityStore().visibleIDs().isEmpty());
    }

    // What the next start finds in the settings file. Within one process QSettings hands back
    // the values as they were written; a start parses the file, where a list of one is stored
    // as a plain string.
    void visibilityStoreKeepsTheChoiceAcrossARealRestart_data()
    {
        QTest::addColumn<QStringList>("chosen");
        // A single id is the case where the file holds a plain string instead of a list.
        QTest::newRow("one calendar") << QStringList {"team#ops@group.calendar.google.com"};
        // Commas separate list entries in the settings file, so an id that contains one must not
        // come back as "a" and "b".
        QTest::newRow("one calendar, a comma in its id") << QStringList {"a, b"};
        // Written in sorted order, because the ids read back are sorted before they are compared
        // with this list.
        QTest::newRow("two calendars") << QStringList {"ada@example.com", "team"};
        QTest::newRow("none") << QStringList();
    }

    void visibilityStoreKeepsTheChoiceAcrossARealRestart()
    {
        QFETCH(QStringList, chosen);
        CalendarVisibilityStore().setVisibleIDs(QSet<QString>(chosen.cbegin(), chosen.cend()));
        // A file's time can be set only while the file is open, hence the open and close around a
        // change that leaves the content alone.
        QFile file(QSettings().fileName());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A later time on the file makes QSettings parse it again, as a new process would.
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(60),
            QFileDevice::FileModificationTime));
        file.close();
        const QSet<QString> restarted = CalendarVisibilityStore().visibleIDs();
        QStringList ids(restarted.cbegin(), restarted.cend());
        ids.sort();
        QCOMPARE(ids, chosen);
    }

    // A start chooses the offline calendar but reads its events only once a view asks for
    // the range it shows: the window may open on another screen, and the store can be large.
    void aSignedOutStartReadsTheOfflineEventsOnlyWhenAViewAsks()
    {
        Fixture fixture;
        // Written through the service before there is a view model, so the event can reach the
        // view model only by a load.
        awaitTask(fixture.offline.createLocalEvent(makeEvent("Dentist", at(2026, 3, 24, 9))));
        auto viewModel = fixture.makeViewModel({Qt::Monday, berlin}, false);
        QCOMPARE(viewModel->calendars().size(), 1);
        // Choosing the offline calendar is part of the start itself and is written to the store
        // even though no events are read.
        QCOMPARE(fixture.visibility.visibleIDs(), QSet<QString> {"local-offline-calendar"});
        // Leaves time for a load that the start might have set off. Checked at once, events()
        // would be empty even with such a load on its way.
        QTest::qWait(50);
        QVERIFY(viewModel->events().isEmpty());
        QVERIFY(!viewModel->errorMessage());

        viewModel->startLoadEvents();
        QTRY_COMPARE(titles(viewModel->events()), QStringList {"Dentist"});
        // An event in the offline store counts as waiting for Google although localEvents() does
        // not hold it.
        QCOMPARE(viewModel->pendingUploadCount(), 1);
    }

    void signedOutStartShowsTheOfflineCalendarWithoutAnError()
    {
        Fixture fixture;
        // A choice left over from a signed-in session. The start must add the offline calendar to
        // it, not replace it.
        fixture.visibility.setVisibleIDs({QStringLiteral("some-google-calendar")});
        awaitTask(fixture.offline.createLocalEvent(makeEvent("Dentist", at(2026, 3, 24, 9))));
        auto viewModel = fixture.makeViewModel();
        QVERIFY(viewModel->isOfflineMode());
        QVERIFY(!viewModel->isSignedIn());
        QCOMPARE(viewModel->calendars().size(), 1);
        QCOMPARE(viewModel->calendars().first().id, QStringLiteral("local-offline-calendar"));
        // The Google calendar stays chosen for when the session is restored.
        QCOMPARE(fixture.visibility.visibleIDs(),
            (QSet<QString> {QStringLiteral("some-google-calendar"),
                QStringLiteral("local-offline-calendar")}));
        QTRY_COMPARE(titles(viewModel->events()), QStringList {"Dentist"});
        QVERIFY(!viewModel->errorMessage());

        // A toggle or a reload while signed out reads the offline store and says nothing of
        // signing in.
        viewModel->toggleCalendar(QStringLiteral("local-offline-calendar"));
        // The first toggle hides the calendar and this one shows it again, so the loads that
        // follow run with the choice the start made.
        viewModel->toggleCalendar(QStringLiteral("local-offline-calendar"));
        awaitTask(viewModel->loadEvents());
        // Signed out, a full sync still ends as completed and leaves no error behind.
        awaitTask(viewModel->performFullSync());
        QCOMPARE(titles(viewModel->events()), QStringList {"Dentist"});
        QVERIFY(!viewModel->errorMessage());
        QCOMPARE(viewModel->syncState(), CalendarViewModel::SyncState::completed);
    }

    // The end of a week is exclusive: midnight after its last day. A plain week has 7 × 24 = 168
    // hours; the one that loses an hour in spring has 167, the one that gains an hour in autumn
    // 169.
    void datesFollowTheUsersCalendar_data()
    {
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<Date>("anchor");
        QTest::addColumn<QString>("weekStart");
        QTest::addColumn<QString>("weekEnd");
        QTest::addColumn<double>("weekHours");
        // The week of 29 March 2026 holds the change to summer time in Berlin.
        QTest::newRow("Monday first, across the DST change")
            << int(Qt::Monday) << at(2026, 3, 25, 10) << "2026-03-23 00:00"
            << "2026-03-30 00:00" << 167.0;
        // The clock changes at 02:00 on this Sunday, two hours into the week, so the short day is
        // now its first and not its last.
        QTest::newRow("Sunday first, across the DST change")
            << int(Qt::Sunday) << at(2026, 3, 29, 12) << "2026-03-29 00:00"
            << "2026-04-05 00:00" << 167.0;
        // Midnight belongs to the week it opens. This week ends at 00:00 on 29 March, two hours
        // before the change, and so keeps its 168 hours.
        QTest::newRow("Sunday first, on the Sunday itself")
            << int(Qt::Sunday) << at(2026, 3, 22, 0) << "2026-03-22 00:00"
            << "2026-03-29 00:00" << 168.0;
        // 25 October 2026 is a Sunday, so the anchor lies in the last minute of a Monday-first
        // week and must not slip into the next.
        QTest::newRow("Monday first, back to winter time")
            << int(Qt::Monday) << at(2026, 10, 25, 23, 59) << "2026-10-19 00:00"
            << "2026-10-26 00:00" << 169.0;
    }

    void datesFollowTheUsersCalendar()
    {
        QFETCH(int, firstDay);
        QFETCH(Date, anchor);
        QFETCH(QString, weekStart);
        QFETCH(QString, weekEnd);
        QFETCH(double, weekHours);
        Fixture fixture;
        auto viewModel = fixture.makeViewModel({Qt::DayOfWeek(firstDay), berlin});
        viewModel->setCurrentDate(anchor);
        const CalendarViewModel::Range week = viewModel->weekRange();
        QCOMPARE(local(week.start), weekStart);
        QCOMPARE(local(week.end), weekEnd);
        // Elapsed time between two midnights, which is where the hour lost or gained shows up.
        QCOMPARE(week.end.timeIntervalSince(week.start) / 3600, weekHours);
        const QList<Date> days = viewModel->daysInWeek();
        QCOMPARE(days.size(), 7);
        QCOMPARE(local(days.first()), weekStart);
        // Days have to be stepped by calendar. Adding 24 hours to 00:00 on Sunday 29 March would
        // give 01:00 on the Monday.
        for (const Date &day : days)
            QVERIFY(local(day).endsWith(QStringLiteral("00:00")));
        // The month grid is made of whole weeks and opens on the user's first weekday, even when
        // the month itself begins on another day.
        QCOMPARE(viewModel->monthGridDays().size() % 7, 0);
        QCOMPARE(viewModel->monthGridDays().first().toDateTime().toTimeZone(berlin).date()
                     .dayOfWeek(),
            firstDay);
    }

    void monthsKeepTheirDaysAndTitles()
    {
        Fixture fixture;
        auto viewModel = fixture.makeViewModel();
        // 2024 is a leap year, so February has 29 days and the last of them is its own midnight.
        viewModel->setCurrentDate(at(2024, 2, 10, 12));
        QCOMPARE(viewModel->daysInMonth().size(), 29);
        QCOMPARE(local(viewModel->daysInMonth().last()), QStringLiteral("2024-02-29 00:00"));
        QCOMPARE(viewModel->currentMonthYear(), QStringLiteral("February 2024"));
        // The title is made when it is asked for: the same view model answers in the new language
        // without being told of the change.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(viewModel->currentMonthYear(), QStringLiteral("Februar 2024"));

        // February has no 31st, so the day is cut to the 29th. The next step starts from that cut
        // date and gives 29 March, not the 31st.
        viewModel->setCurrentDate(at(2024, 1, 31, 12));
        viewModel->nextMonth();
        QCOMPARE(local(viewModel->currentDate()), QStringLiteral("2024-02-29 12:00"));
        viewModel->nextMonth();
        QCOMPARE(local(viewModel->currentDate()), QStringLiteral("2024-03-29 12:00"));
        viewModel->previousWeek();
        QCOMPARE(local(viewModel->currentDate()), QStringLiteral("2024-03-22 12:00"));
        // Two steps of seven days from 22 March pass the 29th and end on 5 April.
        viewModel->nextWeek();
        viewModel->nextWeek();
        // Across the change to summer time the wall-clock time stays.
        QCOMPARE(local(viewModel->currentDate()), QStringLiteral("2024-04-05 12:00"));
    }

    void dayQueriesListLoadedThenLocalEventsOnTheirStartDay()
    {
        Fixture fixture;
        // Runs from 23:00 to 01:00, so it reaches into the 25th, but a day query goes by the start
        // and lists it on the 24th alone.
        awaitTask(fixture.offline.createLocalEvent(makeEvent("Late", at(2026, 3, 24, 23), 120)));
        // 24 × 60 minutes make one full day, from midnight to midnight.
        CalendarEvent allDay = makeEvent("Holiday", at(2026, 3, 24, 0), 24 * 60);
        allDay.isAllDay = true;
        awaitTask(fixture.offline.createLocalEvent(allDay));
        auto viewModel = fixture.makeViewModel();
        QTRY_COMPARE(viewModel->events().size(), 2);
        // Starts at 08:00, before "Late", and is still listed last: local events follow the loaded
        // ones and are not sorted in among them.
        awaitTask(viewModel->createEvent(makeEvent("Made here", at(2026, 3, 24, 8))));
        QCOMPARE(titles(viewModel->eventsFor(at(2026, 3, 24, 15))),
            (QStringList {"Holiday", "Late", "Made here"}));
        // The time of day in the argument does not matter, just its date: half past midnight asks
        // for the whole of the 25th, where nothing starts.
        QCOMPARE(titles(viewModel->eventsFor(at(2026, 3, 25, 0, 30))), QStringList());
        QCOMPARE(titles(viewModel->allDayEventsFor(at(2026, 3, 24))), QStringList {"Holiday"});
        QCOMPARE(titles(viewModel->timedEventsFor(at(2026, 3, 24))),
            (QStringList {"Late", "Made here"}));
        // The model for the views holds both kinds: two loaded events and one local.
        QCOMPARE(viewModel->shownEventsModel()->count(), 3);
    }

    void localEventsStayOutOfTheOfflineStoreAndAreChangedThere()
    {
        Fixture fixture;
        auto viewModel = fixture.makeViewModel();
        CalendarEvent given = makeEvent("Sketch", at(2026, 3, 25, 14));
        // The Google id, the etag and the task-block marker are put on so that the checks below
        // can show createEvent taking them off. The event's own id is kept, and the calendar id
        // becomes "local".
        given.googleEventId = QStringLiteral("g-1");
        given.etag = QStringLiteral("\"e\"");
        given.markAsTaskBlock(QUuid::createUuid());
        awaitTask(viewModel->createEvent(given));
        QCOMPARE(viewModel->localEvents().size(), 1);
        const CalendarEvent made = viewModel->localEvents().first();
        QCOMPARE(made.id, given.id);
        QCOMPARE(made.calendarId, QStringLiteral("local"));
        QVERIFY(!made.googleEventId && !made.etag && !made.metadata);
        // A local event is not written to the offline store; each step of this case leaves that
        // store empty.
        QVERIFY(fixture.storage.loadLocalEvents().isEmpty());

        // Updating an unsynced event changes it where it lives, signed out as well.
        CalendarEvent renamed = made;
        renamed.title = QStringLiteral("Sketch v2");
        QVERIFY(awaitTask(viewModel->updateEvent(renamed, true)));
        QCOMPARE(titles(viewModel->localEvents()), QStringList {"Sketch v2"});
        QVERIFY(fixture.storage.loadLocalEvents().isEmpty());

        // The event is taken from the list again, since the copy made earlier still has the old
        // title and the undo step is named after the event it is given.
        QVERIFY(awaitTask(viewModel->deleteEvent(viewModel->localEvents().first())));
        QVERIFY(viewModel->localEvents().isEmpty());
        QCOMPARE(AppUndoManager::shared().undoStackNames(),
            (QStringList {"Create Event: Sketch", "Update Event: Sketch v2",
                "Delete Event: Sketch v2"}));
        // Undo goes backwards: first the deletion, then the new title, then the creation, after
        // which no event is left.
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(titles(viewModel->localEvents()), QStringList {"Sketch v2"});
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(titles(viewModel->localEvents()), QStringList {"Sketch"});
        awaitTask(AppUndoManager::shared().undo());
        QVERIFY(viewModel->localEvents().isEmpty());
        awaitTask(AppUndoManager::shared().redo());
        awaitTask(AppUndoManager::shared().redo());
        awaitTask(AppUndoManager::shared().redo());
        QVERIFY(viewModel->localEvents().isEmpty());
        // Three redos put the same three steps back on the undo stack; they do not add steps of
        // their own.
        QCOMPARE(AppUndoManager::shared().undoStackNames().size(), 3);
    }

    // from and to are the stored times, newStart and newEnd what the user asks for, start and end
    // what must be stored. A move has no newEnd, because its end follows from the length.
    void movesKeepTheLengthAndResizesKeepAQuarterHour_data()
    {
        QTest::addColumn<bool>("resize");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("newStart");
        QTest::addColumn<QString>("newEnd");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // 14:20 goes to the quarter at 14:15, and 50 minutes later is 15:05. The end is not
        // rounded, or the event would change its length.
        QTest::newRow("move of 50 minutes keeps 50")
            << false << "09:10" << "10:00" << "14:20" << "" << "14:15" << "15:05";
        QTest::newRow("move of an hour") << false << "09:00" << "10:00" << "14:20" << ""
                                         << "14:15" << "15:15";
        QTest::newRow("move onto a quarter") << false << "09:00" << "09:30" << "11:45" << ""
                                             << "11:45" << "12:15";
        // The start goes down and the end goes up: 09:07 becomes 09:00 and 09:52 becomes 10:00.
        // Rounding to the nearest quarter would make the end 09:45.
        QTest::newRow("resize rounds out") << true << "09:00" << "10:00" << "09:07" << "09:52"
                                           << "09:00" << "10:00";
        // The wanted end lies before the start, so it is replaced by the start plus 15 minutes:
        // 09:30 gives 09:45.
        QTest::newRow("resize to nothing keeps 15 minutes")
            << true << "09:00" << "10:00" << "09:30" << "09:20" << "09:30" << "09:45";
        QTest::newRow("resize of zero length") << true << "09:00" << "10:00" << "09:15"
                                               << "09:15" << "09:15" << "09:30";
    }

    void movesKeepTheLengthAndResizesKeepAQuarterHour()
    {
        QFETCH(bool, resize);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, newStart);
        QFETCH(QString, newEnd);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const auto time = [](const QString &text) {
            const QTime t = QTime::fromString(text, QStringLiteral("HH:mm"));
            return at(2026, 3, 25, t.hour(), t.minute());
        };
        Fixture fixture;
        CalendarEvent stored = makeEvent("Focus", time(from));
        stored.endTime = time(to);
        // A task block without a list. Its marker has to survive the move, the resize and the
        // undo.
        stored.markAsTaskBlock(std::nullopt);
        // The copy that the store returns is used from here on, so the view model is given the
        // event as it is stored.
        stored = awaitTask(fixture.offline.createLocalEvent(stored));
        auto viewModel = fixture.makeViewModel();
        QTRY_COMPARE(viewModel->events().size(), 1);
        // Just one branch runs, so the empty newEnd of a move row is never turned into a time.
        const bool changed = resize
            ? awaitTask(viewModel->resizeEvent(stored, time(newStart), time(newEnd)))
            : awaitTask(viewModel->moveEvent(stored, time(newStart)));
        QVERIFY(changed);
        // Read from the storage and not from the view model, to show that the change was written.
        const CalendarEvent after = fixture.storage.loadLocalEvents().first();
        QCOMPARE(local(after.startTime).mid(11), start);
        QCOMPARE(local(after.endTime).mid(11), end);
        QVERIFY(after.isTaskBlock());
        // Rounded back onto the event's own times, a resize changes nothing: no undo step.
        if (start == from && end == to) {
            // Of the rows, "resize rounds out" comes here: 09:07 to 09:52 rounds back to the
            // stored 09:00 to 10:00. The call has still answered true.
            QVERIFY(AppUndoManager::shared().undoStackNames().isEmpty());
            return;
        }
        // A resize is recorded under the same name as a move, so this line serves both kinds of
        // row.
        QCOMPARE(AppUndoManager::shared().undoStackNames(), QStringList {"Move Event: Focus"});
        awaitTask(AppUndoManager::shared().undo());
        const CalendarEvent back = fixture.storage.loadLocalEvents().first();
        // Undo brings back the exact stored times, such as 09:10, and does not round them to a
        // quarter.
        QCOMPARE(back.startTime, time(from));
        QCOMPARE(back.endTime, time(to));
        QVERIFY(back.isTaskBlock());
    }

    void offlineChangesAreUndoneInTheOfflineStore()
    {
        Fixture fixture;
        CalendarEvent stored = makeEvent("Review", at(2026, 3, 26, 9));
        stored.markAsTaskBlock(QUuid::createUuid());
        // Stored before the view model exists, so this is a loaded event and its changes go to the
        // offline store, not to the local events.
        stored = awaitTask(fixture.offline.createLocalEvent(stored));
        auto viewModel = fixture.makeViewModel();
        QTRY_COMPARE(viewModel->events().size(), 1);

        CalendarEvent renamed = stored;
        renamed.title = QStringLiteral("Review 2");
        QVERIFY(awaitTask(viewModel->updateEvent(renamed, true)));
        QCOMPARE(titles(viewModel->events()), QStringList {"Review 2"});
        QVERIFY(awaitTask(viewModel->deleteEvent(viewModel->events().first())));
        QVERIFY(fixture.storage.loadLocalEvents().isEmpty());
        QVERIFY(viewModel->events().isEmpty());

        // The deleted event comes back under its old id and with its metadata, so the earlier undo
        // step for its title still finds it.
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(titles(fixture.storage.loadLocalEvents()), QStringList {"Review 2"});
        QCOMPARE(fixture.storage.loadLocalEvents().first().id, stored.id);
        QCOMPARE(fixture.storage.loadLocalEvents().first().metadata, stored.metadata);
        // The restored event must not turn up as a local one, or it would be shown twice.
        QVERIFY(viewModel->localEvents().isEmpty());
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(titles(fixture.storage.loadLocalEvents()), QStringList {"Review"});
        // The redos repeat the new title and then the deletion, so the store ends up empty.
        awaitTask(AppUndoManager::shared().redo());
        awaitTask(AppUndoManager::shared().redo());
        QVERIFY(fixture.storage.loadLocalEvents().isEmpty());

        // A change the store cannot make is no change: nothing to undo.
        AppUndoManager::shared().resetForTesting();
        // The event is gone from the store by now. Update, delete and move each answer false and
        // leave no undo step.
        QVERIFY(!awaitTask(viewModel->updateEvent(renamed, true)));
        QVERIFY(!awaitTask(viewModel->deleteEvent(renamed)));
        QVERIFY(!awaitTask(viewModel->moveEvent(renamed, at(2026, 3, 26, 11))));
        QVERIFY(!AppUndoManager::shared().canUndo());
    }

    void deletionWithUndoOffersTheToastOnlyAfterItSucceeded()
    {
        Fixture fixture;
        CalendarEvent stored = awaitTask(
            fixture.offline.createLocalEvent(makeEvent("Call", at(2026, 3, 26, 15))));
        auto viewModel = fixture.makeViewModel();
        QTRY_COMPARE(viewModel->events().size(), 1);

        CalendarEvent missing = makeEvent("Ghost", at(2026, 3, 26, 16));
        // The calendar id sends the deletion to the offline store, where no such event was ever
        // put, so it fails there.
        missing.calendarId = QStringLiteral("local-offline-calendar");
        QVERIFY(!awaitTask(viewModel->deleteEventWithUndo(missing)));
        QVERIFY(!fixture.undo.canUndo());
        QVERIFY(!AppUndoManager::shared().canUndo());

        QVERIFY(awaitTask(viewModel->deleteEventWithUndo(stored)));
        // One deletion feeds two ways back: the toast's undo manager and the undo stack of the
        // menu.
        QVERIFY(fixture.undo.canUndo());
        QCOMPARE(fixture.undo.undoMessage().value_or(QString()), QStringLiteral("Deleted \"Call\""));
        QCOMPARE(AppUndoManager::shared().undoStackNames(), QStringList {"Delete Event: Call"});

        // The toast and the menu hold one record: whichever goes first brings it back once.
        awaitTask(fixture.undo.performUndo());
        QVERIFY(!fixture.undo.canUndo());
        QCOMPARE(titles(fixture.storage.loadLocalEvents()), QStringList {"Call"});
        // The toast has already restored the event, so this undo must change nothing; a second
        // restore would show "Call" twice. The redo after it deletes the event again.
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(titles(fixture.storage.loadLocalEvents()), QStringList {"Call"});
        awaitTask(AppUndoManager::shared().redo());
        QVERIFY(fixture.storage.loadLocalEvents().isEmpty());

        // From the menu first: the toast goes away with it.
        AppUndoManager::shared().resetForTesting();
        // Written past the view model, which is why the events are loaded again before the
        // deletion.
        stored = awaitTask(fixture.offline.createLocalEvent(makeEvent("Call 2", at(2026, 3, 26, 17))));
        awaitTask(viewModel->loadOfflineEvents());
        QVERIFY(awaitTask(viewModel->deleteEventWithUndo(stored)));
        awaitTask(AppUndoManager::shared().undo());
        QVERIFY(!fixture.undo.canUndo());
        // With its offer withdrawn the toast has nothing left to do, and the store keeps a single
        // "Call 2".
        awaitTask(fixture.undo.performUndo());
        QCOMPARE(titles(fixture.storage.loadLocalEvents()), QStringList {"Call 2"});
        QCOMPARE(titles(viewModel->events()), QStringList {"Call 2"});
    }

    // Both rows must end in the same state, whichever undo manager acts first.
    void aDeletionUndoneByTheToastIsRedoneAndUndoneAgainFromTheMenu_data()
    {
        QTest::addColumn<bool>("firstUndoByToast");
        QTest::newRow("toast first") << true;
        QTest::newRow("menu first") << false;
    }

    void aDeletionUndoneByTheToastIsRedoneAndUndoneAgainFromTheMenu()
    {
        QFETCH(bool, firstUndoByToast);
        Fixture fixture;
        CalendarEvent stored = awaitTask(
            fixture.offline.createLocalEvent(makeEvent("Call", at(2026, 3, 26, 15))));
        auto viewModel = fixture.makeViewModel();
        QTRY_COMPARE(viewModel->events().size(), 1);
        QVERIFY(awaitTask(viewModel->deleteEventWithUndo(stored)));

        if (firstUndoByToast)
            awaitTask(fixture.undo.performUndo());
        else
            awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(titles(fixture.storage.loadLocalEvents()), QStringList {"Call"});
        // The menu offers what can be done next: the deletion again, not a second restore.
        QVERIFY(AppUndoManager::shared().undoStackNames().isEmpty());
        // An undo by the toast also moves the step from the menu's undo stack to its redo stack.
        QCOMPARE(AppUndoManager::shared().redoStackNames(), QStringList {"Delete Event: Call"});

        awaitTask(AppUndoManager::shared().redo());
        QVERIFY(fixture.storage.loadLocalEvents().isEmpty());
        // Deleted again, so it can be brought back again.
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(titles(fixture.storage.loadLocalEvents()), QStringList {"Call"});
        // The second undo leaves the step ready for redo as the first did, so the round can go on.
        QCOMPARE(AppUndoManager::shared().redoStackNames(), QStringList {"Delete Event: Call"});
    }

    void taskBlocksMadeSignedOutKeepTheirMarkers()
    {
        Fixture fixture;
        auto viewModel = fixture.makeViewModel();
        const QUuid listId = QUuid::createUuid();
        // The empty title is deliberate: the stored block gets "Task Block" in its place.
        CalendarEvent drawn = makeEvent("", at(2026, 3, 25, 13), 90);
        // Metadata of the event's own has to stay next to the markers that make it a task block.
        drawn.metadata = QHash<QString, QString> {{QStringLiteral("note"), QStringLiteral("x")}};
        QVERIFY(awaitTask(viewModel->taskBlocks()->createTaskBlockEvent(drawn, listId)));
        // Making a task block this way is not recorded as a step to undo.
        QVERIFY(!AppUndoManager::shared().canUndo());
        // A second view model on the same fixture knows the block just from the store, so the
        // markers checked below were written out.
        auto restarted = fixture.makeViewModel();
        QTRY_COMPARE(restarted->events().size(), 1);
        const CalendarEvent block = restarted->events().first();
        QCOMPARE(block.title, QStringLiteral("Task Block"));
        QVERIFY(block.isTaskBlock());
        QCOMPARE(block.taskListId(), listId);
        QCOMPARE(block.metadata->value(QStringLiteral("note")), QStringLiteral("x"));
    }

    void aTaskBlockIsPackedWithItsListsOpenTasks()
    {
        TaskList list;
        list.id = QUuid::createUuid();
        list.name = QStringLiteral("Writing");
        LocalStorage storage;
        // The list and its task are saved before the view model is made, so they are there when
        // the block is packed.
        storage.saveTaskLists({list});
        TaskItem task;
        task.id = QUuid::createUuid();
        task.listId = list.id;
        task.title = QStringLiteral("Draft chapter");
        storage.saveTaskItems({task}, list.id);

        Fixture fixture;
        auto viewModel = fixture.makeViewModel();
        QVERIFY(awaitTask(viewModel->taskBlocks()->createTaskBlockEvent(
            makeEvent("Writing", at(2026, 3, 25, 13), 120), list.id)));
        const Date day = at(2026, 3, 25);
        // Asked for the whole day. The one open task is placed at the very start of the block,
        // 13:00.
        const QList<ScheduledTask> packed = viewModel->taskSchedulingService()->scheduledTasks(day);
        QCOMPARE(packed.size(), 1);
        QCOMPARE(packed.first().task.title, QStringLiteral("Draft chapter"));
        QCOMPARE(packed.first().startTime, at(2026, 3, 25, 13));
        // A week other than currentDate's is not packed.
        QVERIFY(viewModel->taskSchedulingService()->scheduledTasks(at(2026, 4, 1)).isEmpty());
    }

    void twoInstancesMeetOnlyThroughTheStore()
    {
        Fixture fixture;
        auto window = fixture.makeViewModel();
        auto sidebar = fixture.makeViewModel();
        // The window's own list already holds the block when the call is done; no reload is needed
        // on the side that made it.
        QVERIFY(awaitTask(window->taskBlocks()->createTaskBlockEvent(
            makeEvent("Writing", at(2026, 3, 25, 9)), QUuid::createUuid())));
        QCOMPARE(window->events().size(), 1);
        // The sidebar does not observe the window; its next load reads the store.
        QVERIFY(sidebar->events().isEmpty());
        awaitTask(sidebar->loadOfflineEvents());
        QCOMPARE(titles(sidebar->events()), QStringList {"Writing"});

        // Taken from the sidebar's own list, so the move works on what that instance has loaded.
        CalendarEvent moved = sidebar->events().first();
        QVERIFY(awaitTask(sidebar->moveEvent(moved, at(2026, 3, 25, 11))));
        awaitTask(window->loadOfflineEvents());
        QCOMPARE(local(window->events().first().startTime), QStringLiteral("2026-03-25 11:00"));
        QVERIFY(awaitTask(window->deleteEvent(window->events().first())));
        awaitTask(sidebar->loadOfflineEvents());
        QVERIFY(sidebar->events().isEmpty());
        QVERIFY(fixture.storage.loadLocalEvents().isEmpty());
        // Local events too reach the other window only through their file, at its next load.
        awaitTask(window->createEvent(makeEvent("Window only", at(2026, 3, 25, 15))));
        QVERIFY(sidebar->localEvents().isEmpty());
        awaitTask(sidebar->loadOfflineEvents());
        QCOMPARE(titles(sidebar->localEvents()), QStringList {"Window only"});
    }

    void localEventsOutliveTheViewModel()
    {
        // In the program's own data folder (inside the test's HOME), as the program keeps them.
        const QString file
            = AppPaths::applicationSupportDirectory() + u'/' + PendingLocalEventStore::fileName();
        // This folder outlasts the fixture, so a file left by an earlier run would add events of
        // its own.
        QFile::remove(file);
        Fixture fixture;
        // Without a folder of its own the fixture lets the view model use the program's folder, as
        // the check that the file exists confirms.
        fixture.localEventsFolder.reset();
        auto viewModel = fixture.makeViewModel();
        // What a new start of the program shows: made from the files alone.
        const auto afterARestart = [&fixture] {
            // Drops what is held of the files in memory. Without this the new view model could be
            // served from there and a missing write would pass unseen.
            StoreFile::forgetAll();
            return fixture.makeViewModel()->localEvents();
        };

        awaitTask(viewModel->createEvent(makeEvent("Sketch", at(2026, 3, 25, 14))));
        QVERIFY(QFile::exists(file));
        QCOMPARE(afterARestart(), viewModel->localEvents());
        CalendarEvent renamed = viewModel->localEvents().first();
        renamed.title = QStringLiteral("Sketch v2");
        QVERIFY(awaitTask(viewModel->updateEvent(renamed, true)));
        QCOMPARE(afterARestart(), viewModel->localEvents());
        QVERIFY(awaitTask(
            viewModel->moveEvent(viewModel->localEvents().first(), at(2026, 3, 25, 16, 20))));
        QCOMPARE(afterARestart(), viewModel->localEvents());
        // 16:20 goes to the quarter at 16:15, and the hour's length puts the end at 17:15.
        QCOMPARE(local(afterARestart().first().startTime), QStringLiteral("2026-03-25 16:15"));
        QVERIFY(awaitTask(viewModel->resizeEvent(
            viewModel->localEvents().first(), at(2026, 3, 25, 16), at(2026, 3, 25, 18))));
        QCOMPARE(afterARestart(), viewModel->localEvents());
        awaitTask(viewModel->createEvent(makeEvent("Spare", at(2026, 3, 26, 9))));
        // "Spare" was made last and so stands last in the list.
        QVERIFY(awaitTask(viewModel->deleteEvent(viewModel->localEvents().last())));
        QCOMPARE(titles(afterARestart()), QStringList {"Sketch v2"});

        // Undo and redo walk the file back and forth as well.
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(titles(afterARestart()), (QStringList {"Sketch v2", "Spare"}));
        // The first undo brought "Spare" back. This one takes back its creation and the next one
        // the resize, so the end returns from 18:00 to 17:15.
        awaitTask(AppUndoManager::shared().undo());
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(afterARestart(), viewModel->localEvents());
        QCOMPARE(local(afterARestart().first().endTime), QStringLiteral("2026-03-25 17:15"));
        awaitTask(AppUndoManager::shared().redo());
        QCOMPARE(afterARestart(), viewModel->localEvents());

        // Quit, start again: the events are there, still local, waiting for a sync.
        const QList<CalendarEvent> before = viewModel->localEvents();
        // The old view model goes first, then the files held in memory, so nothing but the file
        // can carry the events over.
        viewModel.reset();
        StoreFile::forgetAll();
        auto started = fixture.makeViewModel();
        QCOMPARE(started->localEvents(), before);
        QCOMPARE(started->localEvents().first().calendarId, QStringLiteral("local"));
        QCOMPARE(started->pendingUploadCount(), int(before.size()));
        QVERIFY(fixture.storage.loadLocalEvents().isEmpty());
        // The file lies outside the fixture's temporary folder and would otherwise stay behind for
        // later cases.
        QFile::remove(file);
    }

    // The count of events waiting for Google says when it changes, and only then: a reload or
    // an edit that leaves it as it was does not make the views read it again.
    void pendingUploadCountSaysWhenItChanges()
    {
        Fixture fixture;
        CalendarEvent marked = makeEvent("Offline, to migrate", at(2026, 3, 25, 8));
        // Marked as still to be taken to Google, so the count starts at one before a local event
        // exists.
        marked.needsMigration = true;
        awaitTask(fixture.offline.createLocalEvent(marked));
        auto viewModel = fixture.makeViewModel();
        QTRY_COMPARE(viewModel->events().size(), 1);
        QCOMPARE(viewModel->pendingUploadCount(), 1);
        // Attached after the first load, so that the change from zero to one is not counted.
        QSignalSpy changed(viewModel.get(), &CalendarViewModel::pendingUploadCountChanged);

        awaitTask(viewModel->createEvent(makeEvent("Made here", at(2026, 3, 25, 9))));
        QCOMPARE(viewModel->pendingUploadCount(), 2);
        QCOMPARE(changed.size(), 1);
        CalendarEvent renamed = viewModel->localEvents().first();
        renamed.title = QStringLiteral("Made here, renamed");
        QVERIFY(awaitTask(viewModel->updateEvent(renamed, true)));
        // Emptying the cache and loading again must not let the count dip and come back, which
        // would send two more signals.
        viewModel->clearEventCache();
        awaitTask(viewModel->loadOfflineEvents());
        QCOMPARE(viewModel->pendingUploadCount(), 2);
        QCOMPARE(changed.size(), 1);
        QVERIFY(awaitTask(viewModel->deleteEvent(viewModel->localEvents().first())));
        QCOMPARE(viewModel->pendingUploadCount(), 1);
        QCOMPARE(changed.size(), 2);
    }

    void twoInstancesKeepEachOthersLocalEvents()
    {
        Fixture fixture;
        auto window = fixture.makeViewModel();
        auto sidebar = fixture.makeViewModel();
        awaitTask(window->createEvent(makeEvent("From the window", at(2026, 3, 25, 9))));
        // The id is kept so that the sidebar, whose list was loaded earlier, can find this event
        // later.
        const QUuid windowEvent = window->localEvents().first().id;
        // The sidebar has not seen the window's event; its own write keeps it all the same.
        awaitTask(sidebar->createEvent(makeEvent("From the sidebar", at(2026, 3, 25, 11))));
        const QUuid sidebarEvent = sidebar->localEvents().last().id;
        // Writing made the sidebar take up what the file held, and its own event was added behind
        // it.
        QCOMPARE(
            titles(sidebar->localEvents()), (QStringList {"From the window", "From the sidebar"}));
        // The window learns nothing from the sidebar's write until it loads or writes itself.
        QCOMPARE(titles(window->localEvents()), QStringList {"From the window"});
        awaitTask(window->loadOfflineEvents());
        QCOMPARE(
            titles(window->localEvents()), (QStringList {"From the window", "From the sidebar"}));

        // Each changes the other's event; neither change is written away by the other window.
        CalendarEvent renamed = *window->findEvent(sidebarEvent);
        renamed.title = QStringLiteral("Renamed in the window");
        QVERIFY(awaitTask(window->updateEvent(renamed, true)));
        QVERIFY(awaitTask(sidebar->deleteEvent(*sidebar->findEvent(windowEvent))));
        // Deleting the other event has also brought in the new title: a write starts from the
        // file, not from the list in memory.
        QCOMPARE(titles(sidebar->localEvents()), QStringList {"Renamed in the window"});
        // The window still shows the event the sidebar deleted; its next write does not bring
        // it back, and shows what the file holds.
        QCOMPARE(titles(window->localEvents()),
            (QStringList {"From the window", "Renamed in the window"}));
        awaitTask(window->createEvent(makeEvent("Late", at(2026, 3, 25, 17))));
        QCOMPARE(titles(window->localEvents()), (QStringList {"Renamed in the window", "Late"}));
        awaitTask(sidebar->loadOfflineEvents());
        QCOMPARE(titles(sidebar->localEvents()), (QStringList {"Renamed in the window", "Late"}));

        // The last check rests on the file alone, with neither window's list to lean on.
        StoreFile::forgetAll();
        QCOMPARE(titles(fixture.makeViewModel()->localEvents()),
            (QStringList {"Renamed in the window", "Late"}));
    }

    void aSyncWritesEachEventToTheSystemStoreOnceAcrossWindowsAndRestarts()
    {
        Fixture fixture;
        auto window = fixture.makeViewModel();
        auto sidebar = fixture.makeViewModel();
        awaitTask(window->createEvent(makeEvent("Review", at(2026, 3, 25, 9))));
        awaitTask(sidebar->createEvent(makeEvent("Retro", at(2026, 3, 25, 11))));
        // A service of its own on the fixture's calendar folder, so the check reads what was
        // stored and not what a window remembers.
        CalendarService system(fixture.dir.filePath(QStringLiteral("calendars")));
        // The range covers March and April, well around both events. Titles are kept with their
        // repeats, so an event written twice would appear twice.
        const auto systemTitles = [&system] {
            QStringList result
                = titles(awaitTask(system.getEventsForDateRange(at(2026, 3, 1), at(2026, 4, 30))));
            result.sort();
            return result;
        };

        // Signed out Google takes nothing: the system store gets each event, and all stay.
        awaitTask(window->syncToAllCalendars());
        QCOMPARE(systemTitles(), (QStringList {"Retro", "Review"}));
        // The window had not loaded "Retro"; its sync took the event from the shared file, and the
        // message counts it too.
        QCOMPARE(titles(window->localEvents()), (QStringList {"Review", "Retro"}));
        QCOMPARE(*window->errorMessage(),
            QStringLiteral(
                "2 event(s) still need Google sync – press Sync again after fixing issues."));
        // The sidebar took no part in the first sync, and the restarted instance is new. Both have
        // to learn from the file that the events were already written.
        awaitTask(sidebar->syncToAllCalendars());
        StoreFile::forgetAll();
        auto restarted = fixture.makeViewModel();
        awaitTask(restarted->syncToAllCalendars());
        QCOMPARE(systemTitles(), (QStringList {"Retro", "Review"}));
        QCOMPARE(titles(restarted->localEvents()), (QStringList {"Review", "Retro"}));
        QCOMPARE(titles(sidebar->localEvents()), (QStringList {"Review", "Retro"}));
    }

    void anUnreadableLocalEventsFileIsMovedAsideAndNothingElseIsLost()
    {
        Fixture fixture;
        awaitTask(fixture.offline.createLocalEvent(makeEvent("Offline", at(2026, 3, 25, 8))));
        // The view model lives for this one statement. awaitTask sees the creation through first,
        // so the file is complete before it is edited.
        awaitTask(fixture.makeViewModel()->createEvent(makeEvent("Kept", at(2026, 3, 25, 9))));
        // One entry that decodes and one that does not.
        const QString file = fixture.dir.filePath(PendingLocalEventStore::fileName());
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadWrite));
        QByteArray bytes = stored.readAll();
        // Takes off the closing bracket of the JSON array so that another entry fits in. This
        // needs a file that ends in the bracket, with no line break after it.
        bytes.chop(1);
        // Still valid JSON, but the title is a boolean, so the array can be read while this entry
        // cannot be decoded.
        bytes.append(",{\"event\":{\"title\":false}}]");
        // After readAll the position is at the end. Cutting the file to zero also brings it back
        // to the start, so the write leaves no gap.
        QVERIFY(stored.resize(0) && stored.write(bytes) == bytes.size());
        stored.close();
        StoreFile::forgetAll();

        auto viewModel = fixture.makeViewModel();
        // The entry that decodes is kept; one bad neighbour does not cost the whole file.
        QCOMPARE(titles(viewModel->localEvents()), QStringList {"Kept"});
        QTRY_COMPARE(titles(viewModel->events()), QStringList {"Offline"});
        const QStringList aside
            = QDir(fixture.dir.path())
                  .entryList({PendingLocalEventStore::fileName() + u".unreadable-*"_qs});
        // One copy is set aside, and it holds the bytes as they were, the good entry included.
        QCOMPARE(aside.size(), 1);
        QFile original(fixture.dir.filePath(aside.first()));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), bytes);
        // The user is told, in the window's storage banner, what was lost and where it is.
        QCOMPARE(StorageStatus::shared().messages().size(), 1);
        const QString notice = StorageStatus::shared().messages().first();
        QVERIFY2(notice.contains(u"1 of the unsynced events"_qs), qPrintable(notice));
        QVERIFY2(notice.contains(aside.first()), qPrintable(notice));

        // The first write after the loss must build on the entry that was kept.
        awaitTask(viewModel->createEvent(makeEvent("New", at(2026, 3, 25, 10))));
        StoreFile::forgetAll();
        QCOMPARE(titles(fixture.makeViewModel()->localEvents()), (QStringList {"Kept", "New"}));
        // The rewritten file can be read in full, so a further start sets nothing aside and the
        // earlier copy stays.
        QCOMPARE(QDir(fixture.dir.path())
                     .entryList({PendingLocalEventStore::fileName() + u".unreadable-*"_qs}),
            aside);
    }

    void theRefreshRunsOnTheClockEveryFiveMinutes()
    {
        Fixture fixture;
        auto viewModel = fixture.makeViewModel();
        QVERIFY(viewModel->hasRefreshTimer());
        QVERIFY(viewModel->events().isEmpty());
        // Another instance writes; nothing shows until the refresh.
        awaitTask(fixture.offline.createLocalEvent(makeEvent("Written elsewhere", at(2026, 3, 25, 16))));
        // Five minutes are 300 seconds; this stops one short of them.
        Clock::advance(299);
        // Gives a refresh that came too early the chance to run, so the check after it means
        // something.
        QCoreApplication::processEvents();
        QVERIFY(viewModel->events().isEmpty());
        // The storage serves its own cache for a minute; past that the file is read again.
        Clock::advance(1);
        QTRY_COMPARE(titles(viewModel->events()), QStringList {"Written elsewhere"});
    }

    void qmlOperationsWorkByIdAndKeepWhatTheEditLeavesOut()
    {
        Fixture fixture;
        CalendarEvent stored = makeEvent("Plan", at(2026, 3, 25, 9));
        stored.location = QStringLiteral("Room 1");
        stored.markAsTaskBlock(QUuid::createUuid());
        // The stored event has a location and a task-block marker that the edits below never
        // mention, so their loss would show.
        stored = awaitTask(fixture.offline.createLocalEvent(stored));
        auto viewModel = fixture.makeViewModel();
        QTRY_COMPARE(viewModel->events().size(), 1);
        // Each signal carries the operation, the event's id as text and whether it worked, in that
        // order.
        QSignalSpy finished(viewModel.get(), &CalendarViewModel::operationFinished);
        using Operation = CalendarViewModel::Operation;
        // The parameter hides the date helper of the same name inside this lambda only.
        const auto operation = [&finished](qsizetype at) {
            return finished.at(at).at(0).value<Operation>();
        };

        // Anything but an event is refused, and nothing changes.
        viewModel->updateEvent(QVariantMap {{QStringLiteral("id"), uuidText(stored.id)},
                                   {QStringLiteral("title"), QStringLiteral("Plan B")}},
            true);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(operation(0), Operation::update);
        // Takes the signal off the spy, so the next wait starts from zero and the edit below
        // becomes signal 0.
        QCOMPARE(finished.takeFirst().at(2).toBool(), false);
        QCOMPARE(fixture.storage.loadLocalEvents().first().title, QStringLiteral("Plan"));

        // The shown event, as a view hands it back with a field edited.
        const QVariant edit = viewModel->eventById(uuidText(stored.id))
                                  .value<CalendarEventGadget>()
                                  .withChanges({{QStringLiteral("title"), QStringLiteral("Plan B")}});
        // The edit is a full event with one field changed, not a map of changes; that is why the
        // location and markers survive.
        viewModel->updateEvent(edit, true);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(operation(0), Operation::update);
        QCOMPARE(finished.first().at(1).toString(), uuidText(stored.id));
        QCOMPARE(finished.first().at(2).toBool(), true);
        const CalendarEvent after = fixture.storage.loadLocalEvents().first();
        QCOMPARE(after.title, QStringLiteral("Plan B"));
        QCOMPARE(after.location, QStringLiteral("Room 1"));
        QCOMPARE(after.metadata, stored.metadata);

        // Works from the id alone. 12:07 goes to the quarter at 12:00.
        viewModel->moveEvent(uuidText(stored.id), at(2026, 3, 25, 12, 7).toDateTime());
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(operation(1), Operation::move);
        QCOMPARE(local(fixture.storage.loadLocalEvents().first().startTime),
            QStringLiteral("2026-03-25 12:00"));

        // Text that is no id still ends in a signal, with false, so a view that waits for the
        // answer gets one.
        viewModel->deleteEvent(QStringLiteral("not an id"));
        QTRY_COMPARE(finished.size(), 3);
        QCOMPARE(operation(2), Operation::deletion);
        QCOMPARE(finished.last().at(2).toBool(), false);
        QCOMPARE(fixture.storage.loadLocalEvents().size(), 1);
    }
};

TOVRELA_TEST_MAIN(tst_CalendarViewModel)
#include "tst_CalendarViewModel.moc"
