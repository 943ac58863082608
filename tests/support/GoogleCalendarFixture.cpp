/*
 * Joins the sign-in session, a fake Google server, a relay and temporary stores, from which tests
 * make view models. Calendar requests go through the relay, and tokens come from the session's
 * current manager. Teardown closes the relay, then waits for running operations.
 */
#include "tests/support/GoogleCalendarFixture.h"

#include "Services/AppUndoManager.h"
#include "Services/CalendarService.h"
#include "Services/GoogleCalendarService.h"
#include "Utilities/DetachedTask.h"
#include "tests/support/QuickRetryPolicy.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

#include <algorithm>

// Members are built in declaration order: makeGoogleService() needs session and proxy, so both
// must stay declared before migration.
GoogleCalendarFixture::GoogleCalendarFixture()
    : google(session.server), proxy(session.server.baseURL()),
      storage(dir.filePath(QStringLiteral("Documents"))), offline(storage),
      migration(storage, makeGoogleService())
{ }

GoogleCalendarFixture::~GoogleCalendarFixture()
{
    // Shut down before the wait, while all members the operations may use still exist.
    proxy.shutdown();
    everyOperationEnded();
}

void GoogleCalendarFixture::reset()
{
    QSettings().remove(CalendarVisibilityStore::storageKey());
    GoogleTestSession::clearKeychain();
    AppUndoManager::shared().resetForTesting();
}

// Handles pending events first, so work they start is counted too; false after 30 seconds.
bool GoogleCalendarFixture::everyOperationEnded()
{
    QCoreApplication::processEvents();
    return QTest::qWaitFor([] { return DetachedTask::runningCount() == 0; }, 30000);
}

// The caller gets a plain pointer, and the fixture must outlive the service, whose callbacks point
// into it.
GoogleCalendarService *GoogleCalendarFixture::makeGoogleService()
{
    // The manager of the moment: session.restart() replaces it, as a new start of the program.
    GoogleTestSession *signIn = &session;
    auto *service = new GoogleCalendarService([signIn] { return signIn->manager->accessToken(); },
        proxy.url(QStringLiteral("/calendar/v3")).toString());
    service->setTokenRefresher([signIn](QString rejected) {
        return signIn->manager->refreshRejectedToken(std::move(rejected));
    });
    service->setRetryPolicy(quickRetryPolicy());
    return service;
}

// View models share the stores and undo manager but get their own calendar services. The auth
// manager is the one current at this call, so make a new view model after session.restart().
std::unique_ptr<CalendarViewModel> GoogleCalendarFixture::makeViewModel(
    const QString &localEventsFolder)
{
    return std::make_unique<CalendarViewModel>(CalendarViewModel::Dependencies {
        .authManager = session.manager.get(),
        .googleCalendarService = makeGoogleService(),
        .localCalendarService = new CalendarService(calendarsPath()),
        .localOfflineService = &offline,
        .migrationService = &migration,
        .visibilityStore = &visibility,
        .undoManager = &undo,
        .calendar = UserCalendar {Qt::Monday, QTimeZone("Europe/Berlin")},
        .localEventsFolder = localEventsFolder,
    });
}

QString GoogleCalendarFixture::calendarsPath() const
{
    return dir.filePath(QStringLiteral("calendars"));
}

QStringList GoogleCalendarFixture::googleTitles(const QString &calendarId) const
{
    QStringList result;
    // An event without a summary still adds an empty entry, so the count matches the server's.
    for (const QJsonObject &event : google.eventsOf(calendarId))
        result.append(event.value(u"summary").toString());
    std::sort(result.begin(), result.end());
    return result;
}
