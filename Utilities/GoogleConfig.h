#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class Secrets;

// The Google sign-in client identifier, brought into its standard form
// ("<number>-<letters and digits>.apps.googleusercontent.com") and checked once, with the
// program's property list compared against it.
class GoogleConfig
{
public:
    static constexpr const char *clientIDSuffix = ".apps.googleusercontent.com";
    static constexpr const char *reversedPrefix = "com.googleusercontent.apps.";

    GoogleConfig(const Secrets &secrets, QVariantMap infoPlist);

    static GoogleConfig &shared();

    const std::optional<QString> &clientID() const { return m_clientID; }
    const QStringList &validationErrors() const { return m_validationErrors; }
    std::optional<QString> reversedClientID() const;

    void logConfigurationStatus() const;

    // Shows only the first four characters of the client number, so the identifier can be
    // told apart in reports without being copied from them.
    static QString maskClientID(const QString &id);

private:
    void loadAndValidateConfiguration(const Secrets &secrets);
    void validateInfoPlistConfiguration();
    static QString fixClientIDFormat(const QString &id);

    std::optional<QString> m_clientID;
    QStringList m_validationErrors;
    QVariantMap m_infoPlist;
};
