#pragma once

#include "Platform/DataFolderLock.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// Keeps Tovrela to one running instance per set of data folders. The first launch takes the
// folders' lock (see DataFolderLock) before anything is read, listens on a local socket of its
// own and writes the socket's address beside the lock. A later launch that finds the folders
// locked reads that address, asks the running instance to bring its window back and ends; when
// it cannot reach the instance it ends too, without writing anything.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        primary, // this process owns the folders now
        handedOver, // another instance was asked to show its window; end this process
        folderInUse, // another process holds the folders and did not answer; end this process
    };

    static QString addressFileName() { return QStringLiteral(".Tovrela.instance"); }
    // Documents (task lists and tasks, offline events) and the application support folder
    // (chat store, deleted-tasks archive).
    static QStringList standardDataFolders();

    explicit SingleInstanceGuard(
        QStringList dataFolders = standardDataFolders(), QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // Waits up to waitMilliseconds for a running instance that holds the lock to answer.
    Claim claim(int waitMilliseconds = 10000);
    bool isPrimary() const { return m_lock.isLocked(); }
    QString serverName() const { return m_serverName; }
    // The folder another process holds, after claim() answered folderInUse.
    QString folderInUse() const { return m_folderInUse; }
    QString folderInUseMessage() const;
    // The folders this process holds but cannot write to (full, read-only), once primary.
    const QList<DataFolderLock::Problem> &folderProblems() const { return m_lock.problems(); }

Q_SIGNALS:
    // A second launch asked the running instance to show its window.
    void activationRequested();

private:
    bool notifyRunningInstance(const QDeadlineTimer &deadline);
    void listen();
    void onNewConnection();

    DataFolderLock m_lock;
    QString m_serverName;
    QString m_folderInUse;
    // The private folder of the socket was made for this process and goes with it.
    bool m_madeSocketFolder = false;
    QLocalServer *m_server = nullptr;
};
