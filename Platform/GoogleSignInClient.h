#pragma once

#include "Platform/GoogleSignInError.h"
#include "Platform/GoogleUser.h"
#include "Utilities/GoogleHTTPClient.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GoogleSignInRequest;
class LoopbackRedirectServer;

// Google sign-in for an installed program: the system browser opens Google's consent page,
// Google redirects to a loopback address on 127.0.0.1 with a one-time code, and the code is
// exchanged (with its PKCE verifier) for an access and a refresh token. The refresh token is
// kept in the keychain; restoring the previous sign-in exchanges it for a fresh access token,
// which is also how the session refreshes its token.
class GoogleSignInClient : public QObject
{
    Q_OBJECT

public:
    struct Endpoints
    {
        QUrl authorization;
        QUrl token;
        QUrl userInfo;

        // Settings "GoogleAuthorizationEndpoint", "GoogleTokenEndpoint" and
        // "GoogleUserInfoEndpoint", defaulting to Google's own.
        static Endpoints fromSettings();
    };

    struct Configuration
    {
        QString clientID;
        // Desktop OAuth clients are issued one; Google asks for it at the token endpoint.
        std::optional<QString> clientSecret;
    };

    // A user, an error, or (restore only) neither when nothing is stored.
    struct Answer
    {
        std::optional<GoogleUser> user;
        std::optional<GoogleSignInError> error;
    };

    // Opens the consent page; false when no browser could be opened.
    using BrowserOpener = std::function<QCoro::Task<bool>(const QUrl &)>;

    // Keychain services of the client's items, in the order the session's clean-up deletes
    // them: the general sign-in state, the access token, the refresh token.
    static QStringList keychainServices();
    static QString keychainKey() { return QStringLiteral("default"); }
    // The program's own keychain service: its bundle identifier, "com.tovrela" without one.
    static QString appKeychainService();
    // Removes the three items above: a line "<marker> Cleared keychain data for <service>" for
    // each one removed, a warning for each that could not be; a missing one says nothing.
    static QCoro::Task<void> removeKeychainItems(QString marker);

    explicit GoogleSignInClient(
        Endpoints endpoints = Endpoints::fromSettings(), QObject *parent = nullptr);
    ~GoogleSignInClient() override;

    void configure(const Configuration &configuration);
    bool isConfigured() const { return !m_configuration.clientID.isEmpty(); }
    // Where the consent page is opened; the system browser unless replaced (tests drive the
    // redirect themselves).
    void setBrowserOpener(BrowserOpener opener) { m_openBrowser = std::move(opener); }

    QCoro::Task<Answer> signIn(const QStringList &additionalScopes);
    QCoro::Task<Answer> restorePreviousSignIn();
    void signOut();
    // Ends every sign-in waiting for its redirect or exchanging its code with the "cancelled"
    // answer.
    void cancelPendingSignIns();
    // How long a sign-in waits for the browser (setting "GoogleSignInBrowserTimeLimitSeconds",
    // five minutes by default).
    static double browserTimeLimitSeconds();
    bool hasPendingSignIn() const;
    // An URL handed to the program: it completes a sign-in only when it is the redirect of a
    // pending request with that request's state.
    bool handleOpenURL(const QUrl &url);

    const std::optional<GoogleUser> &currentUser() const { return m_currentUser; }

    // PKCE (RFC 7636): a random verifier of 43 URL-safe characters and its S256 challenge.
    static QString makeCodeVerifier();
    static QString codeChallenge(const QString &verifier);
    static QString makeState();
    // The system browser through xdg-open, its output discarded (it would carry the URL). It
    // counts as opened unless xdg-open fails to start or gives up within a few seconds.
    static QCoro::Task<bool> openSystemBrowser(const QUrl &url);

private:
    struct TokenOutcome
    {
        std::optional<QJsonObject> body;
        std::optional<GoogleSignInError> error;
    };

    enum class Grant { authorizationCode, refreshToken };

    QCoro::Task<TokenOutcome> requestToken(
        const QUrlQuery &parameters, GoogleHTTPClient &http, Grant grant);
    // The one ending of a sign-in and of a restore: the user from Google's token answer, its
    // profile (else the one known from before), stored in the keychain and made current, unless
    // stillWanted (when given) says otherwise before anything is stored.
    QCoro::Task<Answer> finishSignIn(QJsonObject tokenBody,
        std::optional<GoogleUser::Profile> knownProfile, std::optional<QStringList> knownScopes,
        std::function<bool()> stillWanted);
    QCoro::Task<std::optional<GoogleUser::Profile>> fetchProfile(const QString &accessToken);
    QCoro::Task<void> storeSession(
        const GoogleUser &user, const std::optional<QString> &refreshToken);
    static GoogleUser userFromTokenResponse(const QJsonObject &body);
    bool acceptRedirect(GoogleSignInRequest *pending, const QUrl &url);

    Endpoints m_endpoints;
    Configuration m_configuration;
    BrowserOpener m_openBrowser;
    GoogleHTTPClient m_http;
    // Code exchanges only, so a cancelled sign-in ends its exchange and nothing else.
    GoogleHTTPClient m_exchange;
    std::optional<GoogleUser> m_currentUser;
    std::vector<QPointer<GoogleSignInRequest>> m_pending;
};
