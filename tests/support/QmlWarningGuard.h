#pragma once

#include <QStringList>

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

    QStringList messages() const;
    bool hasMessages() const { return !messages().isEmpty(); }
    void clear();
};
