#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// In-process announcements by name ("taskCompleted", "openTaskFromNotification", ...), each
// with a map of details. Posting reaches the signal at once; observe() hands each one to its
// observer on a later turn of the observer's thread, the way the main operation queue would.
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    static NotificationCenter &shared();

    void post(const QString &name, const QVariantMap &userInfo = {});

    // Calls observer for every post of name while context lives, queued on context's thread.
    QMetaObject::Connection observe(const QString &name, QObject *context,
        std::function<void(const QVariantMap &userInfo)> observer);

Q_SIGNALS:
    void posted(const QString &name, const QVariantMap &userInfo);

private:
    NotificationCenter() = default;
};
