/*
 * Exports this object on its bus connection and then claims the notification name, after which
 * Notify calls arrive as slots and collect in `received`. click() plays the way back by sending
 * signals over the same connection. start() has to succeed before clients can find the object by
 * that name.
 */
#include "tests/fakes/FakeNotificationServer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

FakeNotificationServer::FakeNotificationServer()
    : m_connection(QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QStringLiteral("tovrela-fake-notifications")))
{ }

FakeNotificationServer::~FakeNotificationServer()
{
    stop();
}

bool FakeNotificationServer::start()
{
    if (!m_connection.isConnected())
        return false;
    // The object is exported before the name is claimed, so a client that sees the name appear can
    // call it at once.
    if (!m_connection.registerObject(path, this, QDBusConnection::ExportAllSlots))
        return false;
    m_started = m_connection.registerService(service);
    return m_started;
}

void FakeNotificationServer::stop()
{
    if (!m_started)
        return;
    m_connection.unregisterService(service);
    m_connection.unregisterObject(path);
    m_started = false;
}

void FakeNotificationServer::click(uint id)
{
    QDBusMessage signal
        = QDBusMessage::createSignal(path, service, QStringLiteral("ActionInvoked"));
    signal << id << QStringLiteral("default");
    m_connection.send(signal);
    QDBusMessage closed
        = QDBusMessage::createSignal(path, service, QStringLiteral("NotificationClosed"));
    // uint(2) keeps the argument a D-Bus uint32; a plain int would turn the signature from uu into
    // ui.
    closed << id << uint(2);
    m_connection.send(closed);
}

uint FakeNotificationServer::Notify(const QString &appName, uint replacesId, const QString &appIcon,
    const QString &summary, const QString &body, const QStringList &actions,
    const QVariantMap &hints, int expireTimeout)
{
    Q_UNUSED(replacesId);
    Q_UNUSED(appIcon);
    Q_UNUSED(expireTimeout);
    // sendErrorReply() has already answered the caller, so the 0 is not sent. Nothing is recorded
    // and no id is used up.
    if (refuseNotifications) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("refused"));
        return 0;
    }
    // A call that names a replacesId still gets a fresh id and an entry of its own.
    const uint id = m_nextId++;
    received.push_back({id, appName, summary, body, actions, hints});
    return id;
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
}

QString FakeNotificationServer::GetServerInformation(
    QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Tovrela tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
}

void FakeNotificationServer::CloseNotification(uint id)
{
    Q_UNUSED(id);
}
