/*
 * Broadcasts named events through one shared signal; every observer's connection receives each
 * post and filters by name.
 */
#include "Services/NotificationCenter.h"

NotificationCenter &NotificationCenter::shared()
{
    // Never deleted, so it outlives static destruction at exit.
    static NotificationCenter *instance = new NotificationCenter;
    return *instance;
}

void NotificationCenter::post(const QString &name, const QVariantMap &userInfo)
{
    Q_EMIT posted(name, userInfo);
}

QMetaObject::Connection NotificationCenter::observe(const QString &name, QObject *context,
    std::function<void(const QVariantMap &userInfo)> observer)
{
    // Queued: observer runs later, in the event loop of context's thread, never inside post();
    // destroying context ends the connection.
    return connect(
        this, &NotificationCenter::posted, context,
        [name, observer = std::move(observer)](
            const QString &postedName, const QVariantMap &userInfo) {
            if (postedName == name)
                observer(userInfo);
        },
        Qt::QueuedConnection);
}
