/*
 * Collects the access keys and the worker URL once, at construction. Each key is looked for in the
 * environment, then in the secrets file, and the Google client identifier also in the built-in
 * property list; the first text that is not empty wins. The constructor reads the file one time
 * and hands the result to loadKey(), so its keys come from the same state of the file. lookup()
 * answers for a key by name and reads the file afresh when the environment has nothing.
 */
#include "Utilities/Secrets.h"

#include "Utilities/AppPaths.h"
#include "Utilities/InfoPlist.h"
#include "Utilities/LogCategories.h"
#include "Utilities/PropertyList.h"

#include <QFile>
#include <QHostAddress>
#include <QVariantList>

#include <sys/stat.h>

namespace {

const QString reversedClientPrefix = QStringLiteral("com.googleusercontent.apps.");

// The secrets file, when only its owner may read it. Keys that others can read are as good as
// published: like ssh with a private key, the file is refused and the user told how to fix it.
QHash<QString, QString> readSecretsFile(const QString &path)
{
    struct stat status
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // One permission bit for group or others is enough: 0640 & 077 leaves 040 and the file is
    // refused, 0600 leaves 0. stat() follows symbolic links, so the target's mode counts. What is
    // not a regular file falls through, and readStringDictionary() returns nothing for it.
    if (S_ISREG(status.st_mode) && (status.st_mode & 077) != 0) {
        qCWarning(lcSecrets).noquote()
            << QStringLiteral("[Secrets] Permissions %1 for '%2' are too open. It is required "
                              "that your Secrets.plist is not accessible by others. Run: "
                              "chmod 600 '%2'. The file is ignored.")
                   .arg(QString::number(status.st_mode & 0777, 8).rightJustified(4, u'0'), path);
        return {};
    }
    return PropertyList::readStringDictionary(path);
}

} // namespace

Secrets::Sources Secrets::Sources::standard()
{
    Sources sources;
    sources.environment = [](const QString &key) {
        return qEnvironmentVariable(qPrintable(key));
    };
    sources.secretsPlistPath = AppPaths::configDirectory() + QStringLiteral("/Secrets.plist");
    sources.infoPlist = InfoPlist::values();
    return sources;
}

Secrets &Secrets::shared()
{
    static Secrets *instance = new Secrets(Sources::standard());
    return *instance;
}

bool Secrets::isAcceptableWorkerURL(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    if (url.host().compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses numeric addresses and looks up no names, so a host name other than
    // localhost gives a null address here and is refused over http.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

Secrets::Secrets(const Sources &sources, QObject *parent) : QObject(parent)
{
    const QHash<QString, QString> plist = readSecretsFile(sources.secretsPlistPath);

    m_workerAccessToken = loadKey(QStringLiteral("WORKER_ACCESS_TOKEN"), sources, plist);
    if (const auto text = loadKey(QStringLiteral("WORKER_URL"), sources, plist)) {
        // Strict parsing makes malformed text an invalid URL, which the test below turns down; the
        // worker URL then stays unset, as if none had been given.
        const QUrl url(*text, QUrl::StrictMode);
        if (isAcceptableWorkerURL(url))
            m_workerURL = url;
        else
            qCInfo(lcSecrets).noquote()
                << "[Secrets] WORKER_URL ignored: it must be an https address (http only for "
                   "this machine)";
    }
    m_openAIKey = loadKey(QStringLiteral("OPENAI_API_KEY"), sources, plist);
    m_googleClientID = loadKey(QStringLiteral("GOOGLE_IOS_CLIENT_ID"), sources, plist);

    // The worker needs token and URL together. A token with a refused URL falls through to the
    // direct key, if there is one.
    if (m_workerAccessToken && m_workerURL)
        qCInfo(lcSecrets).noquote() << "[Secrets] Using worker proxy for API access";
    else if (m_openAIKey)
        qCInfo(lcSecrets).noquote() << "[Secrets] Using direct OpenAI API access";

    if (!m_googleClientID || m_googleClientID->isEmpty())
        qCInfo(lcSecrets).noquote() << "[Secrets] WARNING: GOOGLE_IOS_CLIENT_ID missing. Google "
                                       "Sign-In will fail to initialize.";
}

std::optional<QString> Secrets::lookup(const QString &key, const Sources &sources)
{
    const QString fromEnvironment = sources.environment ? sources.environment(key) : QString();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // Unlike loadKey(), this sees edits made since the start, and a file that is too open is
    // warned about again. The property list is not searched, not even for the client identifier.
    const QString fromFile = readSecretsFile(sources.secretsPlistPath).value(key);
    if (!fromFile.isEmpty())
        return fromFile;
    return std::nullopt;
}

std::optional<QString> Secrets::loadKey(
    const QString &key, const Sources &sources, const QHash<QString, QString> &plist)
{
    // An empty variable does not hide the file: the search goes on as if it were unset.
    const QString fromEnvironment = sources.environment ? sources.environment(key) : QString();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fromFile = plist.value(key);
    if (!fromFile.isEmpty())
        return fromFile;
    if (key != u"GOOGLE_IOS_CLIENT_ID")
        return std::nullopt;

    const QVariant plistClientID = sources.infoPlist.value(InfoPlist::clientIDKey());
    if (plistClientID.typeId() == QMetaType::QString && !plistClientID.toString().isEmpty())
        return plistClientID.toString();

    const QVariant urlTypes = sources.infoPlist.value(QStringLiteral("CFBundleURLTypes"));
    if (urlTypes.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    for (const QVariant &type : urlTypes.toList()) {
        const QVariant schemes = type.toMap().value(QStringLiteral("CFBundleURLSchemes"));
        // InfoPlist::values() stores a QVariantList; a QStringList is taken as well, and toList()
        // opens both. A URL type that is not a map reads as an empty one and is skipped here.
        if (schemes.typeId() != QMetaType::QVariantList
            && schemes.typeId() != QMetaType::QStringList)
            continue;
        for (const QVariant &scheme : schemes.toList()) {
            if (scheme.typeId() == QMetaType::QString
                && scheme.toString().startsWith(reversedClientPrefix))
                return scheme.toString();
        }
    }
    return std::nullopt;
}
