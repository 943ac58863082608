#pragma once

#include "Services/GoogleAuthManager.h"
#include "Utilities/GoogleConfig.h"
#include "Utilities/Secrets.h"
#include "tests/fakes/FakeGoogleServer.h"

#include <QNetworkAccessManager>
#include <QStringList>

#include <memory>

// A Google session wired to a FakeGoogleServer: the real sign-in client and session manager,
// with a "browser" that follows the consent page's redirect to the loopback listener.
class GoogleTestSession : public QObject
{
    Q_OBJECT

public:
    // Without a client identifier the session is left unconfigured.
    explicit GoogleTestSession(bool configured = true, QObject *parent = nullptr);
    ~GoogleTestSession() override;

    FakeGoogleServer server;
    std::unique_ptr<Secrets> secrets;
    std::unique_ptr<GoogleConfig> config;
    // Recreated by restart(), as at a new start of the program.
    std::unique_ptr<GoogleAuthManager> manager;

    // When false, the browser only records the consent URL; the test answers it itself.
    bool followRedirects = true;
    // When false, opening the browser fails, as on a machine without one.
    bool browserAvailable = true;
    QList<QUrl> openedURLs;
    QStringList consoleLines;

    GoogleAuthManager *restart();
    // Signs in through the browser and waits for the user; false on a failure or time-out.
    bool signIn();
    // Removes the sign-in client's keychain items.
    static void clearKeychain();
    static QString readKeychain(const QString &service, const QString &key);
    static int writeKeychain(const QString &service, const QString &key, const QString &text);

private:
    QNetworkAccessManager m_browser;
};
