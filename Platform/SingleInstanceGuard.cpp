#include "Platform/SingleInstanceGuard.h"

#include "Utilities/AppPaths.h"
#include "Utilities/LogCategories.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
const QByteArray activateMessage = QByteArrayLiteral("activate\n");
constexpr int timeoutMilliseconds = 1000;
} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &serverName, QObject *parent)
    : QObject(parent), m_serverName(serverName.isEmpty() ? defaultServerName() : serverName)
{ }

SingleInstanceGuard::~SingleInstanceGuard() = default;

QString SingleInstanceGuard::defaultServerName()
{
    // The runtime folder is private to the user, so no one else can take or reach the socket.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + u'/' + AppPaths::bundleIdentifier() + QStringLiteral(".instance");
}

bool SingleInstanceGuard::claim()
{
    if (m_server)
        return true;
    if (notifyRunningInstance())
        return false;
    // Nobody answered: a socket file left by a crashed instance is stale.
    QLocalServer::removeServer(m_serverName);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        qCWarning(lcGeneral) << "Could not listen for further launches:" << server->errorString();
        delete server;
        // Run anyway; a second launch will then start a second window of its own.
        return true;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstanceGuard::onNewConnection);
    m_server = server;
    return true;
}

bool SingleInstanceGuard::notifyRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMilliseconds))
        return false;
    socket.write(activateMessage);
    socket.waitForBytesWritten(timeoutMilliseconds);
    socket.disconnectFromServer();
    return true;
}

void SingleInstanceGuard::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray line = socket->readLine();
            if (line == activateMessage)
                emit activationRequested();
        });
    }
}
