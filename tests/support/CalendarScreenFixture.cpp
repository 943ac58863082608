/*
 * Wires a calendar view model to stores in a temporary folder and swaps what lies behind it as a
 * test goes on. Offline events are written straight to the offline service, so the view model sees
 * them once it loads them. Signing in builds a fake Google server and a second auth manager, then
 * makes the view model anew, because each one is tied to the manager and server address it was
 * made with. The clock and the settings are shared by the whole process, so construction sets them
 * up before any store is made.
 */
#include "tests/support/CalendarScreenFixture.h"

#include "Features/Calendar/Model/CalendarEventListModel.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Rooms/CalendarVisibilityStore.h"
#include "Services/CalendarMigrationService.h"
#include "Services/CalendarService.h"
#include "Services/CalendarUndoManager.h"
#include "Services/GoogleAuthManager.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "Utilities/Clock.h"
#include "Utilities/GoogleConfig.h"
#include "Utilities/Secrets.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/fakes/GoogleTestSession.h"
#include "tests/support/TestDates.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

namespace {

// These ids tie three things together in signIn(): the calendar entries, the events filed under
// them and the visible set.
const QString work = QStringLiteral("work@example.com");
const QString team = QStringLiteral("team@example.com");

// Fixes year and month, so callers give only a day of March 2026: onDay(24, 9, 30) is 24 March,
// 09:30.
Date onDay(int day, int hour, int minutes = 0)
{
    return TestDates::local(2026, 3, day, hour, minutes);
}

// A calendar as the fake server lists it; access role and time zone are the same for each, only
// the arguments differ.
QJsonObject entry(const QString &id, const QString &name, bool primary, const QString &color)
{
    return QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("summary"), name},
        {QStringLiteral("primary"), primary}, {QStringLiteral("accessRole"), QStringLiteral("owner")},
        {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")},
        {QStringLiteral("backgroundColor"), color}};
}

// A confirmed event whose end is worked out from its length: 15 minutes from 09:30 adds 900
// seconds and ends at 09:45.
QJsonObject timed(const QString &title, Date start, double minutes)
{
    const auto text = [](Date date) { return date.toDateTime().toString(Qt::ISODate); };
    return QJsonObject {{QStringLiteral("summary"), title},
        {QStringLiteral("status"), QStringLiteral("confirmed")},
        {QStringLiteral("start"), QJsonObject {{QStringLiteral("dateTime"), text(start)}}},
        {QStringLiteral("end"),
            QJsonObject {{QStringLiteral("dateTime"), text(start.addingTimeInterval(minutes * 60))}}}};
}

} // namespace

CalendarScreenFixture::CalendarScreenFixture(QObject *parent) : QObject(parent)
{
    // The clock is held first, so that whatever is built below already sees the fixed time.
    Clock::setManual(onDay(25, 10));
    // Settings outlive a fixture, so a visible set stored by an earlier test would otherwise carry
    // over into this one.
    QSettings().remove(CalendarVisibilityStore::storageKey());
    Secrets::Sources sources;
    // Replaces the lookup of environment variables, so results don't depend on the machine the
    // tests run on.
    sources.environment = [](const QString &) { return QString(); };
    m_secrets = std::make_unique<Secrets>(sources);
    m_config = std::make_unique<GoogleConfig>(*m_secrets, QVariantMap());
    // The sign-in endpoints are on the loopback address, so a signed-out screen sends no sign-in
    // request to the network.
    m_signedOut = std::make_unique<GoogleAuthManager>(*m_config,
        new GoogleSignInClient(GoogleSignInClient::Endpoints {QUrl("http://127.0.0.1:9/auth"),
            QUrl("http://127.0.0.1:9/token"), QUrl("http://127.0.0.1:9/userinfo")}));
    m_storage = std::make_unique<LocalCalendarStorage>(m_dir.filePath(QStringLiteral("Documents")));
    m_offline = std::make_unique<LocalCalendarServiceOffline>(*m_storage);
    // The token source here yields no token at all, whatever signIn() does later.
    m_migration = std::make_unique<CalendarMigrationService>(*m_storage,
        new GoogleCalendarService(
            [] { return std::optional<QString>(); }, QStringLiteral("http://127.0.0.1:9")));
    m_visibility = std::make_unique<CalendarVisibilityStore>();
    m_undo = std::make_unique<CalendarUndoManager>();
    // Comes last because the view model is given plain pointers to the objects made above.
    makeViewModel();
}

CalendarScreenFixture::~CalendarScreenFixture()
{
    // Dropped by hand so that it ends while the clock is still held; waiting for member
    // destruction would end it after the clock's reset.
    m_viewModel.reset();
    Clock::reset();
}

// Answers the signed-out manager until signIn() has made a session, then the session's. The
// fixture keeps ownership of both.
GoogleAuthManager *CalendarScreenFixture::auth() const
{
    return m_session ? m_session->manager.get() : m_signedOut.get();
}

CalendarUndoManager *CalendarScreenFixture::undoManager() const
{
    return m_undo.get();
}

// Used at construction, by restart() and by signIn(). Stores, migration service and undo manager
// are carried over, while the view model and its two calendar services are new.
void CalendarScreenFixture::makeViewModel()
{
    CalendarViewModel::Dependencies dependencies;
    dependencies.authManager = auth();
    GoogleAuthManager *manager = auth();
    // A session implies a fake server here, since signIn() creates both before it calls this
    // method.
    const QString base = m_session ? m_google->baseURL() : QStringLiteral("http://127.0.0.1:9");
    // The manager is captured as it is now. A service made while signed out goes on asking the
    // signed-out manager, which is why signIn() needs a new view model.
    dependencies.googleCalendarService = new GoogleCalendarService(
        [manager] { return manager->accessToken(); }, base);
    dependencies.localCalendarService
        = new CalendarService(m_dir.filePath(QStringLiteral("calendars")));
    dependencies.localOfflineService = m_offline.get();
    dependencies.migrationService = m_migration.get();
    dependencies.visibilityStore = m_visibility.get();
    dependencies.undoManager = m_undo.get();
    dependencies.localEventsFolder = m_dir.path();
    // Ends the old view model before the new one is constructed; assignment alone would have both
    // alive over the same stores for a moment.
    m_viewModel.reset();
    m_viewModel = std::make_unique<CalendarViewModel>(dependencies);
    // Sent only once the new object is in place, so bindings that read the property again don't
    // find null.
    Q_EMIT viewModelChanged();
}

// Stores one event and waits for the write, without asking the view model to load it. All-day
// events ignore hour and minutes and run 86400 seconds from midnight: day 25 ends on 26 March at
// 00:00. Timed ones add the minutes as seconds: 09:00 plus 90 is 5400 seconds, so 10:30.
void CalendarScreenFixture::addOfflineEvent(
    const QString &title, int day, int hour, int minutes, bool allDay, const QString &color)
{
    CalendarEvent event;
    event.title = title;
    event.startTime = onDay(day, allDay ? 0 : hour);
    event.endTime = allDay ? onDay(day, 0).addingTimeInterval(86400)
                           : event.startTime.addingTimeInterval(minutes * 60.0);
    event.isAllDay = allDay;
    // With no colour given, the event keeps the one it was constructed with.
    if (!color.isEmpty())
        event.color = color;
    QCoro::waitFor(m_offline->createLocalEvent(event));
}

void CalendarScreenFixture::addSampleEvents()
{
    // Runs 09:00 to 10:30, so the next event, 10:00 to 10:30, overlaps its last half hour.
    addOfflineEvent(QStringLiteral("Design review"), 24, 9, 90, false, QStringLiteral("#78B9E6"));
    addOfflineEvent(QStringLiteral("1:1 with Sam"), 24, 10, 30, false, QStringLiteral("#C7513A"));
    addOfflineEvent(QStringLiteral("Conference"), 25, 0, 0, true, QStringLiteral("#8CD97B"));
    addOfflineEvent(QStringLiteral("Lunch"), 25, 12, 60, false, {});
    // Eight separate events, from 09:00–09:45 up to 16:00–16:45, with a quarter of an hour between
    // neighbours.
    for (int i = 0; i < 8; ++i)
        addOfflineEvent(QStringLiteral("Slot %1").arg(i + 1), 26, 9 + i, 45, false,
            QStringLiteral("#E6A23C"));
    addOfflineEvent(QStringLiteral("Dentist"), 3, 15, 60, false, QStringLiteral("#9B59B6"));
    // Built by hand because addOfflineEvent() has no way to mark a task block. The task id is
    // random, so it differs on each call.
    CalendarEvent block;
    block.title = QStringLiteral("Writing");
    block.startTime = onDay(27, 14);
    block.endTime = onDay(27, 16);
    block.color = QStringLiteral("#8CD97B");
    block.markAsTaskBlock(QUuid::createUuid());
    QCoro::waitFor(m_offline->createLocalEvent(block));
    // One load after all the writes brings the whole set to the view model.
    QCoro::waitFor(m_viewModel->loadOfflineEvents());
}

void CalendarScreenFixture::restart()
{
    makeViewModel();
}

// Reads the storage rather than the view model, so it shows what was really saved. Sorting makes
// comparisons independent of stored order; duplicates stay.
QStringList CalendarScreenFixture::offlineTitles() const
{
    QStringList titles;
    for (const CalendarEvent &event : m_storage->loadLocalEvents())
        titles.append(event.title);
    titles.sort();
    return titles;
}

// Reads the settings themselves; a key that was never written gives an empty list.
QStringList CalendarScreenFixture::storedVisibleIDs() const
{
    QStringList ids = QSettings().value(CalendarVisibilityStore::storageKey()).toStringList();
    ids.sort();
    return ids;
}

// The server, its calendars and events are made on the first call only, so calling again signs in
// without adding duplicates.
bool CalendarScreenFixture::signIn()
{
    if (!m_session) {
        m_session = std::make_unique<GoogleTestSession>(true);
        m_google = std::make_unique<FakeGoogleCalendar>(m_session->server);
        m_google->calendars = {entry(work, QStringLiteral("Work"), true, QStringLiteral("#4285F4")),
            entry(team, QStringLiteral("Team"), false, QStringLiteral("#F4B400"))};
        // Standup, 09:30 to 09:45, falls inside Planning, 09:00 to 10:00, which gives an overlap
        // on the 24th.
        m_google->addEvent(work, timed(QStringLiteral("Standup"), onDay(24, 9, 30), 15));
        m_google->addEvent(work, timed(QStringLiteral("Planning"), onDay(24, 9, 0), 60));
        m_google->addEvent(team, timed(QStringLiteral("Ops review"), onDay(26, 11), 60));
        // Google's end date is exclusive, so this all-day event covers 27 March only.
        m_google->addEvent(work, QJsonObject {{QStringLiteral("summary"), QStringLiteral("Offsite")},
                                     {QStringLiteral("status"), QStringLiteral("confirmed")},
                                     {QStringLiteral("start"),
                                         QJsonObject {{QStringLiteral("date"), QStringLiteral("2026-03-27")}}},
                                     {QStringLiteral("end"),
                                         QJsonObject {{QStringLiteral("date"), QStringLiteral("2026-03-28")}}}});
        // Both calendars are marked visible before the new view model is made, so it starts with
        // that choice.
        m_visibility->setVisibleIDs({work, team});
        makeViewModel();
    }
    if (!m_session->signIn())
        return false;
    // Runs the event loop for up to ten seconds. Not loading could also mean that loading has yet
    // to begin, so events must have arrived too; a timeout answers false.
    return QTest::qWaitFor([this] { return !m_viewModel->isOfflineMode() && !m_viewModel->isLoading()
                                          && !m_viewModel->events().isEmpty(); },
        10000);
}

// Counts what the server holds, not what the screen shows; before the first signIn() there is no
// server and the answer is 0.
int CalendarScreenFixture::googleEventCount(const QString &calendarId) const
{
    return m_google ? int(m_google->eventsOf(calendarId).size()) : 0;
}

// Searches only the events shown now and deletes the first match; an unknown title does nothing.
// Returning at once also means the list isn't walked further after the deletion.
void CalendarScreenFixture::deleteWithUndo(const QString &title)
{
    for (const CalendarEvent &event : m_viewModel->shownEventsModel()->events()) {
        if (event.title == title) {
            m_viewModel->deleteEventWithUndo(uuidText(event.id));
            return;
        }
    }
}
