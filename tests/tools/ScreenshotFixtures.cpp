#include "tests/tools/ScreenshotFixtures.h"

#include "Features/Account/AccountViewModel.h"
#include "Platform/GoogleSignInClient.h"
#include "Services/GoogleAuthManager.h"
#include "Utilities/GoogleConfig.h"
#include "Utilities/Secrets.h"
#include "tests/fakes/GoogleTestSession.h"

#include "Features/TaskLists/TaskTableModel.h"
#include "tests/fakes/TaskFixtures.h"

#include <QLocale>
#include "App/AppViewModels.h"
#include "Services/GoogleAuthManager.h"

#include <QQmlEngine>

namespace {

// TOVRELA_SCREENSHOT_SIGNED_IN=1 renders the account screen after a sign-in against the fake
// Google server instead of its signed-out form.
bool signedInAccount()
{
    return qEnvironmentVariableIntValue("TOVRELA_SCREENSHOT_SIGNED_IN") == 1;
}

} // namespace

QVariantMap ScreenshotFixtures::prepare(const QString &viewName, QQmlEngine &engine)
{
    Q_UNUSED(engine);
    QVariantMap properties;
    if (viewName.startsWith(QLatin1String("Task")))
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (viewName == QLatin1String("TaskPropertyEditorView")) {
        // One property of every type, each holding a value, and a description with links.
        TaskFixtures fixtures;
        properties.insert(QStringLiteral("task"), fixtures.sampleTask());
        properties.insert(QStringLiteral("taskList"), fixtures.sampleList());
    }
    if (viewName == QLatin1String("TaskTableView")) {
        auto *fixtures = new TaskFixtures(this);
        auto *model = new TaskTableModel(this);
        model->setSource(qobject_cast<TaskTableSource *>(fixtures->tableSource()));
        properties.insert(QStringLiteral("tableModel"), QVariant::fromValue<QObject *>(model));
    }
    if (viewName == QLatin1String("Main")) {
        // The whole start-up: the preload runs and the main content replaces the loading screen.
        properties.insert(QStringLiteral("visible"), true);
        properties.insert(QStringLiteral("appViewModels"),
            QVariant::fromValue(static_cast<QObject *>(new AppViewModels(this))));
    }
    if (viewName == QLatin1String("ContentView")) {
        auto *root = new AppViewModels(this);
        properties.insert(
            QStringLiteral("appViewModels"), QVariant::fromValue(static_cast<QObject *>(root)));
        properties.insert(
            QStringLiteral("auth"), QVariant::fromValue(static_cast<QObject *>(root->auth())));
    }
    if (viewName == QLatin1String("LoadingView")) {
        properties.insert(QStringLiteral("progress"), 0.5);
        properties.insert(QStringLiteral("message"), QStringLiteral("Loading task lists..."));
    }
    if (viewName == QLatin1String("SidebarView")) {
        // A chosen screen and a caption showing under the button the pointer rests on.
        properties.insert(QStringLiteral("selectedItem"), QStringLiteral("calendar"));
        properties.insert(QStringLiteral("hoveredItem"), QStringLiteral("tasklists"));
        properties.insert(QStringLiteral("tooltipItem"), QStringLiteral("tasklists"));
    }
    if (viewName == QLatin1String("AccountView") && signedInAccount()) {
        // The whole browser sign-in against the fake Google server, ending with the profile.
        auto *session = new GoogleTestSession(true, this);
        auto *account = new AccountViewModel(this);
        account->setAuthManager(session->manager.get());
        session->manager->signIn(this);
        properties.insert(QStringLiteral("viewModel"), QVariant::fromValue(account));
    } else if (viewName == QLatin1String("AccountView")) {
        // Signed out, with a configured client: the screen a new user sees first.
        Secrets::Sources sources;
        sources.environment = [](const QString &key) {
            return key == u"GOOGLE_IOS_CLIENT_ID" ? QStringLiteral("123456789-screenshot")
                                                  : QString();
        };
        static Secrets secrets(sources);
        static GoogleConfig config(secrets, {});
        auto *auth = new GoogleAuthManager(
            config, new GoogleSignInClient(GoogleSignInClient::Endpoints {}), this);
        auto *account = new AccountViewModel(this);
        account->setAuthManager(auth);
        properties.insert(QStringLiteral("viewModel"), QVariant::fromValue(account));
    }
    return properties;
}

int ScreenshotFixtures::settleMilliseconds(const QString &viewName) const
{
    if (viewName == QLatin1String("AccountView") && signedInAccount())
        return 2000;
    // The preload takes at least 0.3 seconds before the main content shows.
    return viewName == QLatin1String("Main") ? 1000 : 300;
}
