#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A desktop notification service (org.freedesktop.Notifications) on its own connection to the
// test's private session bus. It records every notification and can play the user's click.
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received
    {
        uint id = 0;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    FakeNotificationServer();
    ~FakeNotificationServer() override;

    // False when the name could not be taken (no session bus, or another service holds it).
    bool start();
    void stop();

    // Sends ActionInvoked for the notification with that id, as a click on it would.
    void click(uint id);

    QList<Received> received;
    bool refuseNotifications = false;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
        const QString &summary, const QString &body, const QStringList &actions,
        const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);
    void CloseNotification(uint id);

private:
    QDBusConnection m_connection;
    uint m_nextId = 1;
    bool m_started = false;
};
