#include "tests/tools/ScreenshotFixtures.h"

#include <QQmlEngine>

QVariantMap ScreenshotFixtures::prepare(const QString &viewName, QQmlEngine &engine)
{
    Q_UNUSED(engine);
    QVariantMap properties;
    if (viewName == QLatin1String("Main"))
        properties.insert(QStringLiteral("visible"), true);
    return properties;
}

int ScreenshotFixtures::settleMilliseconds(const QString &viewName) const
{
    Q_UNUSED(viewName);
    return 300;
}
