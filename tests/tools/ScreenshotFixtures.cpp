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
    return properties;
}

int ScreenshotFixtures::settleMilliseconds(const QString &viewName) const
{
    Q_UNUSED(viewName);
    return 300;
}
