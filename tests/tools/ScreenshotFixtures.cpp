#include "tests/tools/ScreenshotFixtures.h"

#include "Features/Account/AccountViewModel.h"
#include "Platform/GoogleSignInClient.h"
#include "Services/GoogleAuthManager.h"
#include "Utilities/GoogleConfig.h"
#include "Utilities/Secrets.h"

#include <QQmlEngine>

QVariantMap ScreenshotFixtures::prepare(const QString &viewName, QQmlEngine &engine)
{
    Q_UNUSED(engine);
    QVariantMap properties;
    if (viewName == QLatin1String("Main"))
        properties.insert(QStringLiteral("visible"), true);
    if (viewName == QLatin1String("AccountView")) {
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
    Q_UNUSED(viewName);
    return 300;
}
