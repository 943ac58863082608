#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class CalendarScreenFixture;
class QQmlEngine;

// Fixture data for the screenshot tool: for a named view, builds the view models it needs
// (owned by this object) and returns the view's initial properties.
class ScreenshotFixtures : public QObject
{
    Q_OBJECT

public:
    // A view name may carry a variant after "#" (e.g. "TaskListsView#outline").
    QVariantMap prepare(const QString &viewName, QQmlEngine &engine);
    // Runs once the view is loaded, for state a user reaches by clicking.
    void arrange(const QString &viewName, QObject *root);
    int settleMilliseconds(const QString &viewName) const;
    // The views (and variants) this tool has fixtures for.
    static QStringList knownViews();

private:
    // The calendar screen's world, for the variants that act on it once the view is loaded.
    QPointer<CalendarScreenFixture> m_calendar;
};
