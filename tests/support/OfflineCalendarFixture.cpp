/*
 * Builds calendar view models for which nobody is signed in. The session, offline store, migration
 * service, visibility store and undo manager belong to the fixture and are passed to each view
 * model as pointers, so the fixture has to outlive the view models made from it. The Google and
 * local calendar services are created anew for each one.
 */
#include "tests/support/OfflineCalendarFixture.h"

#include "Platform/GoogleSignInClient.h"
#include "Services/CalendarService.h"
#include "Services/GoogleCalendarService.h"

#include <QCoreApplication>

OfflineCalendarFixture::SignedOutSession::SignedOutSession()
{
    Secrets::Sources sources;
    // Answers each name with a null string, so variables set on the machine do not get in.
    sources.environment = [](const QString &) { return QString(); };
    secrets = std::make_unique<Secrets>(sources);
    config = std::make_unique<GoogleConfig>(*secrets, QVariantMap());
    manager = std::make_unique<GoogleAuthManager>(*config,
        new GoogleSignInClient(GoogleSignInClient::Endpoints {QUrl("http://127.0.0.1:9/auth"),
            QUrl("http://127.0.0.1:9/token"), QUrl("http://127.0.0.1:9/userinfo")}));
}

OfflineCalendarFixture::OfflineCalendarFixture()
    : storage(dir.filePath(QStringLiteral("Documents"))), offline(storage),
      migration(storage,
          new GoogleCalendarService(
              [] { return std::optional<QString>(); }, QStringLiteral("http://127.0.0.1:9")))
{ }

std::unique_ptr<CalendarViewModel> OfflineCalendarFixture::makeViewModel(
    UserCalendar calendar, bool shown)
{
    CalendarViewModel::Dependencies dependencies;
    dependencies.authManager = session.manager.get();
    dependencies.googleCalendarService = new GoogleCalendarService(
        [] { return std::optional<QString>(); }, QStringLiteral("http://127.0.0.1:9"));
    dependencies.localCalendarService
        = new CalendarService(dir.filePath(QStringLiteral("calendars")));
    dependencies.localOfflineService = &offline;
    dependencies.migrationService = &migration;
    dependencies.visibilityStore = &visibility;
    dependencies.undoManager = &undo;
    dependencies.calendar = calendar;
    // Read at this point, so a test that wants the program's data folder must reset it before the
    // call.
    dependencies.localEventsFolder = localEventsFolder;
    auto viewModel = std::make_unique<CalendarViewModel>(dependencies);
    if (shown)
        viewModel->startLoadEvents();
    // Gives queued work two passes of the event loop; work that takes longer is still pending on
    // return.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return viewModel;
}
