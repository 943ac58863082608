#include "tests/tools/ScreenshotFixtures.h"

#include <QQmlEngine>

QVariantMap ScreenshotFixtures::prepare(const QString &viewName, QQmlEngine &engine)
{
    Q_UNUSED(engine);
    QVariantMap properties;
    if (viewName == QLatin1String("Main"))
        properties.insert(QStringLiteral("visible"), true);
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
    Q_UNUSED(viewName);
    return 300;
}
