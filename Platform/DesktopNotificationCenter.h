#pragma once

#include "Platform/NotificationRequest.h"
#include "Platform/UserNotificationCenterDelegate.h"
#include "Utilities/Clock.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>

#include <memory>

// Local notifications through the desktop's notification service (org.freedesktop.Notifications
// on the session bus). The service shows notifications only when told to, so requests with a
// trigger are held here and sent when their time comes; a click comes back as the service's
// ActionInvoked signal and goes to the delegate with the request's user info.
class DesktopNotificationCenter : public QObject
{
    Q_OBJECT

public:
    static QString serviceName() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString objectPath() { return QStringLiteral("/org/freedesktop/Notifications"); }

    explicit DesktopNotificationCenter(
        const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~DesktopNotificationCenter() override;

    // The program's notification centre on the session bus.
    static DesktopNotificationCenter &current();

    void setDelegate(UserNotificationCenterDelegate *delegate) { m_delegate = delegate; }

    // The desktop asks no permission of its own: granted when a notification service answers.
    // Throws NotificationError when none does.
    QCoro::Task<bool> requestAuthorization();
    // Throws NotificationError when the service refuses a notification that is due now.
    QCoro::Task<void> add(NotificationRequest request);
    void removePendingNotificationRequests(const QStringList &identifiers);
    QList<NotificationRequest> pendingNotificationRequests() const;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Pending
    {
        NotificationRequest request;
        std::unique_ptr<ClockTimer> timer;
    };

    QCoro::Task<void> deliver(NotificationRequest request);
    void schedule(Pending &pending);
    static double secondsUntil(const NotificationCalendarTrigger &trigger);

    QDBusConnection m_bus;
    UserNotificationCenterDelegate *m_delegate = nullptr;
    QList<std::shared_ptr<Pending>> m_pending;
    QHash<uint, QVariantMap> m_shown; // service id -> user info
};
