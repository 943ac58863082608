#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

// The program's external secrets, read once per process: the environment first, then the
// per-user Secrets.plist ($XDG_CONFIG_HOME/com.Halvern.Tovrela/Secrets.plist), and for the
// Google client identifier also the program's property list. Nothing here is ever written
// out or logged; only whether a value is present.
class Secrets : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString openAIKey READ openAIKeyText NOTIFY openAIKeyChanged)
    Q_PROPERTY(QString workerAccessToken READ workerAccessTokenText NOTIFY workerAccessTokenChanged)
    Q_PROPERTY(QUrl workerURL READ workerURLValue NOTIFY workerURLChanged)

public:
    // Where values come from; the defaults are the real process environment, the per-user
    // Secrets.plist and the compiled-in property list.
    struct Sources
    {
        std::function<QString(const QString &)> environment;
        QString secretsPlistPath;
        QVariantMap infoPlist;

        static Sources standard();
    };

    explicit Secrets(const Sources &sources, QObject *parent = nullptr);

    static Secrets &shared();

    const std::optional<QString> &openAIKey() const { return m_openAIKey; }
    const std::optional<QString> &workerAccessToken() const { return m_workerAccessToken; }
    const std::optional<QUrl> &workerURL() const { return m_workerURL; }
    const std::optional<QString> &googleClientID() const { return m_googleClientID; }

    // A further secret by name, from the environment and then Secrets.plist.
    static std::optional<QString> lookup(const QString &key, const Sources &sources);

    // The worker proxy carries the chat-API token, so it is only reached over TLS; plain http
    // is accepted for a proxy on this machine.
    static bool isAcceptableWorkerURL(const QUrl &url);

Q_SIGNALS:
    void openAIKeyChanged();
    void workerAccessTokenChanged();
    void workerURLChanged();

private:
    QString openAIKeyText() const { return m_openAIKey.value_or(QString()); }
    QString workerAccessTokenText() const { return m_workerAccessToken.value_or(QString()); }
    QUrl workerURLValue() const { return m_workerURL.value_or(QUrl()); }

    static std::optional<QString> loadKey(
        const QString &key, const Sources &sources, const QHash<QString, QString> &plist);

    std::optional<QString> m_openAIKey;
    std::optional<QString> m_workerAccessToken;
    std::optional<QUrl> m_workerURL;
    std::optional<QString> m_googleClientID;
};
