/*
 * Holds at most one Google user and keeps its access token fresh. restore() and signIn() start
 * detached coroutines that wait for the sign-in client, store the user and arm a one-shot refresh
 * timer; a second timer checks the expiry once a minute. Both timers lead to
 * refreshTokenIfNeeded(), while refreshRejectedToken() starts a refresh directly, and m_refreshing
 * keeps the two paths from refreshing at once. The manager can be destroyed while a coroutine
 * waits, so coroutines that use members afterwards test a QPointer first.
 */
#include "Services/GoogleAuthManager.h"

#include "Platform/Keychain.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/GoogleConfig.h"
#include "Utilities/LogCategories.h"
#include "Utilities/Secrets.h"

#include <QCoro/QCoroSignal>
#include <QLocale>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

QString GoogleAuthManager::description(AuthState state)
{
    switch (state) {
    case AuthState::idle: return QStringLiteral("Ready");
    case AuthState::restoringSession: return QStringLiteral("Checking for existing session...");
    case AuthState::sessionRestored: return QStringLiteral("Previous session restored");
    case AuthState::noSessionFound: return QStringLiteral("No previous session found");
    case AuthState::signingIn: return QStringLiteral("Opening sign-in window...");
    case AuthState::awaitingUserInput: return QStringLiteral("Waiting for you to sign in");
    case AuthState::processingResponse: return QStringLiteral("Processing sign-in response...");
    case AuthState::signedIn: return QStringLiteral("Successfully signed in");
    case AuthState::signInFailed: return QStringLiteral("Sign-in failed");
    case AuthState::signingOut: return QStringLiteral("Signing out...");
    case AuthState::signedOut: return QStringLiteral("Signed out");
    }
    return {};
}

QString GoogleAuthManager::calendarScope()
{
    return QStringLiteral("https://www.googleapis.com/auth/calendar");
}

QString GoogleAuthManager::gmailReadOnlyScope()
{
    return QStringLiteral("https://www.googleapis.com/auth/gmail.readonly");
}

QString GoogleAuthManager::gmailModifyScope()
{
    return QStringLiteral("https://www.googleapis.com/auth/gmail.modify");
}

const QStringList &GoogleAuthManager::additionalScopes()
{
    // Nothing here changes mail, so only the read-only mail scope is asked for; a grant of the
    // modify scope from an earlier sign-in still counts in hasGmailScope().
    static const QStringList scopes {calendarScope(), gmailReadOnlyScope()};
    return scopes;
}

GoogleAuthManager &GoogleAuthManager::shared()
{
    static GoogleAuthManager *instance = [] {
        auto *client = new GoogleSignInClient();
        return new GoogleAuthManager(GoogleConfig::shared(), client);
    }();
    return *instance;
}

// Decides for the life of the object whether sign-in is possible: m_isConfigured is set nowhere
// else, and restore() and signIn() turn back without it. The state and error are written directly,
// as nothing can be connected to the signals yet.
GoogleAuthManager::GoogleAuthManager(
    const GoogleConfig &config, GoogleSignInClient *client, QObject *parent)
    : QObject(parent), m_client(client)
{
    m_client->setParent(this);
    config.logConfigurationStatus();
    if (config.clientID()) {
        GoogleSignInClient::Configuration configuration;
        configuration.clientID = *config.clientID();
        configuration.clientSecret
            = Secrets::lookup(QStringLiteral("GOOGLE_CLIENT_SECRET"), Secrets::Sources::standard());
        m_client->configure(configuration);
        m_isConfigured = true;
        Console::print(QStringLiteral("✅ Google Sign-In configured (system browser, loopback "
                                      "redirect) with client ID: ")
            + GoogleConfig::maskClientID(*config.clientID()));
        setupTokenRefreshTimer();
    } else {
        m_authState = AuthState::signInFailed;
        m_lastError = config.validationErrors().isEmpty()
            ? QStringLiteral("Missing GOOGLE_IOS_CLIENT_ID. Provide it via Resources/Secrets.plist "
                             "or env var.")
            : config.validationErrors().join(QStringLiteral(", "));
        Console::print(QStringLiteral("❌ Google Sign-In configuration failed"));
    }
}

GoogleAuthManager::~GoogleAuthManager() = default;

std::optional<QString> GoogleAuthManager::accessToken() const
{
    if (!m_user)
        return std::nullopt;
    return m_user->accessToken;
}

bool GoogleAuthManager::hasGmailScope() const
{
    if (!m_user)
        return false;
    const QStringList scopes = m_user->grantedScopes.value_or(QStringList());
    return scopes.contains(gmailReadOnlyScope()) || scopes.contains(gmailModifyScope());
}

double GoogleAuthManager::refreshTimerRemaining() const
{
    return m_refreshTimer && m_refreshTimer->isActive() ? m_refreshTimer->remaining() : -1.0;
}

// Emits without comparing, unlike the two setters below: a refresh brings a user whose token or
// scopes may differ while signedIn stays true, and the properties bound to userChanged have to be
// read again.
void GoogleAuthManager::setUser(std::optional<GoogleUser> user)
{
    m_user = std::move(user);
    Q_EMIT userChanged();
}

void GoogleAuthManager::setAuthState(AuthState state)
{
    if (m_authState == state)
        return;
    m_authState = state;
    Q_EMIT authStateChanged();
}

void GoogleAuthManager::setLastError(std::optional<QString> error)
{
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}

void GoogleAuthManager::printError(const GoogleSignInError &error)
{
    Console::print(QStringLiteral("🔴 Error domain: ") + error.domain);
    Console::print(QStringLiteral("🔴 Error code: ") + QString::number(error.code));
    Console::print(QStringLiteral("🔴 Error userInfo: ") + error.userInfo);
}

// --- restore -----------------------------------------------------------------------------

void GoogleAuthManager::restore()
{
    setAuthState(AuthState::restoringSession);
    setLastError(std::nullopt);
    if (!m_isConfigured) {
        Console::print(QStringLiteral(
            "⚠️ GoogleAuthManager.restore skipped: not configured (missing client ID)"));
        setAuthState(AuthState::noSessionFound);
        return;
    }
    // runRestore() handles errors the client reports in its answer; the callback is for a throw,
    // which would otherwise leave the state at restoringSession.
    DetachedTask::start(runRestore(), lcAuth, QStringLiteral("Restoring the Google session"), this,
        [this](const QString &description) {
            setAuthState(AuthState::noSessionFound);
            setLastError(description);
        });
}

QCoro::Task<void> GoogleAuthManager::runRestore()
{
    // Lives in the coroutine frame and turns null if the manager is destroyed during the wait;
    // after that no member may be touched, not even to set a state.
    QPointer<GoogleAuthManager> self(this);
    const GoogleSignInClient::Answer answer = co_await m_client->restorePreviousSignIn();
    if (!self)
        co_return;
    if (answer.error) {
        Console::print(
            QStringLiteral("🔴 Google Auth restore error: ") + answer.error->localizedDescription);
        printError(*answer.error);
        setAuthState(AuthState::noSessionFound);
        setLastError(answer.error->localizedDescription);
    } else if (answer.user) {
        setUser(answer.user);
        setAuthState(AuthState::sessionRestored);
        Console::print(QStringLiteral("✅ Successfully restored session for: ")
            + (m_user->profile ? m_user->profile->email : QStringLiteral("unknown")));
        // Reads the expiry from m_user, so setUser() has to come before it.
        startTokenRefreshTimer();
    } else {
        setAuthState(AuthState::noSessionFound);
        Console::print(QStringLiteral("⚠️ No previous session found"));
    }
}

// --- sign-in -----------------------------------------------------------------------------

void GoogleAuthManager::signIn(QObject *window)
{
    if (!window)
        return;
    setAuthState(AuthState::signingIn);
    setLastError(std::nullopt);
    if (!m_isConfigured) {
        setAuthState(AuthState::signInFailed);
        setLastError(QStringLiteral("Google Sign-In is not configured. Missing client ID."));
        return;
    }
    auto answered = std::make_shared<bool>(false);
    ClockTimer::singleShot(0.1, this, [this, answered] {
        // A quick answer must not be replaced by the waiting step, nor must a later state.
        if (*answered)
            return;
        // signingIn is accepted as well, because the queued start below may not have run after 0.1
        // s. A throw leaves the flag false, but the state is then signInFailed, which this test
        // leaves alone.
        if (m_authState == AuthState::processingResponse || m_authState == AuthState::signingIn)
            setAuthState(AuthState::awaitingUserInput);
    });
    // A QCoro task runs at once up to its first wait, and runSignIn() begins by setting
    // processingResponse. Queuing the start lets signIn() return first, so the event loop gets a
    // turn with signingIn still showing.
    QMetaObject::invokeMethod(
        this,
        [this, answered] {
            DetachedTask::start(runSignIn(answered), lcAuth, QStringLiteral("Google sign-in"), this,
                [this](const QString &description) {
                    setAuthState(AuthState::signInFailed);
                    setLastError(description);
                });
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> GoogleAuthManager::runSignIn(const std::shared_ptr<bool> &answeredFlag)
{
    // A coroutine keeps a reference parameter as a reference, and the lambda holding the original
    // pointer is gone once the queued call is done. The copy in the frame keeps the flag valid
    // across the wait.
    const std::shared_ptr<bool> answered = answeredFlag;
    QPointer<GoogleAuthManager> self(this);
    setAuthState(AuthState::processingResponse);
    const GoogleSignInClient::Answer answer = co_await m_client->signIn(additionalScopes());
    if (!self)
        co_return;
    *answered = true;
    if (answer.user) {
        setUser(answer.user);
        setAuthState(AuthState::signedIn);
        Console::print(QStringLiteral("✅ Successfully signed in: ")
            + (m_user->profile ? m_user->profile->email : QStringLiteral("unknown")));
        startTokenRefreshTimer();
        co_return;
    }
    // Covers an answer with neither user nor error, so there is a text to show. m_user is not
    // touched on failure: a session from before this attempt goes on.
    const GoogleSignInError error = answer.error.value_or(
        GoogleSignInError {QStringLiteral("com.Halvern.Tovrela.GoogleSignIn"), -1,
            QStringLiteral("The sign-in ended without an answer."), QString(), false});
    Console::print(QStringLiteral("🔴 Sign-in error: ") + error.localizedDescription);
    printError(error);
    setAuthState(AuthState::signInFailed);
    setLastError(error.localizedDescription);
}

void GoogleAuthManager::cancelSignIn()
{
    m_client->cancelPendingSignIns();
}

bool GoogleAuthManager::handleOpenURL(const QUrl &url)
{
    return m_client->handleOpenURL(url);
}

// --- sign-out ----------------------------------------------------------------------------

QCoro::Task<void> GoogleAuthManager::signOut()
{
    QPointer<GoogleAuthManager> self(this);
    setAuthState(AuthState::signingOut);
    setLastError(std::nullopt);
    // These timers go before the user, so neither starts a refresh during the clean-up.
    // m_checkTimer keeps running and simply finds no user.
    if (m_refreshTimer) {
        m_refreshTimer->deleteLater();
        m_refreshTimer = nullptr;
    }
    if (m_retryTimer)
        m_retryTimer->stop();
    // The back-off belongs to the old session; left in place, it would hold up the first refresh
    // after a new sign-in.
    m_retryNotBefore.reset();
    m_transientFailures = 0;
    m_client->signOut();
    setUser(std::nullopt);
    co_await clearKeychainData();
    if (!self)
        co_return;
    setAuthState(AuthState::signedOut);
    Console::print(QStringLiteral("✅ Successfully signed out and cleared keychain"));
}

// --- token refresh -----------------------------------------------------------------------

void GoogleAuthManager::setupTokenRefreshTimer()
{
    // Works beside the one-shot timer. For a token good for 3600 s the one-shot is due after 3300
    // s (leadTime), while this check acts at its first tick past 3000 s (refreshThreshold).
    m_checkTimer = new ClockTimer(this);
    m_checkTimer->setInterval(checkPeriod);
    connect(m_checkTimer, &ClockTimer::timeout, this, [this] {
        DetachedTask::start(checkTokenExpiration(), lcAuth, QStringLiteral("Token check"));
    });
    m_checkTimer->start();
}

QCoro::Task<void> GoogleAuthManager::checkTokenExpiration()
{
    if (!m_user || !m_user->expirationDate)
        co_return;
    if (m_user->expirationDate->timeIntervalSince(Clock::now()) < refreshThreshold)
        co_await refreshTokenIfNeeded();
}

void GoogleAuthManager::startTokenRefreshTimer()
{
    if (m_refreshTimer) {
        m_refreshTimer->deleteLater();
        m_refreshTimer = nullptr;
    }
    // A token without an expiry date gets no timer, and checkTokenExpiration() passes it over as
    // well.
    if (!m_user || !m_user->expirationDate)
        return;
    const Date fireDate = m_user->expirationDate->addingTimeInterval(-leadTime);
    const double interval = fireDate.timeIntervalSince(Clock::now());
    if (interval > 0) {
        m_refreshTimer = new ClockTimer(this);
        m_refreshTimer->setSingleShot(true);
        QPointer<GoogleAuthManager> self(this);
        connect(m_refreshTimer, &ClockTimer::timeout, this, [self] {
            if (self) {
                DetachedTask::start(
                    self->refreshTokenIfNeeded(), lcAuth, QStringLiteral("Token refresh"));
            }
        });
        m_refreshTimer->start(interval);
        Console::print(QStringLiteral("🔄 Token refresh scheduled for ")
            + QLocale().toString(fireDate.toDateTime().toLocalTime(), QLocale::ShortFormat));
    } else {
        // The token has 300 s or less left, or has expired. If a refresh has just brought such a
        // short-lived token, the 60 s limit in refreshTokenIfNeeded() normally stops the call
        // there, so the two methods do not chase each other in a loop.
        DetachedTask::start(refreshTokenIfNeeded(), lcAuth, QStringLiteral("Token refresh"));
    }
}

// Passes a row of gates and then merely starts the refresh: the task may end before Google has
// answered. A caller that needs the outcome waits for refreshEnded, as refreshRejectedToken()
// does.
QCoro::Task<void> GoogleAuthManager::refreshTokenIfNeeded()
{
    if (!m_user)
        co_return;
    const Date now = Clock::now();
    if (m_lastTokenRefreshAttempt) {
        const double elapsed = now.timeIntervalSince(*m_lastTokenRefreshAttempt);
        if (elapsed < m_minRefreshInterval) {
            Console::print(QStringLiteral("⏳ Skipping token refresh (rate limited, last attempt ")
                + QString::number(qint64(std::trunc(elapsed))) + QStringLiteral("s ago)"));
            co_return;
        }
    }
    // During back-off the minute check would otherwise try again long before the retry timer does.
    if (m_retryNotBefore && now < *m_retryNotBefore)
        co_return;
    if (m_refreshing)
        co_return;
    // A token with 600 s or more left is kept and its timer set anew, which then has about 300 s
    // or more to run. A token without an expiry date skips this test and is refreshed.
    if (m_user->expirationDate
        && m_user->expirationDate->timeIntervalSince(now) >= refreshThreshold) {
        startTokenRefreshTimer();
        co_return;
    }
    // Noted before the outcome is known, so failed attempts count toward the 60 s limit too.
    m_lastTokenRefreshAttempt = now;
    Console::print(QStringLiteral("🔄 Starting OAuth token refresh..."));
    startRefresh();
}

// Ignores the 60 s limit, the back-off and the expiry date, because the token has already been
// refused. It is taken by value: the frame needs its own copy to compare with after the wait.
QCoro::Task<bool> GoogleAuthManager::refreshRejectedToken(QString rejectedToken)
{
    QPointer<GoogleAuthManager> self(this);
    const auto renewed = [this, &rejectedToken] {
        return m_user && m_user->accessToken != rejectedToken;
    };
    if (!m_user)
        co_return false;
    // Another request's refresh may have finished first. With token A rejected and B already
    // stored, the answer is true at once and no refresh is started.
    if (renewed())
        co_return true;
    if (!m_refreshing) {
        m_lastTokenRefreshAttempt = Clock::now();
        Console::print(QStringLiteral("🔄 Starting OAuth token refresh..."));
        startRefresh();
    }
    // Asked again because the refresh may have ended inside startRefresh(). Its signal has then
    // been sent already, and waiting for it would not end.
    if (m_refreshing) {
        co_await qCoro(this, &GoogleAuthManager::refreshEnded);
        if (!self)
            co_return false;
    }
    co_return renewed();
}

// The reason is set before the user goes, so a slot on userChanged can already read it. The stored
// grant is not touched here; runRefresh() decides whether to clear it.
void GoogleAuthManager::endSession(const QString &reason)
{
    setAuthState(AuthState::signInFailed);
    setLastError(reason);
    if (m_refreshTimer) {
        m_refreshTimer->deleteLater();
        m_refreshTimer = nullptr;
    }
    if (m_retryTimer)
        m_retryTimer->stop();
    setUser(std::nullopt);
}

QCoro::Task<void> GoogleAuthManager::runRefresh()
{
    QPointer<GoogleAuthManager> self(this);
    // Set before the first wait, so it already holds when startRefresh() returns. The renewal
    // itself is the same client call as the restore at start.
    m_refreshing = true;
    const GoogleSignInClient::Answer answer = co_await m_client->restorePreviousSignIn();
    if (!self)
        co_return;
    m_refreshing = false;
    // Announced last, once the outcome is in place, whatever it was.
    const auto announce = qScopeGuard([self] {
        if (self)
            Q_EMIT self->refreshEnded();
    });
    // The session ended while the request was out: its answer, even a good one, must not sign the
    // user back in. The guard above still wakes the waiters.
    if (!m_user)
        co_return;
    if (answer.error && answer.error->definitive) {
        Console::print(
            QStringLiteral("❌ Token refresh failed: ") + answer.error->localizedDescription);
        endSession(QStringLiteral("Session expired. Please sign in again."));
        co_await clearKeychainData();
        co_return;
    }
    if (answer.error && answer.error->clientRejected) {
        // Retrying cannot help; the stored grant is kept for when the configuration is fixed.
        Console::print(
            QStringLiteral("❌ Token refresh failed: ") + answer.error->localizedDescription);
        endSession(answer.error->localizedDescription);
        co_return;
    }
    // Neither the grant nor the client was refused, so user and state stay as they are and a later
    // attempt may succeed.
    if (answer.error) {
        scheduleRetry(*answer.error);
        co_return;
    }
    if (answer.user) {
        m_transientFailures = 0;
        m_retryNotBefore.reset();
        if (m_retryTimer)
            m_retryTimer->stop();
        setUser(answer.user);
        setAuthState(AuthState::signedIn);
        Console::print(QStringLiteral("✅ Token refreshed successfully"));
        startTokenRefreshTimer();
    }
}

void GoogleAuthManager::startRefresh()
{
    DetachedTask::start(runRefresh(), lcAuth, QStringLiteral("Token refresh"), this,
        [this](const QString &) {
            // Waiters for the refresh must not wait for ever, nor may a later one be refused.
            m_refreshing = false;
            Q_EMIT refreshEnded();
        });
}

void GoogleAuthManager::scheduleRetry(const GoogleSignInError &error)
{
    ++m_transientFailures;
    // Doubles from 60 s: 60, 120, 240, 480, 960, then 1800, as the sixth value, 1920, is over
    // maximumRetryDelay. Capping the count at 16 holds the exponent at 15 however long the
    // failures go on.
    const double delay = std::min(
        m_minRefreshInterval * std::pow(2.0, double(std::min(m_transientFailures, 16) - 1)),
        maximumRetryDelay);
    m_retryNotBefore = Clock::now().addingTimeInterval(delay);
    Console::print(QStringLiteral("⚠️ Token refresh failed, keeping the session: ")
        + error.localizedDescription + QStringLiteral(" (retrying in %1s)").arg(qint64(delay)));
    if (!m_retryTimer) {
        m_retryTimer = new ClockTimer(this);
        m_retryTimer->setSingleShot(true);
        connect(m_retryTimer, &ClockTimer::timeout, this, [this] {
            DetachedTask::start(refreshTokenIfNeeded(), lcAuth, QStringLiteral("Token refresh"));
        });
    }
    m_retryTimer->start(delay);
}

// --- keychain ------------------------------------------------------------------------------

QCoro::Task<void> GoogleAuthManager::clearKeychainData()
{
    QPointer<GoogleAuthManager> self(this);
    const QString marker = QStringLiteral("🔐");
    co_await GoogleSignInClient::removeKeychainItems(marker);
    const QString bundle = GoogleSignInClient::appKeychainService();
    const QString key = GoogleSignInClient::keychainKey();
    const int status = co_await Keychain::remove(bundle, key);
    // Another status is passed over in silence, and keychainCleared follows all the same: the
    // signal says the clean-up has run, not that an entry was found.
    if (status == Keychain::statusSuccess)
        Console::print(QStringLiteral("🔐 Cleared app keychain data for ") + bundle);
    // Passwords the browser or other programs keep for Google's sign-in host are theirs, not
    // ours, and stay where they are.
    if (self)
        Q_EMIT keychainCleared();
}
