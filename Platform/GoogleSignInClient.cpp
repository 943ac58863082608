/*
 * Runs the Google sign-in as coroutines. signIn lists a request with its own state and verifier,
 * opens the consent page, waits for the loopback redirect and exchanges its code;
 * restorePreviousSignIn starts from the stored refresh token instead. Both go through requestToken
 * and end in finishSignIn, which looks up the profile, writes the keychain items and sets the
 * current user. The redirect handlers and cancelPendingSignIns work on the same list of pending
 * requests and mark them, and the waiting signIn reads those marks when it resumes. The client may
 * be destroyed during a wait, so the coroutines check a QPointer to it before using its members
 * again.
 */
#include "Platform/GoogleSignInClient.h"

#include "Platform/Keychain.h"
#include "Platform/LoopbackRedirectServer.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/TransportError.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>

#include <cmath>

// One interactive sign-in waiting for its redirect.
class GoogleSignInRequest : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Sent with the consent page's address and compared with the redirect, so an answer to another
    // request is not taken for this one.
    QString state;
    // Held here until the exchange; the consent page is given only its hash.
    QString verifier;
    // Copied from the listener, so it can still be compared and sent to the token endpoint after
    // the listener has closed.
    QUrl redirectURI;
    // A child of this request, so it is deleted along with it.
    LoopbackRedirectServer *server = nullptr;
    // Set once the wait is over, by a redirect, a cancel or the time limit. Later redirects are
    // then turned away.
    bool done = false;
    // Set before complete() is called with an empty URL, so signIn can tell a cancel from a
    // redirect that carries no code.
    bool cancelled = false;
    // The redirect came and its code is being exchanged for tokens.
    bool exchanging = false;
    // Kept, as the redirect may come while the browser is still being opened.
    std::optional<QUrl> received;

    // The first call wins and later ones do nothing. The URL is stored at once while the signal
    // follows from the event loop, so signIn can find the redirect in received even when the
    // signal comes before or after its wait.
    void complete(const QUrl &redirect)
    {
        if (done)
            return;
        done = true;
        received = redirect;
        // Queued, so the coroutine goes on after the loopback page has been written.
        QMetaObject::invokeMethod(
            this, [this, redirect] { Q_EMIT completed(redirect); }, Qt::QueuedConnection);
    }

Q_SIGNALS:
    void completed(const QUrl &redirect);
};

namespace {

constexpr double defaultBrowserTimeLimitSeconds = 300.0;
const QStringList baseScopes {
    QStringLiteral("openid"), QStringLiteral("email"), QStringLiteral("profile")};

// The URL-safe alphabet uses "-" and "_" for "+" and "/", and the padding is dropped, so the text
// can stand in a query unescaped. For example, 32 bytes give 43 characters instead of 44 with the
// "=".
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // Uses the system's random source, not a seeded generator, since the state and the verifier
    // must not be predictable. It fills the whole buffer, which starts uninitialized.
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

// Codes set in this file: -1 for a network failure or an unusable answer from Google, -2 for the
// listener, -3 for the browser, -4 for a missing configuration, -5 for a cancel or a denial, -6
// for the time limit. Other codes are HTTP or keychain statuses passed on. Set definitive only
// when the saved sign-in itself is refused.
GoogleSignInError makeError(
    int code, const QString &description, const QString &details = {}, bool definitive = false)
{
    GoogleSignInError error;
    error.code = code;
    error.localizedDescription = description;
    error.userInfo = details;
    error.definitive = definitive;
    return error;
}

QUrl setting(const char *key, const char *fallback)
{
    const QUrl url(QSettings().value(QLatin1String(key), QLatin1String(fallback)).toString());
    // An empty or malformed setting gives an invalid QUrl, and the built-in address is used
    // instead.
    return url.isValid() ? url : QUrl(QLatin1String(fallback));
}

GoogleSignInError cancelledError()
{
    return makeError(-5, QStringLiteral("The sign-in was cancelled."));
}

} // namespace

GoogleSignInClient::Endpoints GoogleSignInClient::Endpoints::fromSettings()
{
    return Endpoints {
        setting("GoogleAuthorizationEndpoint", "https://accounts.google.com/o/oauth2/v2/auth"),
        setting("GoogleTokenEndpoint", "https://oauth2.googleapis.com/token"),
        setting("GoogleUserInfoEndpoint", "https://openidconnect.googleapis.com/v1/userinfo"),
    };
}

// The order matters beyond clean-up: storeSession and restorePreviousSignIn pick the items by
// index, 0 for the profile and scopes, 1 for the access token, 2 for the refresh token.
QStringList GoogleSignInClient::keychainServices()
{
    const QString base = AppPaths::bundleIdentifier() + QStringLiteral(".GoogleSignIn");
    return {base, base + QStringLiteral(".AuthToken"), base + QStringLiteral(".RefreshToken")};
}

QString GoogleSignInClient::appKeychainService()
{
    const QString bundle = AppPaths::bundleIdentifier();
    return bundle.isEmpty() ? QStringLiteral("com.tovrela") : bundle;
}

// Goes on after a failure, so one item that cannot be removed does not keep the others. The marker
// is taken by value because the coroutine still needs it after its waits.
QCoro::Task<void> GoogleSignInClient::removeKeychainItems(QString marker)
{
    const QString key = keychainKey();
    const QStringList services = keychainServices();
    for (const QString &service : services) {
        const int status = co_await Keychain::remove(service, key);
        if (status == Keychain::statusSuccess)
            Console::print(marker + QStringLiteral(" Cleared keychain data for ") + service);
        else if (status != Keychain::statusItemNotFound)
            Console::print(QStringLiteral("⚠️ Failed to clear keychain for %1: %2")
                               .arg(service)
                               .arg(status));
    }
}

GoogleSignInClient::GoogleSignInClient(Endpoints endpoints, QObject *parent)
    : QObject(parent), m_endpoints(std::move(endpoints)),
      m_openBrowser(&GoogleSignInClient::openSystemBrowser)
{ }

GoogleSignInClient::~GoogleSignInClient() = default;

void GoogleSignInClient::configure(const Configuration &configuration)
{
    m_configuration = configuration;
}

QString GoogleSignInClient::makeCodeVerifier()
{
    return base64Url(randomBytes(32));
}

QString GoogleSignInClient::codeChallenge(const QString &verifier)
{
    // The hash is taken over the verifier's text, not over the random bytes behind it, because the
    // token endpoint receives that text and hashes it for the comparison. The 32-byte digest
    // becomes 43 characters.
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

QString GoogleSignInClient::makeState()
{
    // 24 bytes divide evenly into base64 groups and give 32 characters with no padding to drop.
    return base64Url(randomBytes(24));
}

QCoro::Task<bool> GoogleSignInClient::openSystemBrowser(const QUrl &address)
{
    // The parameter is a reference and the caller's URL may be gone after a wait, so the coroutine
    // keeps its own copy.
    const QUrl url = address;
    // Not QDesktopServices: on failure Qt writes the whole URL (state and all) to the log.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("xdg-open"));
    // The address is passed as one argument with no shell in between, so the "&" and "?" in it
    // need no quoting.
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The process belongs to the application object and may be deleted with it during the wait;
    // the guard shows that afterwards.
    QPointer<QProcess> guard(process);
    process->start();
    // Not found at all: known at once.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        co_return false;
    }
    // xdg-open hands the page to the browser and ends; it stays only while a browser it ran
    // itself is open, which counts as opened. (The process is deleted only after the wait: the
    // awaited signal arrives queued, and would never arrive for an object already gone.)
    const std::chrono::milliseconds patience(3000);
    auto finishing = qCoro(process, &QProcess::finished, patience);
    const auto finished = co_await std::move(finishing);
    if (!guard)
        co_return false;
    // No result means the three seconds ran out. A process that is no longer running did not
    // report success and counts as a failure; one still running counts as opened.
    if (!finished) {
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
            co_return false;
        }
        // The process outlives this coroutine here, so it is left to delete itself when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    process->deleteLater();
    // The signal's arguments are the exit code and the exit status, in that order. A crash or a
    // non-zero code means that no browser was opened.
    co_return std::get<1>(*finished) == QProcess::NormalExit && std::get<0>(*finished) == 0;
}

// Counts a request only until its wait is over; one whose code is being exchanged is already done
// and gives false.
bool GoogleSignInClient::hasPendingSignIn() const
{
    for (const QPointer<GoogleSignInRequest> &pending : m_pending) {
        if (pending && !pending->done)
            return true;
    }
    return false;
}

// A request still waiting is completed with an empty URL, and signIn then sees the cancelled mark
// before it reads that URL. complete() only queues its signal, so no signIn resumes and changes
// m_pending during this loop. The exchanges are stopped after the loop, once every request in them
// has been marked.
void GoogleSignInClient::cancelPendingSignIns()
{
    bool exchanging = false;
    for (const QPointer<GoogleSignInRequest> &pending : m_pending) {
        if (pending && !pending->done) {
            pending->cancelled = true;
            pending->complete(QUrl());
        } else if (pending && pending->exchanging) {
            pending->cancelled = true;
            exchanging = true;
        }
    }
    // The code is being exchanged: that request ends now, not when Google answers.
    if (exchanging)
        m_exchange.cancelAll();
}

double GoogleSignInClient::browserTimeLimitSeconds()
{
    bool ok = false;
    const double seconds = QSettings()
                               .value(QStringLiteral("GoogleSignInBrowserTimeLimitSeconds"),
                                   defaultBrowserTimeLimitSeconds)
                               .toDouble(&ok);
    // Text that is no number, an infinite value, zero and negative values all fall back to 300
    // seconds. The result goes into a timeout, so it must be finite and positive.
    return ok && std::isfinite(seconds) && seconds > 0 ? seconds : defaultBrowserTimeLimitSeconds;
}

// Shared by the loopback listener and handleOpenURL. The URL must match the request's own redirect
// address in scheme, host, port and path, and then carry its state. A false result leaves the
// request waiting, so a stray URL does not end a sign-in.
bool GoogleSignInClient::acceptRedirect(GoogleSignInRequest *pending, const QUrl &url)
{
    if (!pending || pending->done)
        return false;
    const QUrl expected = pending->redirectURI;
    if (url.scheme() != expected.scheme() || url.host() != expected.host()
        || url.port() != expected.port() || url.path() != expected.path())
        return false;
    const QString state
        = QUrlQuery(url).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // An empty state is refused by itself, before the comparison.
    if (state.isEmpty() || state != pending->state)
        return false;
    pending->complete(url);
    return true;
}

bool GoogleSignInClient::handleOpenURL(const QUrl &url)
{
    // Each request has its own random state, so at most one should match and the search stops
    // there. Entries whose request is gone are null and are turned down by acceptRedirect.
    for (const QPointer<GoogleSignInRequest> &pending : m_pending) {
        if (acceptRedirect(pending.data(), url))
            return true;
    }
    return false;
}

// The request lives in this coroutine's frame, and m_pending holds only weak pointers to it.
// Leaving the function by whichever return therefore frees the request and its listener.
QCoro::Task<GoogleSignInClient::Answer> GoogleSignInClient::signIn(
    const QStringList &additionalScopes)
{
    QPointer<GoogleSignInClient> self(this);
    if (!isConfigured())
        co_return Answer {
            std::nullopt, makeError(-4, QStringLiteral("Google Sign-In is not configured."))};

    auto pending = std::make_unique<GoogleSignInRequest>();
    pending->state = makeState();
    pending->verifier = makeCodeVerifier();
    GoogleSignInRequest *raw = pending.get();
    // The listener is a child of the request, so raw is valid whenever the handler runs; the
    // client has no such tie and is checked through self.
    pending->server = new LoopbackRedirectServer(
        [self, raw](const QUrl &url) { return self && self->acceptRedirect(raw, url); },
        pending.get());
    // The listener must be running before the redirect address is read, as that address goes into
    // the consent page's query.
    if (!pending->server->listen())
        co_return Answer {std::nullopt,
            makeError(-2, QStringLiteral("Could not start the local sign-in listener."))};
    pending->redirectURI = pending->server->redirectURI();
    // Listed before the browser is opened, because a redirect or a cancel can already come during
    // that wait.
    m_pending.push_back(QPointer<GoogleSignInRequest>(raw));

    QStringList scopes = baseScopes;
    for (const QString &scope : additionalScopes) {
        // Skips scopes already present: asking for "email" again leaves the three base scopes as
        // they are.
        if (!scopes.contains(scope))
            scopes.append(scope);
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), m_configuration.clientID);
    query.addQueryItem(QStringLiteral("redirect_uri"), pending->redirectURI.toString());
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), scopes.join(u' '));
    query.addQueryItem(QStringLiteral("state"), pending->state);
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge(pending->verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    // Offline access asks Google for a refresh token, and the consent prompt makes it issue one
    // again to a user who agreed before. Without it restorePreviousSignIn would have nothing to
    // exchange.
    query.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
    query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
    QUrl authorizationURL = m_endpoints.authorization;
    // Replaces any query that the configured endpoint address already had.
    authorizationURL.setQuery(query);

    bool opened = false;
    if (m_openBrowser) {
        QCoro::Task<bool> opening = m_openBrowser(authorizationURL);
        opened = co_await std::move(opening);
        if (!self)
            co_return Answer {};
    }
    // Also reached when the opener is empty. The request is taken off the list by hand, since the
    // guard that does so is set up only further down.
    if (!opened) {
        std::erase_if(
            m_pending, [raw](const QPointer<GoogleSignInRequest> &p) { return !p || p == raw; });
        co_return Answer {std::nullopt,
            makeError(-3, QStringLiteral("Could not open the web browser for Google sign-in."))};
    }

    // The pending request stays listed until the exchange is over, so a cancel reaches it.
    const auto unlist = qScopeGuard([this, self, raw] {
        // The guard is declared after pending, so it runs first and raw still points to a living
        // request. Entries that have become null are swept out as well.
        if (self)
            std::erase_if(m_pending,
                [raw](const QPointer<GoogleSignInRequest> &p) { return !p || p == raw; });
    });
    QUrl redirect;
    // The redirect or a cancel came while the browser was being opened. Its signal may already
    // have gone out, so waiting for it could last until the time limit.
    if (raw->received) {
        redirect = *raw->received;
    } else {
        // A browser window left open must not keep the sign-in waiting for ever.
        const double limit = browserTimeLimitSeconds();
        auto waiting = qCoro(raw, &GoogleSignInRequest::completed,
            std::chrono::milliseconds(qint64(limit * 1000)));
        const std::optional<QUrl> received = co_await std::move(waiting);
        if (!self)
            co_return Answer {};
        // The wait can run out just after a redirect was stored but before its queued signal
        // arrived. Such a redirect is still used; the sign-in times out only when neither is
        // there.
        if (!received && !raw->received) {
            // Turns away a redirect that comes after the time limit.
            raw->done = true;
            pending->server->close();
            // In seconds under a minute: a short limit set for a test or a kiosk reads as set.
            const bool inSeconds = limit < 60;
            // Rounded up, so the message does not name a shorter time than was allowed: a limit of
            // 90 reads "2 minutes", 45 reads "45 seconds" and 60 reads "1 minute".
            const qint64 count = qint64(std::ceil(inSeconds ? limit : limit / 60.0));
            const QString unit = inSeconds ? QStringLiteral("second") : QStringLiteral("minute");
            co_return Answer {std::nullopt,
                makeError(-6,
                    QStringLiteral("The sign-in timed out: the browser did not come back within %1 "
                                   "%2. Please try again.")
                        .arg(count)
                        .arg(count == 1 ? unit : unit + u's'))};
        }
        redirect = received ? *received : *raw->received;
    }
    pending->server->close();
    // Checked before the URL is read: a cancel leaves it empty, which would otherwise be reported
    // as a missing code.
    if (raw->cancelled)
        co_return Answer {std::nullopt, cancelledError()};

    const QUrlQuery answer(redirect);
    const QString denied = answer.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (!denied.isEmpty()) {
        // A denial on Google's page has the same code, -5, as a cancel in the program; the details
        // tell them apart.
        if (denied == u"access_denied")
            co_return Answer {std::nullopt,
                makeError(-5, QStringLiteral("The user canceled the sign-in flow."),
                    QStringLiteral("error=access_denied"))};
        co_return Answer {std::nullopt,
            makeError(-1, QStringLiteral("Google refused the sign-in: ") + denied,
                QStringLiteral("error=") + denied)};
    }
    const QString code = answer.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty())
        co_return Answer {std::nullopt,
            makeError(-1, QStringLiteral("Google's answer carried no authorization code."))};

    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    form.addQueryItem(QStringLiteral("code"), code);
    // OAuth requires the same redirect address here as in the authorization request, although
    // nothing listens on it any more.
    form.addQueryItem(QStringLiteral("redirect_uri"), pending->redirectURI.toString());
    form.addQueryItem(QStringLiteral("code_verifier"), pending->verifier);
    // From here cancelPendingSignIns handles the request through this mark, as done is already
    // set.
    raw->exchanging = true;
    QCoro::Task<TokenOutcome> exchanging = requestToken(form, m_exchange, Grant::authorizationCode);
    const TokenOutcome outcome = co_await std::move(exchanging);
    if (!self)
        co_return Answer {};
    // Comes before the error check, so an exchange that was cut off by a cancel is answered as
    // cancelled, not as a network failure.
    if (raw->cancelled)
        co_return Answer {std::nullopt, cancelledError()};
    if (outcome.error)
        co_return Answer {std::nullopt, outcome.error};
    // Named, not temporary: temporaries inside co_await expressions are mishandled by GCC 12.
    QCoro::Task<Answer> finishing = finishSignIn(*outcome.body, std::nullopt, std::nullopt,
        [raw] { return !raw->cancelled; });
    const Answer finished = co_await std::move(finishing);
    if (!self)
        co_return Answer {};
    // When finishSignIn stopped because the sign-in was no longer wanted, its answer is empty;
    // this turns it into the cancelled error.
    if (raw->cancelled)
        co_return Answer {std::nullopt, cancelledError()};
    co_return finished;
}

QCoro::Task<GoogleSignInClient::Answer> GoogleSignInClient::finishSignIn(QJsonObject tokenBody,
    std::optional<GoogleUser::Profile> knownProfile, std::optional<QStringList> knownScopes,
    std::function<bool()> stillWanted)
{
    QPointer<GoogleSignInClient> self(this);
    GoogleUser user = userFromTokenResponse(tokenBody);
    // A refresh answer need not repeat the granted scopes; those of the sign-in still hold.
    if (!user.grantedScopes)
        user.grantedScopes = knownScopes;
    user.profile = co_await fetchProfile(user.accessToken);
    if (!self)
        co_return Answer {};
    // The profile request can fail on its own. A restore then keeps the name and email stored
    // earlier, while a new sign-in goes on without a profile.
    if (!user.profile)
        user.profile = knownProfile;
    const QString refreshText = tokenBody.value(QStringLiteral("refresh_token")).toString();
    // Stays unset when the answer has no refresh token, as is usual for a refresh. storeSession
    // then leaves the stored one in place.
    std::optional<QString> refreshToken;
    if (!refreshText.isEmpty())
        refreshToken = refreshText;
    // A sign-in cancelled meanwhile leaves nothing behind.
    if (stillWanted && !stillWanted())
        co_return Answer {};
    co_await storeSession(user, refreshToken);
    if (!self)
        co_return Answer {};
    // Made current even when the keychain could not be written, since storeSession only prints a
    // warning; the sign-in then holds for this run.
    m_currentUser = user;
    co_return Answer {user, std::nullopt};
}

QCoro::Task<GoogleSignInClient::Answer> GoogleSignInClient::restorePreviousSignIn()
{
    QPointer<GoogleSignInClient> self(this);
    const QStringList services = keychainServices();
    const QString key = keychainKey();
    const Keychain::ReadResult stored = co_await Keychain::read(services[2], key);
    if (!self)
        co_return Answer {};
    if (stored.status == Keychain::statusItemNotFound || stored.text.isEmpty())
        co_return Answer {};
    if (stored.status != Keychain::statusSuccess)
        co_return Answer {std::nullopt,
            makeError(stored.status, QStringLiteral("The keychain could not be read."),
                QStringLiteral("status=%1").arg(stored.status))};
    if (!isConfigured())
        co_return Answer {
            std::nullopt, makeError(-4, QStringLiteral("Google Sign-In is not configured."))};

    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), stored.text);
    // Goes through m_http, so cancelling a pending sign-in does not stop a refresh.
    QCoro::Task<TokenOutcome> refreshing = requestToken(form, m_http, Grant::refreshToken);
    const TokenOutcome outcome = co_await std::move(refreshing);
    if (!self)
        co_return Answer {};
    if (outcome.error)
        co_return Answer {std::nullopt, outcome.error};

    // Only a fallback for what Google's new answers may leave out. If the item is missing,
    // unreadable or not valid JSON, both stay unset and the restore goes on.
    std::optional<GoogleUser::Profile> storedProfile;
    std::optional<QStringList> storedScopes;
    const Keychain::ReadResult state = co_await Keychain::read(services[0], key);
    if (!self)
        co_return Answer {};
    if (state.status == Keychain::statusSuccess) {
        const QJsonObject object = QJsonDocument::fromJson(state.text.toUtf8()).object();
        if (object.contains(QStringLiteral("email")))
            storedProfile = GoogleUser::Profile {object.value(QStringLiteral("email")).toString(),
                object.value(QStringLiteral("name")).toString()};
        if (object.value(QStringLiteral("scopes")).isArray()) {
            QStringList scopes;
            for (const QJsonValue &scope : object.value(QStringLiteral("scopes")).toArray())
                scopes.append(scope.toString());
            storedScopes = scopes;
        }
    }
    // The empty function means that no cancel is looked for before the session is stored.
    QCoro::Task<Answer> finishing = finishSignIn(*outcome.body, storedProfile, storedScopes, {});
    co_return co_await std::move(finishing);
}

void GoogleSignInClient::signOut()
{
    // Forgets the user in memory only. The keychain items stay until removeKeychainItems deletes
    // them.
    m_currentUser.reset();
    for (const QPointer<GoogleSignInRequest> &pending : m_pending) {
        if (pending && pending->server)
            pending->server->close();
    }
}

GoogleUser GoogleSignInClient::userFromTokenResponse(const QJsonObject &body)
{
    GoogleUser user;
    user.accessToken = body.value(QStringLiteral("access_token")).toString();
    const QJsonValue expiresIn = body.value(QStringLiteral("expires_in"));
    // Google gives a lifetime in seconds, which is turned into a point in time: 3600 becomes one
    // hour from now. If the number is missing, the date stays unset.
    if (expiresIn.isDouble())
        user.expirationDate = Clock::now().addingTimeInterval(expiresIn.toDouble());
    const QJsonValue scope = body.value(QStringLiteral("scope"));
    // One text with spaces between the scopes: "openid email" gives two entries. An absent field
    // stays unset, which finishSignIn tells apart from an empty list.
    if (scope.isString())
        user.grantedScopes = scope.toString().split(u' ', Qt::SkipEmptyParts);
    return user;
}

// Gives a body with an access token, or an error. Both are unset only when the client was
// destroyed during the wait, so callers must check their QPointer before they read the body.
QCoro::Task<GoogleSignInClient::TokenOutcome> GoogleSignInClient::requestToken(
    const QUrlQuery &parameters, GoogleHTTPClient &http, Grant grant)
{
    // Copied before the first wait, because the client's id and secret are added to it and the
    // caller's form must stay unchanged.
    QUrlQuery form = parameters;
    QPointer<GoogleSignInClient> self(this);
    form.addQueryItem(QStringLiteral("client_id"), m_configuration.clientID);
    if (m_configuration.clientSecret)
        form.addQueryItem(QStringLiteral("client_secret"), *m_configuration.clientSecret);
    // Form bodies are percent-encoded in full: "+" in a value would otherwise read as a space.
    QByteArray body;
    for (const auto &[name, value] : form.queryItems(QUrl::FullyDecoded)) {
        if (!body.isEmpty())
            body += '&';
        // The values are read decoded and then encoded once, so "a/b" is sent as "a%2Fb".
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    // Sent once: a code is good for one exchange, and the session retries refreshes itself.
    const GoogleHTTPClient::Request request {"POST", m_endpoints.token, body,
        {qMakePair(QByteArray("Content-Type"),
            QByteArray("application/x-www-form-urlencoded"))},
        false};
    GoogleHTTPClient::Response response;
    try {
        const std::optional<QString> noToken;
        QCoro::Task<GoogleHTTPClient::Response> sending = http.send(request, noToken);
        response = co_await std::move(sending);
    } catch (const TransportError &error) {
        co_return TokenOutcome {std::nullopt,
            makeError(-1, QStringLiteral("Could not reach Google: ") + error.localizedDescription(),
                QStringLiteral("network error %1").arg(error.code()))};
    }
    if (!self)
        co_return TokenOutcome {};

    const int status = response.status;
    const QJsonObject json = QJsonDocument::fromJson(response.body).object();
    // The status alone is not enough: a 200 without an access token falls through to the errors
    // below.
    if (status == 200 && json.value(QStringLiteral("access_token")).isString())
        co_return TokenOutcome {json, std::nullopt};
    // A body that is not a JSON object reads as an empty one, so these texts are empty and the
    // message rests on the HTTP status.
    const QString oauthError = json.value(QStringLiteral("error")).toString();
    const QString reason = json.value(QStringLiteral("error_description")).toString();
    const QString details = oauthError.isEmpty() ? QString() : QStringLiteral("error=") + oauthError;
    const QString because = reason.isEmpty() ? QString() : QStringLiteral(": ") + reason;
    // Must come before the next check, which looks at the same OAuth error without the grant. A
    // used or expired code says nothing about a saved sign-in, so this error is not definitive.
    if (oauthError == u"invalid_grant" && grant == Grant::authorizationCode)
        co_return TokenOutcome {std::nullopt,
            makeError(status,
                QStringLiteral("Google did not accept the sign-in code (it may have expired or "
                               "been used already). Please sign in again")
                    + (because.isEmpty() ? QStringLiteral(".") : because),
                details)};
    if (oauthError == u"invalid_grant")
        co_return TokenOutcome {std::nullopt,
            makeError(status,
                QStringLiteral("Google no longer accepts the saved sign-in (expired or revoked)")
                    + (because.isEmpty() ? QStringLiteral(".") : because),
                details, true)};
    // Here Google refuses the program's client and not the user's saved sign-in, so the error is
    // marked clientRejected and definitive stays false.
    if (oauthError == u"invalid_client" || oauthError == u"unauthorized_client") {
        GoogleSignInError error = makeError(status,
            QStringLiteral("Google refused this program's sign-in client (%1)").arg(oauthError)
                + because,
            details);
        error.clientRejected = true;
        co_return TokenOutcome {std::nullopt, error};
    }
    // Whatever else Google answers, such as a 503 during an outage, keeps its status as the code
    // and is not definitive.
    co_return TokenOutcome {std::nullopt,
        makeError(status,
            QStringLiteral("Google's sign-in service answered with HTTP %1").arg(status)
                + (oauthError.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(oauthError))
                + because,
            details)};
}

QCoro::Task<std::optional<GoogleUser::Profile>> GoogleSignInClient::fetchProfile(
    const QString &accessToken)
{
    const std::optional<QString> token = accessToken;
    GoogleHTTPClient::Response response;
    try {
        const GoogleHTTPClient::Request request {"GET", m_endpoints.userInfo, {}, {}, true};
        QCoro::Task<GoogleHTTPClient::Response> sending = m_http.send(request, token);
        response = co_await std::move(sending);
    } catch (const TransportError &) {
        // The profile is a nicety: the sign-in stands without it.
        co_return std::nullopt;
    }
    // Any other status, or a body without a JSON object, means no profile and is not reported as
    // an error.
    if (response.status != 200)
        co_return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(response.body).object();
    if (json.isEmpty())
        co_return std::nullopt;
    co_return GoogleUser::Profile {json.value(QStringLiteral("email")).toString(),
        json.value(QStringLiteral("name")).toString()};
}

QCoro::Task<void> GoogleSignInClient::storeSession(
    const GoogleUser &session, const std::optional<QString> &refresh)
{
    // Both parameters are references, so they are copied before the first wait on the keychain.
    const GoogleUser user = session;
    const std::optional<QString> refreshToken = refresh;
    const QStringList services = keychainServices();
    QJsonObject state;
    if (user.profile) {
        state.insert(QStringLiteral("email"), user.profile->email);
        state.insert(QStringLiteral("name"), user.profile->name);
    }
    if (user.grantedScopes)
        state.insert(QStringLiteral("scopes"), QJsonArray::fromStringList(*user.grantedScopes));
    QJsonObject token {{QStringLiteral("access_token"), user.accessToken}};
    // Stored as seconds since 1970, as a lifetime counted from now would mean nothing at a later
    // start.
    if (user.expirationDate)
        token.insert(QStringLiteral("expires_at"), user.expirationDate->timeIntervalSince1970());

    const QString key = keychainKey();
    const QString stateText
        = QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
    const QString tokenText
        = QString::fromUtf8(QJsonDocument(token).toJson(QJsonDocument::Compact));
    int status = co_await Keychain::write(services[0], key, stateText);
    // Each write runs only if the one before succeeded, so the status printed below is that of the
    // first failure. Items written before it stay in the keychain.
    if (status == Keychain::statusSuccess)
        status = co_await Keychain::write(services[1], key, tokenText);
    if (status == Keychain::statusSuccess && refreshToken)
        status = co_await Keychain::write(services[2], key, *refreshToken);
    if (status != Keychain::statusSuccess)
        Console::print(QStringLiteral(
            "⚠️ Could not save the Google sign-in in the keychain (%1); it will not be "
            "restored at the next start")
                           .arg(Keychain::describe(status)));
}

#include "GoogleSignInClient.moc"
