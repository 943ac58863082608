#pragma once

#include <QObject>
#include <QVariantMap>

class QQmlEngine;

// Fixture data for the screenshot tool: for a named view, builds the view models it needs
// (owned by this object) and returns the view's initial properties.
class ScreenshotFixtures : public QObject
{
    Q_OBJECT

public:
    QVariantMap prepare(const QString &viewName, QQmlEngine &engine);
    int settleMilliseconds(const QString &viewName) const;
};
