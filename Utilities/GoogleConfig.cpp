/*
 * Takes the client ID from the secrets, brings it into standard form and compares the property
 * list with it. The constructor does all the work; afterwards the object only answers questions
 * from the stored ID and the list of messages. An ID of the wrong form leaves the ID unset, while
 * a mismatch in the property list adds messages but keeps the ID.
 */
#include "Utilities/GoogleConfig.h"

#include "Utilities/Console.h"
#include "Utilities/InfoPlist.h"
#include "Utilities/Secrets.h"

#include <QRegularExpression>
#include <QVariantList>

GoogleConfig::GoogleConfig(const Secrets &secrets, QVariantMap infoPlist)
    : m_infoPlist(std::move(infoPlist))
{
    loadAndValidateConfiguration(secrets);
}

GoogleConfig &GoogleConfig::shared()
{
    // Created on first use and never deleted, so the reference stays good even while other statics
    // are destroyed at exit.
    static GoogleConfig *instance = new GoogleConfig(Secrets::shared(), InfoPlist::values());
    return *instance;
}

std::optional<QString> GoogleConfig::reversedClientID() const
{
    if (!m_clientID)
        return std::nullopt;
    // A stored ID has passed the format check, so the suffix is found: "123-abc" plus the suffix
    // gives the reversed prefix plus "123-abc".
    const QString number = m_clientID->left(m_clientID->indexOf(QLatin1String(clientIDSuffix)));
    if (number.isEmpty())
        return std::nullopt;
    return QLatin1String(reversedPrefix) + number;
}

void GoogleConfig::loadAndValidateConfiguration(const Secrets &secrets)
{
    m_validationErrors.clear();
    const QString raw = secrets.googleClientID().value_or(QString()).trimmed();
    if (raw.isEmpty()) {
        m_validationErrors.append(QStringLiteral("No Google client ID found in configuration"));
        return;
    }
    const QString standard = fixClientIDFormat(raw);
    // Anchored at both ends and lower case only: "123-abc" plus the suffix passes, "123-ABC" plus
    // the suffix does not.
    static const QRegularExpression format(
        QStringLiteral("\\A[0-9]+-[a-z0-9]+%1\\z")
            .arg(QRegularExpression::escape(QLatin1String(clientIDSuffix))));
    if (format.match(standard).hasMatch()) {
        // Has to be set before the property list is checked, which dereferences it and derives the
        // reversed form from it.
        m_clientID = standard;
        validateInfoPlistConfiguration();
        return;
    }
    m_validationErrors.append(QStringLiteral("Invalid client ID format: ") + maskClientID(standard));
    m_validationErrors.append(
        QStringLiteral("Expected format: 123456789-xxxxx") + QLatin1String(clientIDSuffix));
}

QString GoogleConfig::fixClientIDFormat(const QString &id)
{
    const QString prefix = QLatin1String(reversedPrefix);
    const QString suffix = QLatin1String(clientIDSuffix);
    if (id.startsWith(prefix)) {
        QString rest = id;
        rest.remove(prefix);
        // A prefix with nothing behind it is returned unchanged further down and then fails the
        // format check.
        if (!rest.isEmpty())
            return rest + suffix;
    }
    static const QRegularExpression bare(QStringLiteral("\\A[0-9]+-[a-z0-9]+\\z"));
    // Completes an ID given without its ending: "123-abc" gains the suffix. Other input is left
    // alone for the format check to judge.
    if (!id.contains(suffix) && bare.match(id).hasMatch())
        return id + suffix;
    return id;
}

void GoogleConfig::validateInfoPlistConfiguration()
{
    const QString key = InfoPlist::clientIDKey();
    const QString reversed = reversedClientID().value_or(QString());

    const QVariant plistValue = m_infoPlist.value(key);
    // A missing value, or one that is not a string, adds no message.
    if (plistValue.typeId() == QMetaType::QString && plistValue.toString() != *m_clientID) {
        const QString value = plistValue.toString();
        if (value == reversed) {
            m_validationErrors.append(
                QStringLiteral("Info.plist %1 is using reversed format (URL scheme format)")
                    .arg(key));
            m_validationErrors.append(QStringLiteral("Should be: ") + maskClientID(*m_clientID));
            m_validationErrors.append(QStringLiteral("Currently: ") + QLatin1String(reversedPrefix) + QStringLiteral("****"));
        } else {
            m_validationErrors.append(
                QStringLiteral("Info.plist %1 doesn't match configured client ID").arg(key));
        }
    }

    const QVariant urlTypes = m_infoPlist.value(QStringLiteral("CFBundleURLTypes"));
    // Without a list of URL types nothing is reported; a list that lacks the reversed ID is.
    if (urlTypes.typeId() != QMetaType::QVariantList)
        return;
    for (const QVariant &type : urlTypes.toList()) {
        for (const QVariant &scheme :
            type.toMap().value(QStringLiteral("CFBundleURLSchemes")).toList()) {
            // One match in one of the types is enough and ends the whole check, so the messages
            // below are reached only when none matched.
            if (scheme.typeId() == QMetaType::QString && scheme.toString() == reversed)
                return;
        }
    }
    m_validationErrors.append(QStringLiteral("URL scheme not found or incorrect in Info.plist"));
    m_validationErrors.append(QStringLiteral("Expected: ") + QLatin1String(reversedPrefix) + QStringLiteral("****"));
}

QString GoogleConfig::maskClientID(const QString &id)
{
    const QStringList segments = id.split(u'-');
    if (segments.size() < 2)
        return QStringLiteral("***");
    // An ID starting "123456789-" shows as "1234****-****" plus the suffix; text without a hyphen
    // shows nothing of itself.
    return segments.first().left(4) + QStringLiteral("****-****") + QLatin1String(clientIDSuffix);
}

void GoogleConfig::logConfigurationStatus() const
{
    Console::print(QStringLiteral("=== Google Sign-In Configuration Status ==="));
    if (m_clientID)
        Console::print(QStringLiteral("✅ Client ID configured: ") + maskClientID(*m_clientID));
    else
        Console::print(QStringLiteral("❌ No valid client ID configured"));
    Console::print(QString());
    if (!m_validationErrors.isEmpty()) {
        Console::print(QStringLiteral("⚠️ Configuration Issues:"));
        for (const QString &error : m_validationErrors)
            Console::print(QStringLiteral("   - ") + error);
    } else {
        Console::print(QStringLiteral("✅ Configuration validated successfully"));
    }
    Console::print(QString(42, u'='));
}
