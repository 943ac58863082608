#include "Platform/SingleInstanceGuard.h"

#include "Utilities/AppPaths.h"
#include "Utilities/LogCategories.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray activateMessage = QByteArrayLiteral("activate\n");
const QByteArray acknowledgeMessage = QByteArrayLiteral("ok\n");
constexpr int timeoutMilliseconds = 1000;
// An address is at most a path; anything longer is not ours.
constexpr qint64 maxAddressSize = 4096;

// A folder only this user can enter, for the socket: the session's runtime folder when it is
// one (ours, private), else a fresh private folder; never a fixed name in a folder others can
// write to, where someone else could take the name first.
QString socketFolder(bool *made)
{
    *made = false;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status
    {
    };
    if (!runtime.isEmpty() && ::lstat(runtime.constData(), &status) == 0
        && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
        && (status.st_mode & 077) == 0)
        return QFile::decodeName(runtime);
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tovrela-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr)
        return QString();
    *made = true;
    return QFile::decodeName(pattern);
}
} // namespace

QStringList SingleInstanceGuard::standardDataFolders()
{
    return {AppPaths::documentsDirectory(), AppPaths::applicationSupportDirectory()};
}

SingleInstanceGuard::SingleInstanceGuard(QStringList dataFolders, QObject *parent)
    : QObject(parent), m_lock(std::move(dataFolders))
{ }

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_server) {
        // The address files go before the lock, so a launch that takes the lock next never
        // reads an address of ours.
        for (const QString &folder : m_lock.folders())
            QFile::remove(QDir(folder).filePath(addressFileName()));
        m_server->close();
        if (m_madeSocketFolder)
            QDir().rmdir(QFileInfo(m_serverName).absolutePath());
    }
}

QString SingleInstanceGuard::folderInUseMessage() const
{
    return QStringLiteral("Another Tovrela uses this folder: %1. Quit it first, then start "
                          "Tovrela again.")
        .arg(m_folderInUse);
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim(int waitMilliseconds)
{
    if (m_lock.isLocked())
        return Claim::primary;
    // The owner may have taken the lock an instant ago and not be listening yet, or be just
    // ending: both settle within moments, so the lock and the owner are tried again until the
    // deadline.
    const QDeadlineTimer deadline(waitMilliseconds);
    for (;;) {
        if (m_lock.tryLock(&m_folderInUse)) {
            m_folderInUse.clear();
            listen();
            return Claim::primary;
        }
        if (notifyRunningInstance(deadline))
            return Claim::handedOver;
        if (deadline.hasExpired())
            return Claim::folderInUse;
        QThread::msleep(20);
    }
}

void SingleInstanceGuard::listen()
{
    const QString folder = socketFolder(&m_madeSocketFolder);
    if (folder.isEmpty()) {
        qCWarning(lcGeneral) << "No private folder for the instance socket; a further launch "
                                 "will say that this folder is in use";
        return;
    }
    // Named after the folders and this process, so no two instances ever share a name.
    const QByteArray key = QCryptographicHash::hash(
        m_lock.folders().join(u'\n').toUtf8(), QCryptographicHash::Sha256)
                               .toHex()
                               .left(16);
    m_serverName = folder + u'/' + AppPaths::bundleIdentifier() + u'-' + QString::fromLatin1(key)
        + u'-' + QString::number(::getpid()) + QStringLiteral(".instance");
    QLocalServer::removeServer(m_serverName);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        qCWarning(lcGeneral) << "Could not listen for further launches:" << server->errorString();
        delete server;
        return;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstanceGuard::onNewConnection);
    m_server = server;
    for (const QString &each : m_lock.folders()) {
        const auto problem = std::find_if(m_lock.problems().cbegin(), m_lock.problems().cend(),
            [&](const DataFolderLock::Problem &p) { return p.folder == each; });
        if (problem != m_lock.problems().cend())
            continue; // nothing can be written there; the user is told so
        QSaveFile file(QDir(each).filePath(addressFileName()));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(QFile::encodeName(m_serverName)) < 0 || !file.commit())
            qCWarning(lcGeneral) << "Could not record the instance address:"
                                  << file.errorString();
        else
            QFile::setPermissions(
                file.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

bool SingleInstanceGuard::notifyRunningInstance(const QDeadlineTimer &deadline)
{
    QStringList addresses;
    for (const QString &folder : m_lock.folders()) {
        QFile file(QDir(folder).filePath(addressFileName()));
        // A regular file only: something else in its place must not hold this launch up.
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            continue;
        const QString address = QFile::decodeName(file.read(maxAddressSize)).trimmed();
        if (!address.isEmpty() && !addresses.contains(address))
            addresses.push_back(address);
    }
    for (const QString &address : std::as_const(addresses)) {
        QLocalSocket socket;
        socket.connectToServer(address);
        if (!socket.waitForConnected(timeoutMilliseconds))
            continue;
        socket.write(activateMessage);
        if (!socket.waitForBytesWritten(timeoutMilliseconds))
            continue;
        // Handed over only once the instance said it took the request; a running instance may
        // be busy for a while (loading its window), so the answer is awaited until the
        // deadline.
        while (!socket.canReadLine()
            && socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 200)))) { }
        if (socket.readLine() != acknowledgeMessage)
            continue;
        socket.disconnectFromServer();
        return true;
    }
    return false;
}

void SingleInstanceGuard::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            if (line != activateMessage)
                return;
            socket->write(acknowledgeMessage);
            socket->flush();
            emit activationRequested();
        });
    }
}
