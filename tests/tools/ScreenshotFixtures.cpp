#include "tests/tools/ScreenshotFixtures.h"

#include "App/AppViewModels.h"
#include "Services/GoogleAuthManager.h"

#include <QQmlEngine>

QVariantMap ScreenshotFixtures::prepare(const QString &viewName, QQmlEngine &engine)
{
    Q_UNUSED(engine);
    QVariantMap properties;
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
    return properties;
}

int ScreenshotFixtures::settleMilliseconds(const QString &viewName) const
{
    // The preload takes at least 0.3 seconds before the main content shows.
    return viewName == QLatin1String("Main") ? 1000 : 300;
}
