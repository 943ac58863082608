#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

// Another program holding the chat store's write lock (BEGIN EXCLUSIVE) from locked() until
// release() or the end of the object. For the tests whose CMake lines give them the locker's
// path as TOVRELA_CHAT_STORE_LOCKER.
class ChatStoreLock
{
public:
    explicit ChatStoreLock(const QString &path)
    {
        m_process.start(QStringLiteral(TOVRELA_CHAT_STORE_LOCKER), {path});
    }
    ~ChatStoreLock() { release(); }
    ChatStoreLock(const ChatStoreLock &) = delete;
    ChatStoreLock &operator=(const ChatStoreLock &) = delete;

    // True once the other program holds the lock.
    bool locked()
    {
        const QDeadlineTimer deadline(10000);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
        }
        return m_process.readLine().trimmed() == "locked";
    }

    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};
