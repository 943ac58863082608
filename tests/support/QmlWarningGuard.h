#pragma once

#include <QStringList>

class QQmlEngine;

// Collects every QML warning or error (and every other warning the engine prints while it
// loads views) so a test can fail on them. One guard at a time; it restores the previous
// message handler when destroyed.
class QmlWarningGuard
{
public:
    QmlWarningGuard();
    ~QmlWarningGuard();
    QmlWarningGuard(const QmlWarningGuard &) = delete;
    QmlWarningGuard &operator=(const QmlWarningGuard &) = delete;

    // Also collects the engine's own warnings. Needed where another message handler replaces
    // this guard's later on (Qt Quick Test installs one when its first test case starts).
    void watch(QQmlEngine *engine);

    QStringList messages() const;
    bool hasMessages() const { return !messages().isEmpty(); }
    void clear();
};
