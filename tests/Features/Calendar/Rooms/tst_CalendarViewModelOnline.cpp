// TOVRELA_TEST_NEEDS_SESSION_BUS: signing in keeps the refresh token in a real gnome-keyring.

#include "Features/Calendar/Editor/EventEditorDraft.h"
#include "Features/Calendar/Model/CalendarDrawerModel.h"
#include "Features/Calendar/Model/CalendarListModel.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Rooms/TaskBlockScheduler.h"
#include "Services/AppUndoManager.h"
#include "Services/CalendarService.h"
#include "Services/GoogleCalendarService.h"
#include "Utilities/Clock.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/GoogleCalendarFixture.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <memory>

// The calendar view model against its real back ends: the Google client talking to the fake
// Google server (through a relay that can hold answers back), the system store over a
// temporary calendars folder, and the offline store in a temporary Documents folder.

namespace {

// The calendar id doubles as the key in the visibility store and as the calendarId of events, so
// the same constant is used for seeding the fake server, choosing calendars and checking
// selections.
const QString work = QStringLiteral("work@example.com");
// The "#" has to be escaped in a request path, where it would otherwise start a URL fragment.
// Tests that single out this calendar's requests therefore match "team%23ops", not the id as
// written here.
const QString team = QStringLiteral("team#ops@group.calendar.google.com");

// Not part of the calendars that Online sets up. The tests that need a calendar with the "reader"
// role add it to the fake server themselves, before signing in.
const QString holidays = QStringLiteral("en.german#holiday@group.v.calendar.google.com");

// One entry in the shape of Google's calendar list. The role defaults to "owner"; passing "reader"
// gives a calendar that can be shown but not written to.
QJsonObject googleCalendarEntry(const QString &id, const QString &name, bool primary,
    const QString &accessRole = QStringLiteral("owner"))
{
    return QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("summary"), name},
        {QStringLiteral("primary"), primary}, {QStringLiteral("accessRole"), accessRole},
        {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")},
        {QStringLiteral("backgroundColor"), QStringLiteral("#9fe1e7")}};
}

// Qt::ISODate leaves out milliseconds. Nothing is lost here, because the times the tests pass in
// are whole minutes.
QString iso(Date date)
{
    return date.toDateTime().toString(Qt::ISODate);
}

// An event as Google's JSON has it, without an id: a test that needs the id reads it back from the
// fake server. The length is given in minutes and addingTimeInterval() counts seconds, so today(9)
// with the default 60 becomes 9:00 plus 3600 s, ending at 10:00.
QJsonObject googleEvent(const QString &title, Date start, double minutes = 60)
{
    return QJsonObject {{QStringLiteral("summary"), title},
        {QStringLiteral("status"), QStringLiteral("confirmed")},
        {QStringLiteral("start"), QJsonObject {{QStringLiteral("dateTime"), iso(start)}}},
        {QStringLiteral("end"),
            QJsonObject {{QStringLiteral("dateTime"), iso(start.addingTimeInterval(minutes * 60))}}}};
}

// Sets only the title and the times. An event meant for the system store needs its calendarId
// filled in by the caller before createEvent(), and an all-day or repeating event needs those
// members set as well.
CalendarEvent makeEvent(const QString &title, Date start, double minutes = 60)
{
    CalendarEvent event;
    event.title = title;
    event.startTime = start;
    event.endTime = start.addingTimeInterval(minutes * 60);
    return event;
}

// Sorted, so comparisons do not depend on the order in which calendars answer; expected lists must
// be written in that order too, such as "Dentist" before "Standup". Duplicates are kept, so an
// event stored twice shows up as two equal entries and fails the comparison.
QStringList titles(const QList<CalendarEvent> &events)
{
    QStringList result;
    for (const CalendarEvent &event : events)
        result.append(event.title);
    std::sort(result.begin(), result.end());
    return result;
}

// Returns the first match only, so it cannot tell the occurrences of a series apart, as they share
// one title. Callers that dereference the result directly rely on the event having been seeded
// before.
std::optional<CalendarEvent> withTitle(const QList<CalendarEvent> &events, const QString &title)
{
    for (const CalendarEvent &event : events) {
        if (event.title == title)
            return event;
    }
    return std::nullopt;
}

// Every .ics file of a calendar folder with its bytes.
QHash<QString, QByteArray> icsFiles(const QString &path)
{
    // Comparing two of these hashes checks the file names and every byte, so a rewritten file
    // differs even if the event in it means the same. A folder that does not exist gives an empty
    // hash.
    QHash<QString, QByteArray> contents;
    const QDir folder(path);
    for (const QString &name : folder.entryList({QStringLiteral("*.ics")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        // A file that cannot be opened is left out, so it counts as missing when two snapshots are
        // compared.
        if (file.open(QIODevice::ReadOnly))
            contents.insert(name, file.readAll());
    }
    return contents;
}

// The short name lets the tests wait for work they started without awaiting it, such as the loads
// that follow a sign-in. Checks made before that wait could see a state half way through.
const auto everyOperationEnded = GoogleCalendarFixture::everyOperationEnded;

// Today in the tests: Wednesday 25 March 2026, 10:00 in Berlin.
Date today(int hour, int minute = 0)
{
    // The zone is fixed, so the tests do not depend on the machine's own. Offsets in multiples of
    // 86400 s that pass 29 March 2026, when Berlin goes to summer time, land an hour later on the
    // clock: today(0) plus 60 days is 24 May, 01:00.
    return TestDates::inZone(QTimeZone("Europe/Berlin"), 2026, 3, 25, hour, minute);
}

// Adds to the shared fixture two Google calendars and an independent handle on the system store.
// Tests seed the back ends and choose calendars first and make the view model afterwards, so that
// its start-up loads already find everything; a test that makes it earlier is checking how it
// follows a later change.
struct Online : GoogleCalendarFixture
{
    Online()
    {
        // Work is the primary calendar and Team is not. Together with the one system calendar this
        // gives the three calendars that the tests count once signed in.
        google.calendars = {googleCalendarEntry(work, QStringLiteral("Work"), true),
            googleCalendarEntry(team, QStringLiteral("Team"), false)};
        // value(0) gives a default-constructed calendar if the store offers none, so the id would
        // then be empty instead of the access going out of bounds.
        systemCalendarId = awaitTask(system().fetchCalendars()).value(0).id;
    }

    // A second handle on the same calendars folder, as another program would have.
    CalendarService &system()
    {
        // The constructor makes the first call and so builds the service; later calls share it.
        // The returned reference stays valid for as long as this object lives.
        if (!m_system)
            m_system = std::make_unique<CalendarService>(calendarsPath());
        return *m_system;
    }
    QList<CalendarEvent> systemEvents()
    {
        // The window runs from 40 days before today to 60 days after, 13 February to 24 May 2026.
        // It is this wide so that an event written to a wrong day nearby still shows up, and an
        // empty list can be read as nothing stored.
        return awaitTask(system().getEventsForDateRange(today(0).addingTimeInterval(-40 * 86400.0),
            today(0).addingTimeInterval(60 * 86400.0)));
    }

    // "Google event" at 9:00 in Work, "System event" at 13:00 in the system store and
    // "Offline event" at 11:00 in the offline store; the system and offline ones as written.
    std::pair<CalendarEvent, CalendarEvent> seedEveryBackEnd()
    {
        google.addEvent(work, googleEvent("Google event", today(9)));
        CalendarEvent systemEvent = makeEvent("System event", today(13));
        systemEvent.calendarId = systemCalendarId;
        // The store's answer is not used: the pair returned below holds the system event as it was
        // handed in. The offline event, in contrast, is the copy that createLocalEvent() answered
        // with, so its id is the one the offline store knows.
        awaitTask(system().createEvent(systemEvent));
        const CalendarEvent offlineEvent
            = awaitTask(offline.createLocalEvent(makeEvent("Offline event", today(11))));
        return {systemEvent, offlineEvent};
    }

    // Settled: its start-up loads have ended.
    // "Plan" at 9:00 in Work at Google or in the system calendar; both calendars are shown.
    void addPlan(bool atGoogle)
    {
        // The two branches store the same hour, 9:00 to 10:00, so one test body can check both
        // back ends against the same times.
        if (atGoogle) {
            google.addEvent(work, googleEvent("Plan", today(9)));
        } else {
            CalendarEvent plan = makeEvent("Plan", today(9));
            plan.calendarId = systemCalendarId;
            awaitTask(system().createEvent(plan));
        }
        // Chosen before the view model exists, so its first load already asks for the calendar
        // that holds "Plan" and no toggling is needed.
        visibility.setVisibleIDs({work, systemCalendarId});
    }
    // Today's events of Work at Google or of the system calendar, as another reader sees them.
    QList<CalendarEvent> storedToday(bool atGoogle)
    {
        // The system branch returns the whole window of systemEvents(), not just one day. Callers
        // that take the first entry, or count the entries, rely on "Plan" being the only event
        // stored there.
        if (!atGoogle)
            return systemEvents();
        GoogleAuthManager *manager = session.manager.get();
        // A client of its own reads the fake server directly, so neither the view model's event
        // list nor its cache can hide what is really stored. The lambda keeps a plain pointer to
        // the manager; that holds because the reader is used up before this method returns.
        GoogleCalendarService reader([manager] { return manager->accessToken(); }, google.baseURL());
        return awaitTask(reader.fetchEvents(work, today(0), today(0).addingTimeInterval(86400)));
    }

    // With settled false it returns while the start-up loads still run. A test needs that when the
    // proxy is holding their answers back, since settle() waits for every operation to end.
    // Calling it again in the same test stands for a fresh load, with nothing carried over from
    // the first view model's memory.
    std::unique_ptr<CalendarViewModel> makeViewModel(bool settled = true)
    {
        // Qualified because this method hides the fixture's method of the same name; an
        // unqualified call would find this one again.
        auto viewModel = GoogleCalendarFixture::makeViewModel(dir.path());
        // Signed out, the offline events are read once a screen asks for its range, as one
        // does when it appears.
        if (!viewModel->isSignedIn())
            viewModel->startLoadEvents();
        if (settled)
            settle(*viewModel);
        return viewModel;
    }

    // Lets the start-up loads (and the session observer's) finish.
    static void settle(CalendarViewModel &viewModel)
    {
        // A failed QVERIFY returns from this helper only. The failure is recorded, but the test
        // that called makeViewModel() goes on running with a view model that has not settled.
        QVERIFY(everyOperationEnded());
        QVERIFY(!viewModel.isLoading());
    }

    // The id of the first calendar in the temporary calendars folder. It is also the name of that
    // calendar's subfolder, where tests look for its .ics files.
    QString systemCalendarId;

private:
    // As a member of the derived struct it is destroyed before the fixture's own members, so the
    // service is gone before the temporary folder it works on.
    std::unique_ptr<CalendarService> m_system;
};

} // namespace

// Qt Test calls init() and cleanup() around every test and every data row, so each row starts with
// its own Online and its own set of stores, and no row can lean on events another one left behind.
class tst_CalendarViewModelOnline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        GoogleCalendarFixture::reset();
        // The clock is set before Online is built, so whatever is constructed from here on takes
        // 25 March 2026, 10:00 as the present. The seeded hours, such as today(9) and today(15),
        // then lie in the week the view model loads.
        Clock::setManual(today(10));
        m_online = std::make_unique<Online>();
    }
    void cleanup()
    {
        // The session's console lines belong to m_online, so they have to be printed before it is
        // destroyed. They are shown for failed tests only.
        if (QTest::currentTestFailed())
            qWarning().noquote() << m_online->session.consoleLines.join(u'\n');
        // Online goes first and the clock is reset afterwards, so nothing it owns is still alive
        // when the time jumps from the manual clock back to the real one.
        m_online.reset();
        Clock::reset();
    }

    // One view model lives through signed out, signed in, signed out and signed in again. Nothing
    // tells it to switch: after each change the test only waits, so calendars, events and
    // selection must follow the session by themselves.
    void signInAndOutSwitchSources()
    {
        Online &o = *m_online;
        o.google.addEvent(work, googleEvent("Standup", today(9)));
        awaitTask(o.system().createEvent([&] {
            CalendarEvent e = makeEvent("Dentist", today(15));
            e.calendarId = o.systemCalendarId;
            return e;
        }()));
        awaitTask(o.offline.createLocalEvent(makeEvent("Offline note", today(11))));

        auto viewModel = o.makeViewModel();
        QVERIFY(viewModel->isOfflineMode());
        QCOMPARE(titles(viewModel->events()), QStringList {"Offline note"});
        QVERIFY(!viewModel->errorMessage());
        // Signed out, not a single calendar request may go out; the offline list must come from
        // the offline store alone.
        QVERIFY(o.session.server.requestsTo(QStringLiteral("/calendar/v3")).isEmpty());

        QVERIFY(o.session.signIn());
        QVERIFY(everyOperationEnded());
        QVERIFY(!viewModel->isOfflineMode());
        QCOMPARE(titles(viewModel->events()), QStringList {"Standup"});
        // Work, Team and the system calendar. Google's come first, so the first entry has a Google
        // id and the last has none.
        QCOMPARE(viewModel->calendars().size(), 3);
        QVERIFY(viewModel->calendars().at(0).googleCalendarId);
        QVERIFY(!viewModel->calendars().at(2).googleCalendarId);
        // The primary Google calendar is chosen when nothing valid was selected.
        QVERIFY(viewModel->selectedCalendars().contains(work));
        // "Dentist" was in the system store all along but stayed hidden, because only the primary
        // calendar had been chosen. Toggling adds its calendar to the choice.
        viewModel->toggleCalendar(o.systemCalendarId);
        QVERIFY(everyOperationEnded());
        QCOMPARE(titles(viewModel->events()), (QStringList {"Dentist", "Standup"}));
        QVERIFY(!viewModel->errorMessage());

        // An event made here goes into localEvents() and waits there for a sync. The checks after
        // the sign-out require that it is still there, and that it is not mixed into events(),
        // which then lists the offline store.
        awaitTask(viewModel->createEvent(makeEvent("Unsynced", today(17))));
        awaitTask(o.session.manager->signOut());
        QVERIFY(everyOperationEnded());
        QVERIFY(viewModel->isOfflineMode());
        QCOMPARE(titles(viewModel->events()), QStringList {"Offline note"});
        QCOMPARE(viewModel->calendars().size(), 1);
        QCOMPARE(viewModel->calendars().first().id, QStringLiteral("local-offline-calendar"));
        QCOMPARE(titles(viewModel->localEvents()), QStringList {"Unsynced"});
        QVERIFY(!viewModel->errorMessage());
        // The cache has to be emptied with the session; otherwise Google's events could still be
        // served from it after the sign-out.
        QVERIFY(viewModel->eventCache().isEmpty());

        // Signed in again: the calendars chosen before are shown again, not the offline one.
        QVERIFY(o.session.signIn());
        QVERIFY(everyOperationEnded());
        QCOMPARE(titles(viewModel->events()), (QStringList {"Dentist", "Standup"}));
        QCOMPARE(o.visibility.visibleIDs(), (QSet<QString> {work, o.systemCalendarId}));
    }

    void theChosenCalendarsOutliveTheOfflineCalendar_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("signed out and in again") << false;
        // A new start shows the offline calendar until the saved session is restored.
        QTest::newRow("a restart") << true;
    }

    void theChosenCalendarsOutliveTheOfflineCalendar()
    {
        QFETCH(bool, restart);
        Online &o = *m_online;
        o.google.addEvent(work, googleEvent("Standup", today(9)));
        o.google.addEvent(team, googleEvent("Team sync", today(14)));
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        // Work is already chosen, as the primary calendar, because no choice was stored before.
        // These two toggles add to it and give the set of three that must survive.
        viewModel->toggleCalendar(team);
        viewModel->toggleCalendar(o.systemCalendarId);
        QVERIFY(everyOperationEnded());
        const QSet<QString> chosen {work, team, o.systemCalendarId};
        QCOMPARE(viewModel->selectedCalendars(), chosen);

        if (restart) {
            // The old view model is gone before the session restarts, as at the end of a program
            // run. The new one is made before restore(), so it starts offline and must take up the
            // stored choice when the session arrives later, without having replaced it by the
            // offline calendar meanwhile.
            viewModel.reset();
            o.session.restart();
            viewModel = o.makeViewModel();
            QVERIFY(viewModel->isOfflineMode());
            o.session.manager->restore();
        } else {
            awaitTask(o.session.manager->signOut());
            QVERIFY(everyOperationEnded());
            QVERIFY(viewModel->isOfflineMode());
            QVERIFY(o.session.signIn());
        }
        // restore() is not awaited, so the switch to online comes at some later turn of the event
        // loop; QTRY_VERIFY keeps the loop running until then.
        QTRY_VERIFY(!viewModel->isOfflineMode());
        QVERIFY(everyOperationEnded());
        QCOMPARE(viewModel->selectedCalendars(), chosen);
        // As the next start reads it.
        QStringList stored = QSettings().value(CalendarVisibilityStore::storageKey()).toStringList();
        // A QSet has no fixed order, so both lists are sorted before they are compared.
        stored.sort();
        QStringList expected(chosen.cbegin(), chosen.cend());
        expected.sort();
        QCOMPARE(stored, expected);
        QCOMPARE(titles(viewModel->events()), (QStringList {"Standup", "Team sync"}));
    }

    // The system store refused for a while: its calendar is not loaded, so it is not known to
    // be gone, and stays chosen for when the store answers again.
    void aRefusedSystemStoreKeepsItsCalendarChosen()
    {
        Online &o = *m_online;
        o.visibility.setVisibleIDs({work, o.systemCalendarId});
        const QString folder = o.calendarsPath();
        QVERIFY(QDir(folder).removeRecursively());
        // A plain file now stands where the calendars folder should be, so the store can neither
        // list the path nor create calendars below it. Google is not affected.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        // Only Google's two calendars load. The failure must not empty the list, but it has to be
        // reported, and the stored choice must still name the missing system calendar.
        QCOMPARE(viewModel->calendars().size(), 2);
        QVERIFY(viewModel->errorMessage());
        QCOMPARE(o.visibility.visibleIDs(), (QSet<QString> {work, o.systemCalendarId}));

        // With the file gone the path is free again. The reload has to offer the system calendar
        // under the same id as before, or the choice kept above would match nothing.
        QVERIFY(QFile::remove(folder));
        viewModel->loadCalendars();
        QVERIFY(everyOperationEnded());
        QCOMPARE(viewModel->calendars().size(), 3);
        QCOMPARE(viewModel->selectedCalendars(), (QSet<QString> {work, o.systemCalendarId}));
    }

    // The rows combine two session states, four kinds of event, three outcomes and update or
    // delete: 2 x 4 x 3 x 2 = 48. "ok" leaves the target as it is, "false" makes it impossible to
    // find by calendar or id, and "throws" makes the back end fail.
    void routing_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("deletion");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("error");

        const QStringList kinds {"google", "system", "local", "offline"};
        const QStringList outcomes {"ok", "false", "throws"};
        for (const bool signedIn : {true, false}) {
            for (const QString &kind : kinds) {
                for (const QString &outcome : outcomes) {
                    for (const bool deletion : {false, true}) {
                        // The starting rule is that only "ok" succeeds; the conditions below are
                        // the exceptions. For "in google false delete" it starts as false and is
                        // turned to true further down, while "in google false update" stays false.
                        bool result = outcome == QStringLiteral("ok");
                        QString error;
                        // Only the start of the message is given, since the rest depends on the
                        // back end's own error; routing() compares just that many characters.
                        // Local and offline events have no failing back end here, so for them
                        // "throws" acts like "false" and expects no message of this kind.
                        if (signedIn && outcome == QStringLiteral("throws")
                            && (kind == QStringLiteral("google") || kind == QStringLiteral("system")))
                            error = deletion ? QStringLiteral("Failed to delete event: ")
                                             : QStringLiteral("Failed to update event: ");
                        // A deletion of a Google or system event whose calendar is not loaded
                        // still finds it: deletions go by the event's own identity.
                        if (signedIn && outcome == QStringLiteral("false") && deletion
                            && (kind == QStringLiteral("google") || kind == QStringLiteral("system")))
                            result = true;
                        // Signed out, Google and system events are out of reach: the offline
                        // store does not hold them.
                        if (!signedIn && (kind == QStringLiteral("google") || kind == QStringLiteral("system")))
                            result = false;
                        // Signed in, offline events are not loaded; the offline calendar is
                        // not among the calendars, so an update has nowhere to go, and a
                        // deletion (no Google id) goes to the system store, which lacks it.
                        if (signedIn && kind == QStringLiteral("offline")) {
                            result = false;
                            if (deletion)
                                error = QStringLiteral("Failed to delete event: ");
                        }
                        // The result is passed twice, once for the "result" column and once for
                        // "changed": in these rows the call answers true exactly when the stored
                        // event changes.
                        QTest::addRow("%s %s %s %s", signedIn ? "in" : "out", qPrintable(kind),
                            qPrintable(outcome), deletion ? "delete" : "update")
                            << signedIn << kind << outcome << deletion << result << result << error;
                    }
                }
            }
        }
    }

    // All four places hold one event in each row, whichever kind is tested. That way the test can
    // check that the right one changed and also that the three others were left alone.
    void routing()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, kind);
        QFETCH(QString, outcome);
        QFETCH(bool, deletion);
        QFETCH(bool, result);
        QFETCH(bool, changed);
        QFETCH(QString, error);
        Online &o = *m_online;

        const auto [systemEvent, offlineEvent] = o.seedEveryBackEnd();
        o.visibility.setVisibleIDs({work, o.systemCalendarId});
        if (signedIn)
            QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        awaitTask(viewModel->createEvent(makeEvent("Local event", today(16))));
        // Clears the undo history after seeding, so that canUndo() further down answers for the
        // tested call alone.
        AppUndoManager::shared().resetForTesting();

        CalendarEvent target;
        if (kind == QStringLiteral("google") || kind == QStringLiteral("system")) {
            if (signedIn) {
                const auto loaded = withTitle(viewModel->events(),
                    kind == QStringLiteral("google") ? "Google event" : "System event");
                QVERIFY(loaded);
                target = *loaded;
            } else {
                // As a view would still hold it from before the sign-out.
                target = kind == QStringLiteral("google") ? makeEvent("Google event", today(9))
                                                          : systemEvent;
                if (kind == QStringLiteral("google")) {
                    // The Google id is what ties the copy to the event on the server. makeEvent()
                    // does not set it, so it is taken from the fake.
                    target.googleEventId = o.google.eventsOf(work).first().value(u"id").toString();
                    target.calendarId = work;
                }
            }
        } else if (kind == QStringLiteral("local")) {
            target = viewModel->localEvents().first();
        } else {
            target = offlineEvent;
        }

        if (outcome == QStringLiteral("false")) {
            if (kind == QStringLiteral("google") || kind == QStringLiteral("system"))
                target.calendarId = QStringLiteral("a calendar that is not loaded");
            else if (kind == QStringLiteral("local"))
                target.id = QUuid::createUuid();
            else
                target.id = QUuid::createUuid();
        } else if (outcome == QStringLiteral("throws")) {
            // For Google, twenty failures are queued because the client asks again after a 500; a
            // single one could be made good by the repeated request and the call would succeed
            // after all.
            if (kind == QStringLiteral("google")) {
                // A change goes as PUT or PATCH, depending on what the client sends.
                for (const QByteArray &method : deletion ? QList<QByteArray> {"DELETE"}
                                                        : QList<QByteArray> {"PUT", "PATCH"})
                    o.google.failRequests(method, 500,
                        FakeGoogleCalendar::errorBody(500, QStringLiteral("Backend Error")), 20);
            } else if (kind == QStringLiteral("system")) {
                // Removed by another program behind the view model's back.
                const auto stored = withTitle(o.systemEvents(), QStringLiteral("System event"));
                QVERIFY(stored);
                // Deleted through the second handle, so the view model's list still holds the
                // event and the call below works from a copy whose file is gone.
                QVERIFY(awaitTask(o.system().deleteEvent(*stored)));
            } else {
                target.id = QUuid::createUuid();
            }
        }

        // Forgets the requests of the start-up loads, so the check for signed-out rows sees only
        // what the tested call sent.
        o.session.server.clearRequests();
        CalendarEvent renamed = target;
        renamed.title = target.title + QStringLiteral(" renamed");
        const bool answered = deletion ? awaitTask(viewModel->deleteEvent(target))
                                       : awaitTask(viewModel->updateEvent(renamed, true));
        QCOMPARE(answered, result);
        QCOMPARE(viewModel->errorMessage().value_or(QString()).left(error.size()), error);
        // With an empty expected error the comparison above takes left(0), which is empty and
        // matches whatever message stands. The absence of a message therefore needs its own check.
        if (error.isEmpty())
            QVERIFY2(!viewModel->errorMessage(), qPrintable(viewModel->errorMessage().value_or(QString())));
        // Only what happened is undoable.
        QCOMPARE(AppUndoManager::shared().canUndo(), answered);
        if (!signedIn)
            QVERIFY(o.session.server.requestsTo(QStringLiteral("/calendar/v3")).isEmpty());

        // The back end the event lives in shows the change, and no other one does.
        const QString expectedTitle = deletion ? QString() : renamed.title;
        // Each list is read from where the events are kept: the fake server, the second handle on
        // the calendars folder, the offline storage and the view model's own list of unsynced
        // events. The view model's events() would not show a change written to the wrong place.
        const auto googleNow = o.googleTitles(work);
        const auto systemNow = titles(o.systemEvents());
        const auto offlineNow = titles(o.storage.loadLocalEvents());
        const auto localNow = titles(viewModel->localEvents());
        // Works out the titles one back end should hold. For "in google ok update", Google is
        // expected to have "Google event renamed" and the others their original title; for the
        // deletion, Google's list is empty. If the call changed nothing, the original title must
        // still be there.
        const auto expect = [&](const QStringList &now, const QString &original, bool mine) {
            QStringList wanted;
            if (!(mine && changed && deletion))
                wanted.append(mine && changed ? expectedTitle : original);
            // In these rows the test itself removed the system event beforehand, so the store is
            // expected to be empty whatever the call did. An entry here would mean that the call
            // wrote the event anew.
            if (kind == QStringLiteral("system") && outcome == QStringLiteral("throws")
                && original == QStringLiteral("System event"))
                wanted.clear();
            QCOMPARE(now, wanted);
        };
        expect(googleNow, QStringLiteral("Google event"), kind == QStringLiteral("google"));
        expect(systemNow, QStringLiteral("System event"), kind == QStringLiteral("system"));
        expect(offlineNow, QStringLiteral("Offline event"), kind == QStringLiteral("offline"));
        expect(localNow, QStringLiteral("Local event"), kind == QStringLiteral("local"));
    }

    void undoAndRedoWalkThroughTheEventsBackEnd_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("operation");
        for (const char *kind : {"google", "system"}) {
            for (const char *operation : {"update", "delete", "move", "resize"})
                QTest::addRow("%s %s", kind, operation) << QString::fromLatin1(kind)
                                                        << QString::fromLatin1(operation);
        }
    }

    // Makes one change and then walks undo, redo, undo, loading the events again before each
    // check. The same closures check each state twice, so the second undo must restore the
    // original as exactly as the first one did.
    void undoAndRedoWalkThroughTheEventsBackEnd()
    {
        QFETCH(QString, kind);
        QFETCH(QString, operation);
        Online &o = *m_online;
        const QUuid listId = QUuid::createUuid();
        if (kind == QStringLiteral("google")) {
            QJsonObject block = googleEvent("Block", today(9));
            // The two branches seed the same task block in each back end's own form: Google takes
            // the markers as private extended properties with text values, the system store
            // through markAsTaskBlock().
            block.insert(QStringLiteral("extendedProperties"),
                QJsonObject {{QStringLiteral("private"),
                    QJsonObject {{QStringLiteral("isTaskBlock"), QStringLiteral("true")},
                        {QStringLiteral("taskListId"), uuidText(listId)}}}});
            o.google.addEvent(work, block);
        } else {
            CalendarEvent block = makeEvent("Block", today(9));
            block.calendarId = o.systemCalendarId;
            block.markAsTaskBlock(listId);
            awaitTask(o.system().createEvent(block));
        }
        o.visibility.setVisibleIDs({work, o.systemCalendarId});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        const auto loaded = withTitle(viewModel->events(), QStringLiteral("Block"));
        QVERIFY(loaded);
        // Where the back end keeps the markers, every step below keeps them too.
        const bool keepsMarkers = loaded->isTaskBlock();
        AppUndoManager::shared().resetForTesting();

        // Runs a full sync before each look, so the checks work on events loaded again and not on
        // the copy the operation left in memory.
        const auto stored = [&]() -> std::optional<CalendarEvent> {
            awaitTask(viewModel->performFullSync());
            return withTitle(viewModel->events(), QStringLiteral("Block"));
        };
        // The time is converted to Berlin, so the expected hours hold in whatever zone the back
        // end returned it. A missing event gives an invalid QTime, which makes the QCOMPARE fail
        // and return before the lines after it dereference the empty optional.
        const auto startHour = [&](const std::optional<CalendarEvent> &event) {
            return event ? event->startTime.toDateTime().toTimeZone(QTimeZone("Europe/Berlin")).time()
                         : QTime();
        };

        bool done = false;
        if (operation == QStringLiteral("update")) {
            CalendarEvent changed = *loaded;
            changed.location = QStringLiteral("Room 7");
            done = awaitTask(viewModel->updateEvent(changed, true));
        } else if (operation == QStringLiteral("delete")) {
            done = awaitTask(viewModel->deleteEvent(*loaded));
        } else if (operation == QStringLiteral("move")) {
            // 14:05 is deliberately off the quarter-hour grid: the move is expected to snap to the
            // nearest quarter, 14:00, and to keep the length of one hour.
            done = awaitTask(viewModel->moveEvent(*loaded, today(14, 5)));
        } else {
            // Both ends snap to the nearest quarter hour: 8:50 becomes 8:45 and 11:10 becomes
            // 11:15, which is the length of 2.5 hours checked below.
            done = awaitTask(viewModel->resizeEvent(*loaded, today(8, 50), today(11, 10)));
        }
        QVERIFY(done);
        const auto checkChanged = [&] {
            const auto now = stored();
            if (operation == QStringLiteral("update")) {
                QVERIFY(now);
                QCOMPARE(now->location, QStringLiteral("Room 7"));
            } else if (operation == QStringLiteral("delete")) {
                QVERIFY(!now);
            } else if (operation == QStringLiteral("move")) {
                QCOMPARE(startHour(now), QTime(14, 0));
                QCOMPARE(now->endTime.timeIntervalSince(now->startTime), 3600.0);
            } else {
                QCOMPARE(startHour(now), QTime(8, 45));
                QCOMPARE(now->endTime.timeIntervalSince(now->startTime), 2.5 * 3600);
            }
            if (now && keepsMarkers) {
                QVERIFY(now->isTaskBlock());
                QCOMPARE(now->taskListId(), listId);
            }
        };
        const auto checkOriginal = [&] {
            const auto now = stored();
            QVERIFY(now);
            QCOMPARE(startHour(now), QTime(9, 0));
            QCOMPARE(now->endTime.timeIntervalSince(now->startTime), 3600.0);
            // A back end may give back an emptied location as no value or as an empty string; both
            // count as the original state.
            QVERIFY(!now->location || now->location->isEmpty());
            if (keepsMarkers) {
                QVERIFY(now->isTaskBlock());
                QCOMPARE(now->taskListId(), listId);
            }
            // The undo must write the event back to where it came from. Had it been put among the
            // unsynced events instead, it would appear here.
            QVERIFY(viewModel->localEvents().isEmpty());
        };
        checkChanged();
        awaitTask(AppUndoManager::shared().undo());
        checkOriginal();
        awaitTask(AppUndoManager::shared().redo());
        checkChanged();
        awaitTask(AppUndoManager::shared().undo());
        checkOriginal();
        // After undo, redo and undo the single step lies on the redo side. A count above one would
        // mean that replaying the change had registered itself as a new step.
        QCOMPARE(AppUndoManager::shared().undoStackNames().size(), 0);
        QCOMPARE(AppUndoManager::shared().redoStackNames().size(), 1);
        // Every copy is one event in its back end.
        if (kind == QStringLiteral("google"))
            QCOMPARE(o.googleTitles(work), QStringList {"Block"});
        else
            QCOMPARE(titles(o.systemEvents()), QStringList {"Block"});
    }

    // Another device or program changes one member of an event; an edit of another member
    // from the copy read before (with or without a reload in between), and its undo, leave
    // that change in place.
    void anEditFromAnOlderCopyKeepsTheOtherSidesChange_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("reload");
        for (const char *kind : {"google", "system"}) {
            for (const char *operation : {"rename", "move"}) {
                for (const bool reload : {false, true})
                    QTest::addRow("%s %s %s", kind, operation, reload ? "after a reload" : "no reload")
                        << QString::fromLatin1(kind) << QString::fromLatin1(operation) << reload;
            }
        }
    }

    void anEditFromAnOlderCopyKeepsTheOtherSidesChange()
    {
        QFETCH(QString, kind);
        QFETCH(QString, operation);
        QFETCH(bool, reload);
        Online &o = *m_online;
        const bool google = kind == u"google";
        o.addPlan(google);
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        // This copy is kept through the whole test and goes stale on purpose: it holds no
        // location, while the back end soon holds "Annex".
        const std::optional<CalendarEvent> first = withTitle(viewModel->events(), "Plan");
        QVERIFY(first);
        AppUndoManager::shared().resetForTesting();

        // Elsewhere: a phone, or another program writing the calendars folder.
        if (google) {
            o.google.changeEvent(work, *first->googleEventId,
                QJsonObject {{QStringLiteral("location"), QStringLiteral("Annex")}});
        } else {
            // Reads the stored event, changes one member and writes it back through the second
            // handle, so the view model hears nothing of it from the call.
            CalendarEvent there = *withTitle(o.systemEvents(), "Plan");
            there.location = QStringLiteral("Annex");
            QVERIFY(awaitTask(o.system().updateEvent(there)));
        }
        if (reload) {
            awaitTask(viewModel->performFullSync());
            // Makes sure that the view model really has the newer version in these rows. The edit
            // below still starts from the older copy, as an editor that was open during the reload
            // would.
            QCOMPARE(withTitle(viewModel->events(), "Plan")->location, QStringLiteral("Annex"));
        }

        const auto stored = [&]() -> std::optional<CalendarEvent> {
            const QList<CalendarEvent> all = o.storedToday(google);
            return all.isEmpty() ? std::nullopt : std::optional<CalendarEvent>(all.first());
        };
        if (operation == u"rename") {
            // The copy has no location, so storing it whole would wipe out "Annex". Only the
            // member that differs from what was read, the title, may reach the back end.
            CalendarEvent renamed = *first;
            renamed.title = QStringLiteral("Plan B");
            QVERIFY(awaitTask(viewModel->updateEvent(renamed, true)));
            QCOMPARE(stored()->title, QStringLiteral("Plan B"));
        } else {
            // 14:00 lies on the quarter-hour grid, so the stored start can be compared with the
            // requested time directly.
            QVERIFY(awaitTask(viewModel->moveEvent(*first, today(14))));
            QCOMPARE(stored()->startTime, today(14));
        }
        QCOMPARE(stored()->location, QStringLiteral("Annex"));

        // The undo is held to the same rule as the edit: title and start return to "Plan" and
        // 9:00, but the location set elsewhere has to stay. Putting back a whole snapshot from
        // before the edit would lose it.
        awaitTask(AppUndoManager::shared().undo());
        const std::optional<CalendarEvent> undone = stored();
        QVERIFY(undone);
        QCOMPARE(undone->title, QStringLiteral("Plan"));
        QCOMPARE(undone->startTime, today(9));
        QCOMPARE(undone->location, QStringLiteral("Annex"));
        QVERIFY(!viewModel->errorMessage());
    }

    // Removed by another program after the view read it: the edit says so and writes no new
    // copy.
    void anEventDeletedElsewhereIsNotMadeAgain()
    {
        Online &o = *m_online;
        CalendarEvent plan = makeEvent("Plan", today(9));
        plan.calendarId = o.systemCalendarId;
        awaitTask(o.system().createEvent(plan));
        o.visibility.setVisibleIDs({work, o.systemCalendarId});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        // The copy must be taken before the deletion on the next line, as afterwards it stands for
        // an event that no longer exists in the store.
        CalendarEvent renamed = *withTitle(viewModel->events(), "Plan");
        QVERIFY(awaitTask(o.system().deleteEvent(*withTitle(o.systemEvents(), "Plan"))));

        renamed.title = QStringLiteral("Plan B");
        QVERIFY(!awaitTask(viewModel->updateEvent(renamed, true)));
        QVERIFY(viewModel->errorMessage());
        QVERIFY(o.systemEvents().isEmpty());
        // Looks at the files themselves, beyond what the store reports as events, so a file left
        // behind that is not read as an event in the window would be noticed too.
        QVERIFY(QDir(o.calendarsPath() + u'/' + o.systemCalendarId)
                    .entryList({QStringLiteral("*.ics")}, QDir::Files)
                    .isEmpty());
    }

    // Another device or program changes the very member the user changes too (the title both
    // times; a move there while the user lengthens the event here): the other side's value
    // stays, the user is told which change was not applied, and there is nothing to undo.
    void aChangeOfTheSameMemberOnBothSidesKeepsTheOtherSide_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("conflict");
        for (const char *kind : {"google", "system"}) {
            for (const char *conflict : {"title/title", "end/move"})
                QTest::addRow("%s %s", kind, conflict)
                    << QString::fromLatin1(kind) << QString::fromLatin1(conflict);
        }
    }

    void aChangeOfTheSameMemberOnBothSidesKeepsTheOtherSide()
    {
        QFETCH(QString, kind);
        QFETCH(QString, conflict);
        Online &o = *m_online;
        const bool google = kind == u"google";
        // Inside this test the name hides the titles() helper, so the helper cannot be called
        // here; the comparisons work on single members instead.
        const bool titles = conflict == u"title/title";
        o.addPlan(google);
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        const std::optional<CalendarEvent> first = withTitle(viewModel->events(), "Plan");
        QVERIFY(first);
        AppUndoManager::shared().resetForTesting();

        // Elsewhere: a phone, or another program writing the calendars folder.
        if (google) {
            o.google.changeEvent(work, *first->googleEventId,
                titles ? QJsonObject {{QStringLiteral("summary"), QStringLiteral("Plan (phone)")}}
                       : QJsonObject {{QStringLiteral("start"),
                                          QJsonObject {{QStringLiteral("dateTime"), iso(today(14))}}},
                           {QStringLiteral("end"),
                               QJsonObject {{QStringLiteral("dateTime"), iso(today(15))}}}});
        } else {
            // The other side's move changes start and end, to 14:00 and 15:00, while the user's
            // resize changes only the end. The end is therefore the one member both sides touched.
            CalendarEvent there = *withTitle(o.systemEvents(), "Plan");
            if (titles) {
                there.title = QStringLiteral("Plan (phone)");
            } else {
                there.startTime = today(14);
                there.endTime = today(15);
            }
            QVERIFY(awaitTask(o.system().updateEvent(there)));
        }

        // Here, from the copy read before.
        if (titles) {
            CalendarEvent renamed = *first;
            renamed.title = QStringLiteral("Plan B");
            // updateEvent() is expected to answer true although the title is not applied: the call
            // itself did not fail. What tells the user is the message checked below.
            QVERIFY(awaitTask(viewModel->updateEvent(renamed, true)));
        } else {
            // Asks for 9:00 to 10:30. Applying that end to the event moved elsewhere would give
            // 14:00 to 10:30, an end before its start, so the stored event must stay at 14:00 to
            // 15:00.
            QVERIFY(awaitTask(viewModel->resizeEvent(*first, first->startTime, today(10, 30))));
        }
        const QList<CalendarEvent> all = o.storedToday(google);
        // Exactly one event: the conflict must not be settled by storing a second copy next to the
        // first.
        QCOMPARE(all.size(), 1);
        if (titles) {
            QCOMPARE(all.first().title, QStringLiteral("Plan (phone)"));
        } else {
            QCOMPARE(all.first().title, QStringLiteral("Plan"));
            QCOMPARE(all.first().startTime, today(14));
            QCOMPARE(all.first().endTime, today(15));
        }
        QVERIFY(viewModel->errorMessage());
        QCOMPARE(*viewModel->errorMessage(),
            QStringLiteral("Your change to the %1 was not applied: it was changed elsewhere "
                           "meanwhile, and that change was kept.")
                .arg(titles ? u"title"_qs : u"end"_qs));
        QVERIFY(AppUndoManager::shared().undoStackNames().isEmpty());
    }

    // A save from the editor that changes nothing writes nothing on any back end: no request
    // to Google, no file written (so no new stamp or sequence, no changed occurrence, no end
    // rewritten), and no undo step.
    void aSaveThatChangesNothingWritesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("popover");
        for (const char *kind : {"google", "system", "system all-day", "system occurrence"}) {
            QTest::addRow("%s, edit panel", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, popover", kind) << QString::fromLatin1(kind) << true;
        }
    }

    void aSaveThatChangesNothingWritesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(bool, popover);
        Online &o = *m_online;
        if (kind == u"google") {
            o.google.addEvent(work, googleEvent("Plan", today(9)));
        } else {
            CalendarEvent plan = makeEvent("Plan", today(9));
            plan.calendarId = o.systemCalendarId;
            if (kind == u"system all-day") {
                // startOfDay() without a zone gives midnight in the machine's local time, unlike
                // today(). The end is the following midnight, so the event covers 25 March alone.
                plan.isAllDay = true;
                plan.startTime = Date::fromDateTime(QDate(2026, 3, 25).startOfDay());
                plan.endTime = Date::fromDateTime(QDate(2026, 3, 26).startOfDay());
            }
            if (kind == u"system occurrence")
                plan.recurrenceRule = QStringLiteral("FREQ=DAILY;COUNT=5");
            awaitTask(o.system().createEvent(plan));
        }
        o.visibility.setVisibleIDs({work, o.systemCalendarId});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        const QString folder = o.calendarsPath() + u'/' + o.systemCalendarId;
        // Taken after the view model has loaded, so the comparison at the end is about the save
        // only and not about anything written while the stores were opened.
        const QHash<QString, QByteArray> before = icsFiles(folder);
        AppUndoManager::shared().resetForTesting();

        // An occurrence: the series' second day.
        const Date start = kind == u"system occurrence" ? today(9).addingTimeInterval(86400) : today(9);
        std::optional<CalendarEvent> shown;
        // The title alone is not enough for the series, whose five occurrences share it. The start
        // singles out the one on 26 March at 9:00, where a careless save could split off a changed
        // occurrence. All-day events are taken by their flag, as their start is midnight and not
        // 9:00.
        for (const CalendarEvent &event : viewModel->events()) {
            if (event.title == u"Plan" && (event.isAllDay || event.startTime == start))
                shown = event;
        }
        QVERIFY(shown);
        EventEditorDraft draft;
        draft.loadEvent(*shown, viewModel->calendars());
        // The draft builds its event in two ways, one for each editor surface. Both must give back
        // the values they were loaded with, down to the end time, or the save would count as a
        // change.
        const std::optional<CalendarEvent> saved = popover ? draft.popoverEvent() : draft.panelEvent();
        QVERIFY(saved);
        // A save with nothing to write is still a success, so the editor can close on it.
        QVERIFY(awaitTask(viewModel->updateEvent(*saved, true)));

        QCOMPARE(o.google.requestCount("PATCH"), 0);
        QCOMPARE(o.google.requestCount("PUT"), 0);
        QCOMPARE(icsFiles(folder), before);
        QVERIFY(AppUndoManager::shared().undoStackNames().isEmpty());
        QVERIFY(!viewModel->errorMessage());
    }

    // Undo of a deletion brings back the same event: in the calendars folder the same file,
    // byte for byte, so the same UID; the same id in the offline store and among the events
    // made here.
    void anUndoneDeletionKeepsTheEventsIdentity_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("system") << u"system"_qs;
        QTest::newRow("offline") << u"offline"_qs;
        QTest::newRow("local") << u"local"_qs;
    }

    void anUndoneDeletionKeepsTheEventsIdentity()
    {
        QFETCH(QString, kind);
        Online &o = *m_online;
        const QString folder = o.calendarsPath() + u'/' + o.systemCalendarId;
        if (kind == u"system") {
            CalendarEvent plan = makeEvent("Plan", today(9));
            plan.calendarId = o.systemCalendarId;
            awaitTask(o.system().createEvent(plan));
            o.visibility.setVisibleIDs({o.systemCalendarId});
            QVERIFY(o.session.signIn());
        } else if (kind == u"offline") {
            awaitTask(o.offline.createLocalEvent(makeEvent("Plan", today(9))));
        }
        auto viewModel = o.makeViewModel();
        // Offline and system events are stored before the view model is made, so that its first
        // load finds them. An event of this kind exists only in the view model, which has to be
        // there first.
        if (kind == u"local")
            QVERIFY(awaitTask(viewModel->createEvent(makeEvent("Plan", today(9)))));
        // Looks for the event where its kind is kept. For the offline store that is the storage
        // itself, past the view model, so a restored event has to be written and not just shown.
        const auto current = [&]() -> std::optional<CalendarEvent> {
            if (kind == u"local")
                return withTitle(viewModel->localEvents(), "Plan");
            if (kind == u"offline")
                return withTitle(o.storage.loadLocalEvents(), "Plan");
            return withTitle(viewModel->events(), "Plan");
        };
        const std::optional<CalendarEvent> made = current();
        QVERIFY(made);
        const QHash<QString, QByteArray> before = icsFiles(folder);
        AppUndoManager::shared().resetForTesting();

        QVERIFY(awaitTask(viewModel->deleteEvent(*made)));
        QVERIFY(!current());
        awaitTask(AppUndoManager::shared().undo());
        // The undo can start further loads that it does not wait for; the list is read only once
        // those have ended.
        QVERIFY(everyOperationEnded());
        const std::optional<CalendarEvent> back = current();
        QVERIFY(back);
        QCOMPARE(back->id, made->id);
        QCOMPARE(icsFiles(folder), before);
        // Guards the comparison above, which would also hold for two empty snapshots. For the
        // other kinds the folder merely has to stay as it was.
        if (kind == u"system")
            QCOMPARE(before.size(), 1);
        QVERIFY(!viewModel->errorMessage());
    }

    // Google stored an event but its answer never arrived: the next sync finds each event
    // made, and Google holds one copy of every event.
    void aSyncWhoseAnswersAreLostMakesEachEventOnce_data()
    {
        QTest::addColumn<FakeGoogleCalendar::LostAnswer>("how");
        QTest::newRow("503 after storing") << FakeGoogleCalendar::LostAnswer::serviceUnavailable;
        QTest::newRow("connection closed after storing")
            << FakeGoogleCalendar::LostAnswer::connectionClosed;
    }

    void aSyncWhoseAnswersAreLostMakesEachEventOnce()
    {
        QFETCH(FakeGoogleCalendar::LostAnswer, how);
        Online &o = *m_online;
        o.visibility.setVisibleIDs({work});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        for (const char *title : {"First", "Second", "Third"})
            awaitTask(viewModel->createEvent(makeEvent(title, today(12))));
        // The answers to the first two creates are lost, though Google keeps both events. From the
        // client's side those uploads look failed, and a plain repeat would store them again.
        o.google.loseAnswers("POST", how, 2);
        // Up to three runs are allowed, since lost answers may leave events waiting. The limit
        // lets a sync that makes no progress end in the failed check below instead of looping for
        // good.
        for (int run = 0; run < 3 && !viewModel->localEvents().isEmpty(); ++run)
            awaitTask(viewModel->syncToAllCalendars());
        QVERIFY(viewModel->localEvents().isEmpty());
        QCOMPARE(o.googleTitles(work), (QStringList {"First", "Second", "Third"}));
        // Three inserts for three events, although two answers were lost: a repeated create has to
        // be recognised as the same event and not stored again.
        QCOMPARE(o.google.insertCount(), 3);
        QCOMPARE(viewModel->syncState(), CalendarViewModel::SyncState::completed);
    }

    void syncNeverUploadsTwice()
    {
        Online &o = *m_online;
        o.visibility.setVisibleIDs({work});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        awaitTask(viewModel->createEvent(makeEvent("First", today(12))));
        awaitTask(viewModel->createEvent(makeEvent("Second", today(13))));

        // Clicked twice while the first run waits for Google.
        o.proxy.holding = true;
        viewModel->startSyncToAllCalendars();
        QVERIFY(o.proxy.waitForHeld(1));
        QVERIFY(viewModel->isSyncing());
        viewModel->startSyncToAllCalendars();
        // Awaited while the first run is still held back by the proxy, so this returns only
        // because a call made during a run ends at once. If it queued or waited for that run, the
        // test would hang here.
        awaitTask(viewModel->syncToAllCalendars());
        // Holding is switched off before the release, so the later requests of the same run pass
        // straight through and do not get stuck in the proxy.
        o.proxy.holding = false;
        o.proxy.releaseAll();
        QVERIFY(everyOperationEnded());
        QVERIFY(!viewModel->isSyncing());
        QCOMPARE(o.google.insertCount(), 2);
        QCOMPARE(o.googleTitles(work), (QStringList {"First", "Second"}));
        // One sync writes each event to Google and to the system store, so both are checked for
        // doubles.
        QCOMPARE(titles(o.systemEvents()), (QStringList {"First", "Second"}));
        QVERIFY(viewModel->localEvents().isEmpty());
        QCOMPARE(viewModel->syncState(), CalendarViewModel::SyncState::completed);

        // A run that fails half way keeps what did not reach Google, and the retry writes the
        // system store no second time.
        awaitTask(viewModel->createEvent(makeEvent("Third", today(14))));
        awaitTask(viewModel->createEvent(makeEvent("Fourth", today(15))));
        // The second create stays unavailable through all its retries.
        o.google.failRequests("POST", 503, FakeGoogleCalendar::errorBody(503, "Unavailable"), 5, 1);
        // The last argument of failRequests() lets one create pass first. "Third" reaches Google
        // and leaves the list; "Fourth" meets the failures, stays among the local events and makes
        // the run count as failed.
        awaitTask(viewModel->syncToAllCalendars());
        QCOMPARE(titles(viewModel->localEvents()), QStringList {"Fourth"});
        QCOMPARE(viewModel->syncState(), CalendarViewModel::SyncState::failed);
        QCOMPARE(*viewModel->errorMessage(),
            QStringLiteral("1 event(s) still need Google sync – press Sync again after fixing issues."));
        // An event made while the retry runs is kept.
        o.proxy.holding = true;
        viewModel->startSyncToAllCalendars();
        QVERIFY(o.proxy.waitForHeld(1));
        awaitTask(viewModel->createEvent(makeEvent("Fifth", today(16))));
        o.proxy.holding = false;
        o.proxy.releaseAll();
        QVERIFY(everyOperationEnded());
        QVERIFY(!viewModel->isSyncing());
        QCOMPARE(o.googleTitles(work), (QStringList {"First", "Fourth", "Second", "Third"}));
        QCOMPARE(titles(o.systemEvents()), (QStringList {"First", "Fourth", "Second", "Third"}));
        // The run may remove only the events it uploaded itself. Clearing the whole list at its
        // end would lose "Fifth", which was added after the run had started.
        QCOMPARE(titles(viewModel->localEvents()), QStringList {"Fifth"});
        QVERIFY(!viewModel->errorMessage());
    }

    void taskBlocksStayBlocksAfterAReload()
    {
        Online &o = *m_online;
        o.visibility.setVisibleIDs({work, o.systemCalendarId});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        const QUuid listId = QUuid::createUuid();
        CalendarEvent drawn = makeEvent("Deep work", today(13), 90);
        drawn.calendarId = work;
        // One call is expected to store the block twice, at Google and in the system store. With
        // both calendars chosen, the reload below therefore shows two events titled "Deep work".
        QVERIFY(awaitTask(viewModel->taskBlocks()->createTaskBlockEvent(drawn, listId)));
        // Drawing a block must leave nothing in the undo history.
        QVERIFY(!AppUndoManager::shared().canUndo());

        // A second view model reads everything from the back ends, so markers that lived only in
        // the first one's memory would be missing here.
        auto reloaded = o.makeViewModel();
        QList<CalendarEvent> blocks = reloaded->events();
        blocks.removeIf([](const CalendarEvent &event) { return event.title != u"Deep work"; });
        QCOMPARE(blocks.size(), 2);
        // The Google id is what tells the two copies apart: Google's has one, the system store's
        // has none.
        const auto fromGoogle = std::find_if(blocks.cbegin(), blocks.cend(),
            [](const CalendarEvent &event) { return event.googleEventId.has_value(); });
        QVERIFY(fromGoogle != blocks.cend());
        const auto fromSystem = std::find_if(blocks.cbegin(), blocks.cend(),
            [](const CalendarEvent &event) { return !event.googleEventId.has_value(); });
        QVERIFY(fromSystem != blocks.cend());
        // The markers travel in the back ends' own fields.
        for (const CalendarEvent *copy : {&*fromGoogle, &*fromSystem}) {
            QVERIFY2(copy->isTaskBlock(), copy == &*fromGoogle ? "Google" : "system store");
            QCOMPARE(copy->taskListId(), listId);
        }
    }

    // What the Reminders tab does (through the editor's draft) is saved in each back end's own
    // form and shown again when the editor opens on the reloaded event.
    void remindersFromTheEditorReachEveryBackEnd_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"google", "system", "local", "offline"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void remindersFromTheEditorReachEveryBackEnd()
    {
        QFETCH(QString, kind);
        Online &o = *m_online;
        o.seedEveryBackEnd();
        o.visibility.setVisibleIDs({work, o.systemCalendarId});
        const bool signedIn = kind != u"offline";
        if (signedIn)
            QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        if (kind == u"local")
            awaitTask(viewModel->createEvent(makeEvent("Local event", today(16))));
        const QString title = kind == u"google" ? u"Google event"_qs
            : kind == u"system"                 ? u"System event"_qs
            : kind == u"local"                  ? u"Local event"_qs
                                                : u"Offline event"_qs;
        // Unsynced events are kept in a list of their own, so they are looked up there; the three
        // other kinds are among events().
        const auto find = [&](CalendarViewModel &model) {
            return withTitle(kind == u"local" ? model.localEvents() : model.events(), title);
        };
        const std::optional<CalendarEvent> target = find(*viewModel);
        QVERIFY(target);

        EventEditorDraft draft;
        draft.loadEvent(*target, viewModel->calendars());
        // The rows belong to the draft and are used again at the end, after a second loadEvent(),
        // which is expected to refill the same model.
        EventReminderListModel &rows = *draft.reminders();
        QCOMPARE(rows.rowCount(), 0);
        // Three new rows start as popup, 10 minutes. Row 0 is set to 30 minutes, row 2 to email,
        // and then row 1 is removed, so what remains is popup at 30 and email at 10. Removing from
        // the middle also checks that the rows around it keep their values.
        rows.add();
        rows.add();
        rows.add();
        rows.setMinutes(0, 30);
        rows.setMethod(2, u"email"_qs);
        rows.remove(1);
        const std::optional<CalendarEvent> saved = draft.popoverEvent();
        QVERIFY2(saved, qPrintable(draft.errorMessage()));
        QVERIFY(awaitTask(viewModel->updateEvent(*saved, true)));
        QVERIFY(everyOperationEnded());

        const QList<EventReminder> expected {{ReminderMethod::popup, 30}, {ReminderMethod::email, 10}};
        if (kind == u"google") {
            const QJsonObject reminders = o.google.eventsOf(work).first().value(u"reminders").toObject();
            // useDefault has to be false: Google applies an event's own overrides only when the
            // calendar's default reminders are switched off for it.
            QCOMPARE(reminders.value(u"useDefault"), QJsonValue(false));
            QCOMPARE(reminders.value(u"overrides").toArray().size(), 2);
            QCOMPARE(reminders.value(u"overrides").toArray()[1].toObject().value(u"method").toString(),
                u"email"_qs);
        } else if (kind == u"system") {
            QCOMPARE(withTitle(o.systemEvents(), title)->reminders, expected);
        } else if (kind == u"offline") {
            QCOMPARE(withTitle(o.storage.loadLocalEvents(), title)->reminders, expected);
        }

        // Reopened from a fresh load, the editor shows them.
        auto reloaded = o.makeViewModel();
        // For the "local" row this also requires that the events made here are still known to a
        // newly made view model, since no back end holds them.
        const std::optional<CalendarEvent> again = find(*reloaded);
        QVERIFY(again);
        QCOMPARE(again->reminders, expected);
        draft.loadEvent(*again, reloaded->calendars());
        QCOMPARE(rows.reminders(), expected);
    }

    void aLoadThatEndsAfterSignOutStoresNothing()
    {
        Online &o = *m_online;
        o.google.addEvent(work, googleEvent("Standup", today(9)));
        o.visibility.setVisibleIDs({work});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        QCOMPARE(titles(viewModel->events()), QStringList {"Standup"});

        // Without this the load could be answered from the cache, no request would go out, and the
        // wait for a held one would fail.
        viewModel->clearEventCache();
        o.proxy.holding = true;
        viewModel->startLoadEvents();
        QVERIFY(o.proxy.waitForHeld(1));
        awaitTask(o.session.manager->signOut());
        QTRY_VERIFY(viewModel->isOfflineMode());
        // Only now does the answer to the old session's load arrive. It must be dropped: neither
        // the event list nor the cache may take in events of an account that has been signed out,
        // and it is no error to report.
        o.proxy.releaseAll();
        QVERIFY(everyOperationEnded());
        QVERIFY(viewModel->events().isEmpty());
        QVERIFY(viewModel->eventCache().isEmpty());
        QVERIFY(!viewModel->errorMessage());
        QCOMPARE(viewModel->calendars().size(), 1);
    }

    void aSessionChangeDuringTheFirstLoadEndsLoaded_data()
    {
        QTest::addColumn<QString>("change");
        // Google turns the first token down: the calendar list refreshes it and asks again.
        QTest::newRow("the token is refreshed") << QStringLiteral("refresh");
        QTest::newRow("signed out and in again") << QStringLiteral("sign-in again");
        // The week is loaded while only the offline calendar is chosen, before the primary
        // calendar is chosen for the new session.
        QTest::newRow("the week opened while signing in") << QStringLiteral("open the week");
    }

    void aSessionChangeDuringTheFirstLoadEndsLoaded()
    {
        QFETCH(QString, change);
        Online &o = *m_online;
        o.google.addEvent(work, googleEvent("Standup", today(9)));
        o.visibility.setVisibleIDs({work});
        std::unique_ptr<CalendarViewModel> viewModel;
        if (change == u"refresh") {
            QVERIFY(o.session.signIn());
            const int grants = o.session.server.refreshGrantCount();
            o.session.server.rejectAccessToken(*o.session.manager->accessToken());
            viewModel = o.makeViewModel();
            // Exactly one more grant: the refused token leads to a single refresh, after which the
            // first load goes on and the list is complete.
            QCOMPARE(o.session.server.refreshGrantCount(), grants + 1);
        } else if (change == u"sign-in again") {
            QVERIFY(o.session.signIn());
            o.proxy.holding = true;
            // Must not wait for the loads, since the proxy holds the first answer and they could
            // not end.
            viewModel = o.makeViewModel(false);
            QVERIFY(o.proxy.waitForHeld(1));
            // The held answer now belongs to a session that has ended. Released later, next to the
            // answers for the new session, it must neither replace the new list nor leave the
            // loading flag set.
            awaitTask(o.session.manager->signOut());
            QTRY_VERIFY(viewModel->isOfflineMode());
            QVERIFY(o.session.signIn());
            QTRY_VERIFY(!viewModel->isOfflineMode());
        } else {
            viewModel = o.makeViewModel();
            QVERIFY(viewModel->isOfflineMode());
            o.proxy.holding = true;
            QVERIFY(o.session.signIn());
            QVERIFY(o.proxy.waitForHeld(1));
            // This load finishes while Google's answer is still held back, so it comes too early
            // to find "Standup". The event has to arrive through a later load, once the calendar
            // list is there.
            awaitTask(viewModel->loadEvents());
        }
        o.proxy.holding = false;
        o.proxy.releaseAll();
        QVERIFY(everyOperationEnded());
        QVERIFY(!viewModel->isLoading());
        QCOMPARE(viewModel->calendars().size(), 3);
        QVERIFY(viewModel->calendars().first().googleCalendarId);
        QCOMPARE(titles(viewModel->events()), QStringList {"Standup"});
        // Proves that events were really requested from Google, so the list above was not filled
        // in some other way.
        QVERIFY(!o.session.server.requestsTo(QStringLiteral("/calendar/v3/calendars/")).isEmpty());
        QVERIFY2(!viewModel->errorMessage(), qPrintable(viewModel->errorMessage().value_or(QString())));
    }

    void theNewestOfTwoRacingLoadsDecides()
    {
        Online &o = *m_online;
        o.google.addEvent(work, googleEvent("This week", today(9)));
        o.google.addEvent(work, googleEvent("In two months", today(9).addingTimeInterval(60 * 86400.0)));
        o.visibility.setVisibleIDs({work});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        viewModel->clearEventCache();

        o.proxy.holding = true;
        // Starts on 22 May and the load covers seven days, so it holds "In two months", which
        // falls on 24 May, but not "This week". The two ranges share no event, which makes it
        // plain whose answer is shown.
        const Date far = today(0).addingTimeInterval(58 * 86400.0);
        viewModel->startLoadRange(today(0).toDateTime(), today(0).addingTimeInterval(7 * 86400.0).toDateTime());
        QVERIFY(o.proxy.waitForHeld(1));
        viewModel->startLoadRange(far.toDateTime(), far.addingTimeInterval(7 * 86400.0).toDateTime());
        QVERIFY(o.proxy.waitForHeld(2));
        // The newer answer comes first, the older one after it.
        o.proxy.release(1);
        QTRY_COMPARE(titles(viewModel->events()), QStringList {"In two months"});
        // The older load ends last. Its answer must not overwrite the newer range, or the view
        // would jump back to a week the user has already left.
        o.proxy.release(0);
        QVERIFY(everyOperationEnded());
        QCOMPARE(titles(viewModel->events()), QStringList {"In two months"});
    }

    void theCacheAnswersOnlyTheRangeItHoldsForFiveMinutes()
    {
        Online &o = *m_online;
        o.google.addEvent(work, googleEvent("Standup", today(9)));
        o.visibility.setVisibleIDs({work});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        // The full sync fills the cache for a range around this date, so the one-day load of today
        // further down lies within what is held.
        viewModel->setCurrentDate(today(10));
        awaitTask(viewModel->performFullSync());
        // Counts the requests for events. The calendar list has a different path, so reloading it
        // would not disturb the numbers; as Work is the only calendar chosen, one load from Google
        // counts as one.
        const auto fetches = [&] {
            return o.session.server.requestsTo(QStringLiteral("/calendar/v3/calendars")).size();
        };
        const qsizetype before = fetches();
        awaitTask(viewModel->loadEvents(today(0), today(0).addingTimeInterval(86400)));
        QCOMPARE(fetches(), before);
        QCOMPARE(titles(viewModel->events()), QStringList {"Standup"});
        // A range the cache does not hold goes to Google.
        awaitTask(viewModel->loadEvents(today(0).addingTimeInterval(200 * 86400.0),
            today(0).addingTimeInterval(201 * 86400.0)));
        QCOMPARE(fetches(), before + 1);
        QVERIFY(viewModel->events().isEmpty());

        // The refresh clears the cache and reloads what is shown.
        const qsizetype beforeTick = fetches();
        // Moves the manual clock on by one refresh interval, which sets off the periodic refresh
        // without any real waiting. Nobody awaits that refresh, hence the QTRY checks after it.
        Clock::advance(CalendarViewModel::refreshInterval);
        QTRY_COMPARE(fetches(), beforeTick + 1);
        QTRY_COMPARE(titles(viewModel->events()), QStringList {"Standup"});
    }

    void oneFailingCalendarDoesNotHideTheOthers()
    {
        Online &o = *m_online;
        o.google.addEvent(work, googleEvent("Standup", today(9)));
        o.google.addEvent(team, googleEvent("Ops review", today(11)));
        o.visibility.setVisibleIDs({work, team});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        QCOMPARE(titles(viewModel->events()), (QStringList {"Ops review", "Standup"}));

        viewModel->clearEventCache();
        // One 500 is asked again; a calendar that keeps failing is named, and keeps the events
        // it showed beside Work's fresh ones.
        FakeGoogleServer::Fault failing;
        failing.method = "GET";
        failing.pathPrefix = QStringLiteral("/calendar/v3/calendars/team%23ops");
        failing.status = 500;
        // The fault has no limit and lasts until clearFaults(), so the client's repeated request
        // fails as well. Its path prefix matches Team's requests only, and Work keeps answering.
        failing.count = -1;
        o.session.server.addFault(failing);
        o.google.addEvent(work, googleEvent("Retro", today(15)));
        awaitTask(viewModel->loadEvents());
        // "Retro" shows that Work was loaded afresh, while "Ops review" is kept from the load
        // before. An empty Team would look as if its events had been deleted.
        QCOMPARE(titles(viewModel->events()), (QStringList {"Ops review", "Retro", "Standup"}));
        QVERIFY(viewModel->errorMessage());
        QVERIFY(viewModel->errorMessage()->contains(u"Team"));
        QCOMPARE(viewModel->syncState(), CalendarViewModel::SyncState::failed);
        // The next success clears the message.
        o.session.server.clearFaults();
        awaitTask(viewModel->loadEvents());
        QCOMPARE(viewModel->events().size(), 3);
        QVERIFY(!viewModel->errorMessage());
        QCOMPARE(viewModel->syncState(), CalendarViewModel::SyncState::completed);

        // Every calendar failing blanks nothing: what was shown stays, and the message says
        // that no calendar loaded.
        viewModel->clearEventCache();
        // Two refusals for two chosen calendars. This works because a 400 is not asked again: a
        // repeated request would find the queue used up and succeed.
        o.google.failRequests("GET", 400, FakeGoogleCalendar::errorBody(400, "Bad Request"), 2);
        awaitTask(viewModel->loadEvents());
        QCOMPARE(titles(viewModel->events()), (QStringList {"Ops review", "Retro", "Standup"}));
        const QString message = viewModel->errorMessage().value_or(QString());
        QVERIFY2(message.startsWith(u"No calendar could be loaded: ") && message.contains(u"Work")
                && message.contains(u"Team"),
            qPrintable(message));
        QCOMPARE(viewModel->syncState(), CalendarViewModel::SyncState::failed);
    }

    // Every calendar is asked at once: a slow one does not hold up the others.
    void calendarsLoadInParallel()
    {
        Online &o = *m_online;
        o.google.addEvent(work, googleEvent("Standup", today(9)));
        o.google.addEvent(team, googleEvent("Ops review", today(11)));
        o.visibility.setVisibleIDs({work, team});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        viewModel->clearEventCache();

        o.proxy.holding = true;
        // A load that asked one calendar after the other would have just one request out at this
        // point, and the wait for a second one would fail, as the first is not answered yet.
        viewModel->startLoadEvents();
        // Both requests are out while neither has been answered.
        QVERIFY(o.proxy.waitForHeld(2));
        // The second calendar's answer first: the events still come in the calendars' order.
        QVERIFY(o.proxy.releaseMatching(QStringLiteral("team%23ops")));
        o.proxy.releaseAll();
        o.proxy.holding = false;
        QVERIFY(everyOperationEnded());
        QCOMPARE(titles(viewModel->events()), (QStringList {"Ops review", "Standup"}));
        QVERIFY(!viewModel->errorMessage());
    }

    void uploadsGoToThePrimaryCalendarWhateverIsSelected()
    {
        Online &o = *m_online;
        o.google.calendars.append(googleCalendarEntry(holidays, QStringLiteral("Holidays"), false,
            QStringLiteral("reader")));
        // Made while signed out: waits in the offline store for the migration.
        awaitTask(o.offline.createLocalEvent(makeEvent("Offline", today(8))));
        // Only the read-only calendar is shown.
        o.visibility.setVisibleIDs({holidays});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        // The stored choice is still valid, so the primary calendar is not added to it. The upload
        // target therefore cannot be taken from the selection, whose only calendar has the
        // "reader" role.
        QCOMPARE(viewModel->selectedCalendars(), QSet<QString> {holidays});
        awaitTask(viewModel->createEvent(makeEvent("Local", today(12))));

        // Uploads the event made in this session and the one waiting in the offline store;
        // afterwards neither place may still hold its event, or the next sync would meet it again.
        awaitTask(viewModel->syncToAllCalendars());
        QCOMPARE(o.googleTitles(work), (QStringList {"Local", "Offline"}));
        QVERIFY(o.googleTitles(holidays).isEmpty());
        QVERIFY(viewModel->localEvents().isEmpty());
        QVERIFY(o.offline.getEventsForMigration().isEmpty());
        QVERIFY(!viewModel->errorMessage());
    }

    void theDrawerListsThisComputerFirstEachGroupByName()
    {
        Online &o = *m_online;
        // Replaces the list set up by Online with names in mixed case and in an order that is not
        // sorted, so the drawer cannot pass by keeping the source order.
        o.google.calendars = {googleCalendarEntry(work, QStringLiteral("work"), true),
            googleCalendarEntry(team, QStringLiteral("Team"), false),
            googleCalendarEntry(holidays, QStringLiteral("Holidays"), false, QStringLiteral("reader"))};
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        CalendarDrawerModel drawer;
        drawer.setSourceModel(viewModel->calendarsModel());
        QStringList rows;
        for (int row = 0; row < drawer.rowCount(); ++row) {
            const QModelIndex index = drawer.index(row, 0);
            // sectionTitle() takes the role's value as the text "true" or "false", so the boolean
            // is turned into that text first.
            rows.append(drawer.sectionTitle(
                            index.data(CalendarListModel::IsGoogleRole).toBool() ? u"true"_qs
                                                                                 : u"false"_qs)
                + u": "_qs + index.data(CalendarListModel::NameRole).toString());
        }
        // The name is read from the store and not written out, as the test does not set it.
        const QString system = awaitTask(o.system().fetchCalendars()).value(0).name;
        // Capitals before small letters, as plain character order has it.
        QCOMPARE(rows,
            (QStringList {u"This Computer: "_qs + system, u"Google: Holidays"_qs, u"Google: Team"_qs,
                u"Google: work"_qs}));
    }

    void anOperationThatThrowsWithoutACallerIsShown()
    {
        Online &o = *m_online;
        auto viewModel = o.makeViewModel();
        // The co_return is not reached, but it makes the lambda a coroutine. The exception is then
        // kept in the task and surfaces when that is awaited; without it the lambda would be a
        // plain function that throws during the call itself.
        const auto unplugged = []() -> QCoro::Task<void> {
            throw std::runtime_error("the calendars folder went away");
            co_return;
        };
        // The last argument is the operation that brings the event back, and it is run by the
        // undo. The deletion is scheduled directly on the shared undo object, so the view model
        // meets the failure only when asked to undo.
        QVERIFY(awaitTask(
            o.undo.scheduleEventDeletion(makeEvent("Dentist", today(15)), {}, unplugged)));
        // The toast's Undo button: nobody awaits what it starts.
        viewModel->undoPendingDeletion();
        QVERIFY(everyOperationEnded());
        QCOMPARE(viewModel->errorMessage().value_or(QString()),
            QStringLiteral("Calendar operation failed: the calendars folder went away"));
        // It did not come back, so it can still be undone.
        QVERIFY(o.undo.canUndo());
        QCOMPARE(o.undo.undoMessage().value_or(QString()),
            QStringLiteral("Could not restore \"Dentist\": the calendars folder went away"));
    }

    // Google refuses the deleted event back: the toast and the Edit menu keep the undo and
    // say why; once Google takes it, one copy is back.
    void aRefusedRestoreKeepsItsUndo()
    {
        Online &o = *m_online;
        o.google.addEvent(work, googleEvent("Dentist", today(15)));
        o.visibility.setVisibleIDs({work});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        AppUndoManager::shared().resetForTesting();
        // One deletion is offered for undo in two places, the toast (o.undo) and the Edit menu
        // (AppUndoManager). The rest of the test checks that the two stay in step.
        QVERIFY(awaitTask(viewModel->deleteEventWithUndo(*withTitle(viewModel->events(), "Dentist"))));
        QVERIFY(o.google.eventsOf(work).isEmpty());

        // Exactly two refusals are queued: the toast's undo uses up the first and the menu's first
        // try the second, so the third attempt gets through.
        o.google.failRequests("POST", 403,
            FakeGoogleCalendar::errorBody(403, QStringLiteral("You need to have writer access to this calendar.")), 2);
        viewModel->undoPendingDeletion();
        QVERIFY(everyOperationEnded());
        QVERIFY(o.undo.canUndo());
        QVERIFY2(o.undo.undoMessage()->startsWith(u"Could not restore \"Dentist\": "),
            qPrintable(*o.undo.undoMessage()));
        QVERIFY(o.undo.undoMessage()->contains(u"writer access"));
        QVERIFY(viewModel->errorMessage());
        QVERIFY(o.google.eventsOf(work).isEmpty());
        // The menu's Undo fails alike and stays.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be done"));
        // The step must stay on the stack after this failure. ignoreMessage() comes before the
        // call because it has to be in place when the warning is printed, and the test fails if no
        // such warning comes.
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(AppUndoManager::shared().undoStackNames(), QStringList {"Delete Event: Dentist"});
        QVERIFY(o.undo.canUndo());

        // The queue of refusals is empty now and the event is created. This single success has to
        // clear both the toast's undo and the menu's, since undoing once more from either would
        // store a second copy.
        awaitTask(AppUndoManager::shared().undo());
        QVERIFY(!o.undo.canUndo());
        QCOMPARE(o.googleTitles(work), QStringList {"Dentist"});
        QVERIFY(AppUndoManager::shared().undoStackNames().isEmpty());
    }

    void aRejectedTokenAsksToSignInAgain()
    {
        Online &o = *m_online;
        o.visibility.setVisibleIDs({work});
        QVERIFY(o.session.signIn());
        auto viewModel = o.makeViewModel();
        viewModel->clearEventCache();
        // Several refusals are queued because the client refreshes a rejected token and asks
        // again; a single 401 would be healed by that second request and no message would appear.
        o.google.failRequests("GET", 401, FakeGoogleCalendar::errorBody(401, "Invalid Credentials"), 5);
        awaitTask(viewModel->loadEvents());
        QVERIFY(viewModel->errorMessage());
        QVERIFY2(viewModel->errorMessage()->contains(u"sign in", Qt::CaseInsensitive),
            qPrintable(*viewModel->errorMessage()));
        // The message has to lead to signing in again, so it must not send the user to the
        // system's settings.
        QVERIFY(!viewModel->errorMessage()->contains(u"System Settings"));
    }

private:
    // Made in init() and destroyed in cleanup(). The view models are locals of the test functions,
    // so they are gone before the stores and the session they work with.
    std::unique_ptr<Online> m_online;
};

TOVRELA_TEST_MAIN(tst_CalendarViewModelOnline)
#include "tst_CalendarViewModelOnline.moc"
