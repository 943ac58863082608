/*
 * Builds the real configuration and auth manager on top of the fake server's endpoints, with
 * console output captured in `consoleLines`. restart() creates the client and manager, and
 * signIn() drives them: the manager asks the opener for a browser, the opener fetches the consent
 * URL, and the event loop runs until a user or a failure shows up.
 */
#include "tests/fakes/GoogleTestSession.h"

#include "Platform/Keychain.h"
#include "Utilities/Console.h"

#include <QCoro/QCoroTask>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

GoogleTestSession::GoogleTestSession(bool configured, QObject *parent) : QObject(parent)
{
    Console::setSink([this](const QString &line) { consoleLines.append(line); });
    // A Desktop client's secret, which Google's token endpoint asks for.
    qputenv("GOOGLE_CLIENT_SECRET", server.clientSecret.toUtf8());
    Secrets::Sources sources;
    const QString clientID = configured ? server.clientID : QString();
    // Captured by value, as the lookup can run after the constructor's local is gone.
    sources.environment = [clientID](const QString &key) {
        return key == u"GOOGLE_IOS_CLIENT_ID" ? clientID : QString();
    };
    // No per-user file: the client id comes from the environment above only.
    sources.secretsPlistPath = QStringLiteral("/nonexistent/Secrets.plist");
    secrets = std::make_unique<Secrets>(sources);
    config = std::make_unique<GoogleConfig>(*secrets, QVariantMap());
    restart();
}

GoogleTestSession::~GoogleTestSession()
{
    // The manager goes while the sink still works, so lines it writes on the way out are kept. The
    // sink captures `this` and has to be removed before the object is gone.
    manager.reset();
    Console::setSink({});
}

GoogleAuthManager *GoogleTestSession::restart()
{
    // The old manager is destroyed before its successor exists, so two never run side by side on
    // the same stored session.
    manager.reset();
    auto *client = new GoogleSignInClient(GoogleSignInClient::Endpoints {
        server.authorizationEndpoint(), server.tokenEndpoint(), server.userInfoEndpoint()});
    client->setBrowserOpener([this](const QUrl &url) -> QCoro::Task<bool> {
        if (!browserAvailable)
            co_return false;
        openedURLs.append(url);
        if (followRedirects) {
            QNetworkReply *reply = m_browser.get(QNetworkRequest(url));
            connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        }
        co_return true;
    });
    manager = std::make_unique<GoogleAuthManager>(*config, client);
    return manager.get();
}

bool GoogleTestSession::signIn()
{
    manager->signIn(this);
    QSignalSpy ended(manager.get(), &GoogleAuthManager::authStateChanged);
    // The state is checked before each wait, so a change that came before the spy was created is
    // not missed. 200 waits of at most 50 ms limit the whole to about ten seconds.
    for (int i = 0; i < 200 && !manager->user(); ++i) {
        if (manager->authState() == GoogleAuthManager::AuthState::signInFailed)
            return false;
        ended.wait(50);
    }
    return manager->user().has_value();
}

void GoogleTestSession::clearKeychain()
{
    for (const QString &service : GoogleSignInClient::keychainServices())
        QCoro::waitFor(Keychain::remove(service, GoogleSignInClient::keychainKey()));
}

QString GoogleTestSession::readKeychain(const QString &service, const QString &key)
{
    const Keychain::ReadResult result = QCoro::waitFor(Keychain::read(service, key));
    // A missing item and a failed read both come back as an empty string.
    return result.status == Keychain::statusSuccess ? result.text : QString();
}

int GoogleTestSession::writeKeychain(
    const QString &service, const QString &key, const QString &text)
{
    return QCoro::waitFor(Keychain::write(service, key, text));
}
