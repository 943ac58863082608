/*
 * Presents the Google session to the account view: the getters read the session's current state on
 * each call and keep no copy, and the session's three signals are all passed on as the one
 * changed() signal. Every access goes through session(), which adopts the shared manager if none
 * was set. Signing in and cancelling are handed to the session, while signing out runs as a
 * detached coroutine that also clears the keychain entries.
 */
#include "Features/Account/AccountViewModel.h"

#include "Platform/Keychain.h"
#include "Utilities/AppColorScheme.h"
#include "Utilities/Console.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

AccountViewModel::AccountViewModel(QObject *parent) : QObject(parent)
{ }

GoogleAuthManager *AccountViewModel::session() const
{
    // Setting a null manager therefore lasts only until the next read, which adopts the shared one
    // again.
    if (m_authManager)
        return m_authManager.data();
    // Adopted while a property is being read: announcing a change here would make every
    // binding that reads this view model loop.
    auto *self = const_cast<AccountViewModel *>(this);
    self->follow(&GoogleAuthManager::shared());
    return m_authManager.data();
}

GoogleAuthManager *AccountViewModel::authManager() const
{
    return session();
}

void AccountViewModel::setAuthManager(GoogleAuthManager *authManager)
{
    if (m_authManager == authManager)
        return;
    // Connections are switched before the signal, so a binding that reads back at once already
    // gets the new session.
    follow(authManager);
    Q_EMIT changed();
}

void AccountViewModel::follow(GoogleAuthManager *authManager)
{
    // Without this, a replaced session would go on triggering changed(), and following the same
    // one twice would announce each change twice.
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_authManager = authManager;
    if (authManager) {
        m_connections[0] = connect(
            authManager, &GoogleAuthManager::userChanged, this, &AccountViewModel::changed);
        m_connections[1] = connect(
            authManager, &GoogleAuthManager::authStateChanged, this, &AccountViewModel::changed);
        m_connections[2] = connect(
            authManager, &GoogleAuthManager::lastErrorChanged, this, &AccountViewModel::changed);
    }
}

bool AccountViewModel::signedIn() const
{
    return session()->user().has_value();
}

QString AccountViewModel::displayName() const
{
    const auto &user = session()->user();
    if (!user)
        return {};
    return user->profile ? user->profile->name : QStringLiteral("User");
}

QString AccountViewModel::email() const
{
    const auto &user = session()->user();
    return user && user->profile ? user->profile->email : QString();
}

GoogleAuthManager::AuthState AccountViewModel::authState() const
{
    return session()->authState();
}

QColor AccountViewModel::statusColor(GoogleAuthManager::AuthState state)
{
    using AuthState = GoogleAuthManager::AuthState;
    switch (state) {
    case AuthState::restoringSession:
    case AuthState::signingIn:
    case AuthState::awaitingUserInput:
    case AuthState::processingResponse: return AppColorScheme::amber();
    case AuthState::sessionRestored:
    case AuthState::signedIn: return AppColorScheme::spring();
    case AuthState::signInFailed: return AppColorScheme::terracotta();
    // These states share the neutral colour after the switch. Listing them in place of a default
    // lets the compiler warn when a new state is added.
    case AuthState::idle:
    case AuthState::noSessionFound:
    case AuthState::signingOut:
    case AuthState::signedOut: break;
    }
    return AppColorScheme::pebble();
}

QString AccountViewModel::authStateDescription() const
{
    return GoogleAuthManager::description(session()->authState());
}

bool AccountViewModel::hasGmailScope() const
{
    return session()->hasGmailScope();
}

QString AccountViewModel::failureReason() const
{
    const GoogleAuthManager *auth = session();
    // The error text appears only while the failure is the current state and nobody is signed in;
    // an error left over from an earlier attempt stays hidden.
    if (auth->user() || auth->authState() != GoogleAuthManager::AuthState::signInFailed)
        return {};
    return auth->lastError().value_or(QString());
}

bool AccountViewModel::signInPending() const
{
    // Restoring a session doesn't count as pending, although statusColor() gives it the same amber
    // as these three.
    switch (session()->authState()) {
    case GoogleAuthManager::AuthState::signingIn:
    case GoogleAuthManager::AuthState::processingResponse:
    case GoogleAuthManager::AuthState::awaitingUserInput: return true;
    default: return false;
    }
}

void AccountViewModel::cancelSignIn()
{
    session()->cancelSignIn();
}

void AccountViewModel::signIn(QObject *window)
{
    if (!window)
        return;
    session()->signIn(window);
}

void AccountViewModel::confirmSignOut()
{
    // The session's own state shows how far the sign-out came.
    DetachedTask::start(signOutAndClear(), lcAuth, QStringLiteral("Sign-out"));
}

QCoro::Task<void> AccountViewModel::signOutAndClear()
{
    // The view model may be destroyed while the coroutine is suspended. The guarded pointer turns
    // null then, and it is checked after each wait before the object is used again.
    QPointer<AccountViewModel> self(this);
    co_await session()->signOut();
    if (!self)
        co_return;
    // Runs after the session's own sign-out has finished, and signOutFinished() follows only once
    // both steps are through.
    co_await clearGoogleKeychainData();
    if (self)
        Q_EMIT signOutFinished();
}

QCoro::Task<void> AccountViewModel::clearGoogleKeychainData()
{
    const QString marker = QStringLiteral("✅");
    // The removals run one after the other: first the sign-in client's own items, then the single
    // entry stored under the app's service and key.
    co_await GoogleSignInClient::removeKeychainItems(marker);
    const QString bundle = GoogleSignInClient::appKeychainService();
    const QString key = GoogleSignInClient::keychainKey();
    co_await Keychain::remove(bundle, key);
    Console::print(QStringLiteral("✅ Keychain data cleared for Tovrela"));
}
