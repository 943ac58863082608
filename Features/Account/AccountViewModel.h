#pragma once

#include "Services/GoogleAuthManager.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// What the account screen shows of the Google session, and its two actions: sign-in and the
// confirmed sign-out with the screen's own keychain wipe afterwards.
class AccountViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The session shown; null stands for the program's own.
    Q_PROPERTY(GoogleAuthManager *authManager READ authManager WRITE setAuthManager NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(GoogleAuthManager::AuthState authState READ authState NOTIFY changed)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString authStateDescription READ authStateDescription NOTIFY changed)
    Q_PROPERTY(bool hasGmailScope READ hasGmailScope NOTIFY changed)
    // Why the last sign-in failed, while the screen shows that failure; empty otherwise.
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY changed)
    // An interactive sign-in is waiting for the browser and can be cancelled.
    Q_PROPERTY(bool signInPending READ signInPending NOTIFY changed)

public:
    explicit AccountViewModel(QObject *parent = nullptr);

    // The session shown; the program's own unless a fixture or test sets another.
    void setAuthManager(GoogleAuthManager *authManager);
    GoogleAuthManager *authManager() const;

    bool signedIn() const;
    QString displayName() const;
    QString email() const;
    GoogleAuthManager::AuthState authState() const;
    QString authStateDescription() const;
    // The tint of the Google row's status: amber while an operation runs, spring once connected,
    // terracotta after a failed sign-in, pebble otherwise.
    QColor statusColor() const { return statusColor(authState()); }
    static QColor statusColor(GoogleAuthManager::AuthState state);
    bool hasGmailScope() const;
    QString failureReason() const;
    bool signInPending() const;

    // Called with the screen's window; without one nothing happens.
    Q_INVOKABLE void signIn(QObject *window);
    Q_INVOKABLE void cancelSignIn();
    Q_INVOKABLE void confirmSignOut();
    QCoro::Task<void> signOutAndClear();
    QCoro::Task<void> clearGoogleKeychainData();

Q_SIGNALS:
    void changed();
    void signOutFinished();

private:
    GoogleAuthManager *session() const;
    // Connects to the session's changes without announcing one.
    void follow(GoogleAuthManager *authManager);

    QPointer<GoogleAuthManager> m_authManager;
    QMetaObject::Connection m_connections[3];
};
