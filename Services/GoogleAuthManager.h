#pragma once

#include "Platform/GoogleSignInClient.h"
#include "Platform/GoogleUser.h"
#include "Utilities/Date.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class ClockTimer;
class GoogleConfig;

// The one Google account session: sign-in, restore at start, keeping the access token fresh,
// sign-out. `user` tells signed in from signed out; `authState` only reports how the last
// operation went.
class GoogleAuthManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY userChanged)
    Q_PROPERTY(AuthState authState READ authState NOTIFY authStateChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(bool hasGmailScope READ hasGmailScope NOTIFY userChanged)

public:
    enum class AuthState {
        idle,
        restoringSession,
        sessionRestored,
        noSessionFound,
        signingIn,
        awaitingUserInput,
        processingResponse,
        signedIn,
        signInFailed,
        signingOut,
        signedOut,
    };
    Q_ENUM(AuthState)

    static QString description(AuthState state);
    static const QStringList &additionalScopes();
    static QString calendarScope();
    static QString gmailReadOnlyScope();
    static QString gmailModifyScope();

    static constexpr double checkPeriod = 60.0;
    static constexpr double refreshThreshold = 600.0;
    static constexpr double leadTime = 300.0;
    static constexpr double maximumRetryDelay = 1800.0;

    // The session of the running program: the real sign-in client with the configured client
    // identifier.
    static GoogleAuthManager &shared();

    // Takes ownership of the client.
    GoogleAuthManager(
        const GoogleConfig &config, GoogleSignInClient *client, QObject *parent = nullptr);
    ~GoogleAuthManager() override;

    const std::optional<GoogleUser> &user() const { return m_user; }
    bool isSignedIn() const { return m_user.has_value(); }
    AuthState authState() const { return m_authState; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    bool isConfigured() const { return m_isConfigured; }
    std::optional<QString> accessToken() const;
    bool hasGmailScope() const;
    GoogleSignInClient *signInClient() const { return m_client; }
    bool hasCheckTimer() const { return m_checkTimer != nullptr; }
    // Seconds until the pre-expiry refresh fires; negative when none is pending.
    double refreshTimerRemaining() const;
    std::optional<Date> lastTokenRefreshAttempt() const { return m_lastTokenRefreshAttempt; }

    // The presenting window stands for the caller having one; the browser does the rest.
    Q_INVOKABLE void signIn(QObject *window);
    Q_INVOKABLE void restore();
    // Ends once the stored sign-in data is gone.
    QCoro::Task<void> signOut();
    QCoro::Task<void> refreshTokenIfNeeded();
    // Google turned this access token down (HTTP 401) before its time: one refresh, shared by
    // every request that was turned down meanwhile. True when a fresh token is available.
    QCoro::Task<bool> refreshRejectedToken(QString rejectedToken);
    // Ends an interactive sign-in that is waiting for the browser.
    Q_INVOKABLE void cancelSignIn();
    // URLs the program is asked to open; only the pending sign-in's redirect is taken.
    bool handleOpenURL(const QUrl &url);

Q_SIGNALS:
    void userChanged();
    void authStateChanged();
    void lastErrorChanged();
    // After the keychain clean-up of a sign-out or a rejected refresh.
    void keychainCleared();
    void refreshEnded();

private:
    QString lastErrorText() const { return m_lastError.value_or(QString()); }
    void setUser(std::optional<GoogleUser> user);
    void setAuthState(AuthState state);
    void setLastError(std::optional<QString> error);

    void setupTokenRefreshTimer();
    QCoro::Task<void> checkTokenExpiration();
    void startTokenRefreshTimer();
    QCoro::Task<void> runRefresh();
    // Starts runRefresh with nobody awaiting it; a throw still ends the refresh for its waiters.
    void startRefresh();
    void endSession(const QString &reason);
    void scheduleRetry(const GoogleSignInError &error);
    QCoro::Task<void> clearKeychainData();
    QCoro::Task<void> runSignIn(const std::shared_ptr<bool> &answeredFlag);
    QCoro::Task<void> runRestore();
    static void printError(const GoogleSignInError &error);

    std::optional<GoogleUser> m_user;
    AuthState m_authState = AuthState::idle;
    std::optional<QString> m_lastError;
    bool m_isConfigured = false;
    ClockTimer *m_refreshTimer = nullptr;
    ClockTimer *m_checkTimer = nullptr;
    std::optional<Date> m_lastTokenRefreshAttempt;
    double m_minRefreshInterval = 60.0;

    // Back-off after a refresh that failed without Google rejecting the grant.
    ClockTimer *m_retryTimer = nullptr;
    std::optional<Date> m_retryNotBefore;
    int m_transientFailures = 0;
    bool m_refreshing = false;

    GoogleSignInClient *m_client = nullptr;
};
