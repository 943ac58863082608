#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps Tovrela to one running instance per user. The first instance listens on a local
// socket in the user's runtime folder; a later launch finds it, asks it to bring its window
// back and then ends.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT

public:
    // An empty name uses the default socket for this user.
    explicit SingleInstanceGuard(const QString &serverName = QString(), QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    static QString defaultServerName();

    // True when this process is now the running instance. False when another instance
    // answered; it has been asked to activate and this process should end.
    bool claim();
    bool isPrimary() const { return m_server != nullptr; }
    QString serverName() const { return m_serverName; }

Q_SIGNALS:
    // A second launch asked the running instance to show its window.
    void activationRequested();

private:
    bool notifyRunningInstance();
    void onNewConnection();

    QString m_serverName;
    QLocalServer *m_server = nullptr;
};
