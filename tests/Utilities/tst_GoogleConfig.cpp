/*
 * Exercises how credentials are looked up and how the Google sign-in settings are validated and
 * reported. The helpers build every input in memory or in a temporary directory: sourcesWith()
 * stands in for the environment, the secrets file and the Info.plist, and plist() and
 * infoPlistWith() shape the contents. A Secrets object resolves the values from these sources, and
 * GoogleConfig then normalises the client ID and compares it with the Info.plist. Several tests
 * also pin the messages, which must name the problem without giving away a key or a full client
 * ID.
 */
#include "tests/support/TestEnvironment.h"

#include "Utilities/Console.h"
#include "Utilities/GoogleConfig.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Secrets.h"

#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

const QString suffix = QStringLiteral(".apps.googleusercontent.com");

// The lambda holds its own copy of the table, so the returned sources do not depend on the
// argument's lifetime. A key that is not in the table reads as a null string, like an unset
// variable.
Secrets::Sources sourcesWith(
    QHash<QString, QString> environment, QString plistPath = {}, QVariantMap infoPlist = {})
{
    Secrets::Sources sources;
    sources.environment = [environment](const QString &key) {
        return environment.value(key);
    };
    sources.secretsPlistPath = plistPath;
    sources.infoPlist = infoPlist;
    return sources;
}

QByteArray plist(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD "
           "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist "
           "version=\"1.0\"><dict>"
        + entries + "</dict></plist>";
}

// Nothing and empty are different inputs here: std::nullopt leaves the key out, while an empty
// scheme list still inserts CFBundleURLTypes with no entries. propertyListChecks() expects an
// error for the second case but not for the first.
QVariantMap infoPlistWith(std::optional<QString> clientID, std::optional<QStringList> schemes)
{
    QVariantMap map;
    if (clientID)
        map.insert(QStringLiteral("GIDClientID"), *clientID);
    if (schemes) {
        QVariantList types;
        if (!schemes->isEmpty()) {
            QVariantMap type;
            // The list is converted to a QVariantList so that the map has the nested array form of
            // a property list.
            type.insert(QStringLiteral("CFBundleURLSchemes"), QVariant(*schemes).toList());
            types.append(type);
        }
        map.insert(QStringLiteral("CFBundleURLTypes"), types);
    }
    return map;
}

} // namespace

class tst_GoogleConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // statusReportMasksTheClientID() installs a sink that refers to a local list, so the sink must
    // be removed before anything else prints.
    void cleanup() { Console::setSink({}); }

    // Values of other types are skipped without ending the read: D follows an integer and an array
    // and is still found, and the string inside the array is not taken for a value of C. Input
    // that is no dictionary, no XML or no file gives an empty result.
    void plistReadsOnlyStringValues()
    {
        const QHash<QString, QString> values = PropertyList::parseStringDictionary(plist(
            "<key>A</key><string>one</string><key>B</key><integer>2</integer>"
            "<key>C</key><array><string>x</string></array><key>D</key><string>four</string>"));
        QCOMPARE(values.size(), 2);
        QCOMPARE(values.value("A"), QStringLiteral("one"));
        QCOMPARE(values.value("D"), QStringLiteral("four"));
        QVERIFY(PropertyList::parseStringDictionary("<plist><array/></plist>").isEmpty());
        QVERIFY(PropertyList::parseStringDictionary("not xml at all").isEmpty());
        QVERIFY(PropertyList::readStringDictionary("/nonexistent/Secrets.plist").isEmpty());
    }

    void emptyEnvironmentValueFallsBackToPlist()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Secrets.plist");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(plist("<key>OPENAI_API_KEY</key><string>from-file</string>"
                         "<key>GOOGLE_IOS_CLIENT_ID</key><string>1-abc</string>"));
        file.close();
        // Without owner-only permissions the file would be refused, as the test after this one
        // shows, and the fallback could not be seen.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        Secrets secrets(
            sourcesWith({{"OPENAI_API_KEY", ""}, {"GOOGLE_IOS_CLIENT_ID", "2-env"}}, path));
        // The variable is set but empty, so the file's value is used. For the client ID both
        // sources have a value and the environment wins.
        QCOMPARE(secrets.openAIKey(), std::optional<QString>("from-file"));
        QCOMPARE(secrets.googleClientID(), std::optional<QString>("2-env"));
    }

    // One read bit for the group or for others is enough for a refusal. The 0606 row covers a file
    // that is closed to the group but open to others.
    void aSecretsFileOthersCanReadIsRefusedWithTheFix_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0600") << 0600 << true;
        QTest::newRow("0400") << 0400 << true;
        QTest::newRow("0640") << 0640 << false;
        QTest::newRow("0644") << 0644 << false;
        QTest::newRow("0606") << 0606 << false;
    }

    void aSecretsFileOthersCanReadIsRefusedWithTheFix()
    {
        QFETCH(int, mode);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString path = dir.filePath("Secrets.plist");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(plist("<key>OPENAI_API_KEY</key><string>from-file</string>"));
        file.close();
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

        // A lambda without captures is needed to convert to a plain handler pointer, so the list
        // has to be static and must be emptied for each row.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) {
                warnings << message;
            });
        Secrets secrets(sourcesWith({}, path));
        // The earlier handler returns before the first comparison, because a failing comparison
        // leaves the function at once. The refusal must therefore be logged while Secrets is being
        // constructed.
        qInstallMessageHandler(previous);

        QCOMPARE(secrets.openAIKey().has_value(), accepted);
        const QStringList refusals = warnings.filter("are too open");
        if (accepted) {
            QVERIFY(refusals.isEmpty());
            return;
        }
        // A refusal is logged once, with the mode in octal, the path and the command that repairs
        // it. For mode 0640 the text reads "Permissions 0640 for" and the quoted path. The key
        // held in the file must not appear.
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().contains(QStringLiteral("Permissions 0%1 for '%2'")
                                               .arg(QString::number(mode, 8), path)),
            qPrintable(refusals.first()));
        QVERIFY(refusals.first().contains("chmod 600 '" + path + "'"));
        QVERIFY(!refusals.first().contains("from-file"));
    }

    void aFifoInPlaceOfTheSecretsFileDoesNotBlock()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Secrets.plist");
        // Opening a FIFO for reading normally waits for a writer, and none ever comes here. Mode
        // 0600 rules out the permissions as the reason for turning it down.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QElapsedTimer timer;
        timer.start();
        Secrets secrets(sourcesWith({}, path));
        QVERIFY(!secrets.openAIKey());
        QVERIFY(PropertyList::readStringDictionary(path).isEmpty());
        // A generous bound in milliseconds: it leaves room for a slow machine but not for a read
        // that waits.
        QVERIFY(timer.elapsed() < 5000);
    }

    void clientIDFromPropertyList()
    {
        Secrets fromKey(sourcesWith({}, {}, infoPlistWith(QStringLiteral("7-key"), std::nullopt)));
        QCOMPARE(fromKey.googleClientID(), std::optional<QString>("7-key"));
        // With no GIDClientID, the URL schemes are searched. The unrelated first scheme is passed
        // over, and the match is returned in its reversed form, which Secrets leaves as it is.
        Secrets fromScheme(sourcesWith({}, {},
            infoPlistWith(
                std::nullopt, QStringList {"tovrela", "com.googleusercontent.apps.8-scheme"})));
        QCOMPARE(fromScheme.googleClientID(),
            std::optional<QString>("com.googleusercontent.apps.8-scheme"));
    }

    // https is accepted for a remote host, plain http only for this machine itself. When the URL
    // is turned down the OpenAI key is still present, so the direct access line is expected
    // instead.
    void workerProxyAndURLs_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("line");
        QTest::newRow("https") << "https://worker.example.com/v1" << true
                               << "[Secrets] Using worker proxy for API access";
        QTest::newRow("loopback http")
            << "http://127.0.0.1:8787" << true << "[Secrets] Using worker proxy for API access";
        QTest::newRow("localhost http")
            << "http://localhost:8787" << true << "[Secrets] Using worker proxy for API access";
        QTest::newRow("remote http")
            << "http://worker.example.com" << false << "[Secrets] Using direct OpenAI API access";
        QTest::newRow("not a URL")
            << "::not a url::" << false << "[Secrets] Using direct OpenAI API access";
    }

    void workerProxyAndURLs()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QFETCH(QString, line);
        if (!accepted)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("WORKER_URL ignored"));
        // Expected messages must be announced before Secrets is constructed. QtTest fails the row
        // if one of them does not arrive, so these calls are checks and not just filters.
        QTest::ignoreMessage(QtInfoMsg, qPrintable(line));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("GOOGLE_IOS_CLIENT_ID missing"));
        Secrets secrets(sourcesWith({{"WORKER_ACCESS_TOKEN", "tok-secret"}, {"WORKER_URL", url},
            {"OPENAI_API_KEY", "sk-secret"}}));
        QCOMPARE(secrets.workerURL().has_value(), accepted);
    }

    // Three spellings end in one form: the bare number, the full ID and the reversed scheme. For
    // example, com.googleusercontent.apps.42-xyz loses its prefix and becomes 42-xyz plus the
    // suffix. Surrounding white space is removed first, so a blank value counts as no ID at all.
    void clientIDValidation_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("clientID");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("bare number gains the suffix") << "123456-abc9"
                                                      << "123456-abc9" + suffix << QStringList();
        QTest::newRow("full form")
            << "123456-abc9" + suffix << "123456-abc9" + suffix << QStringList();
        QTest::newRow("reversed form") << "com.googleusercontent.apps.42-xyz"
                                       << "42-xyz" + suffix << QStringList();
        QTest::newRow("trimmed") << "  99-k1\n"
                                 << "99-k1" + suffix << QStringList();
        QTest::newRow("white space only")
            << " \n " << QString() << QStringList {"No Google client ID found in configuration"};
        QTest::newRow("upper case") << "123-ABC" << QString()
                                    << QStringList {"Invalid client ID format: " + GoogleConfig::maskClientID("123-ABC"),
                                           "Expected format: 123456789-xxxxx" + suffix};
    }

    void clientIDValidation()
    {
        QFETCH(QString, raw);
        QFETCH(QString, clientID);
        QFETCH(QStringList, errors);
        const Secrets secrets(sourcesWith({{"GOOGLE_IOS_CLIENT_ID", raw}}));
        const GoogleConfig config(secrets, {});
        // An empty string in the column stands for no client ID, since value_or() turns the
        // missing value into one.
        QCOMPARE(config.clientID().value_or(QString()), clientID);
        QCOMPARE(config.validationErrors(), errors);
    }

    // The configured ID is 55-abc in every row. An Info.plist that lacks a key raises no error
    // about it, but a key that is present must agree. In the last row both checks fail, and their
    // messages appear together, key first.
    void propertyListChecks_data()
    {
        QTest::addColumn<QVariantMap>("infoPlist");
        QTest::addColumn<QStringList>("errors");
        const QString id = "55-abc" + suffix;
        const QString reversed = "com.googleusercontent.apps.55-abc";
        QTest::newRow("nothing") << QVariantMap() << QStringList();
        QTest::newRow("matching") << infoPlistWith(id, QStringList {reversed}) << QStringList();
        QTest::newRow("reversed key, no scheme list")
            << infoPlistWith(reversed, std::nullopt)
            << QStringList {"Info.plist GIDClientID is using reversed format (URL scheme format)",
                   "Should be: " + GoogleConfig::maskClientID(id),
                   "Currently: com.googleusercontent.apps.****"};
        QTest::newRow("other key, empty scheme list")
            << infoPlistWith(QStringLiteral("66-other") + suffix, QStringList())
            << QStringList {"Info.plist GIDClientID doesn't match configured client ID",
                   "URL scheme not found or incorrect in Info.plist", "Expected: com.googleusercontent.apps.****"};
    }

    void propertyListChecks()
    {
        QFETCH(QVariantMap, infoPlist);
        QFETCH(QStringList, errors);
        const Secrets secrets(sourcesWith({{"GOOGLE_IOS_CLIENT_ID", "55-abc"}}));
        const GoogleConfig config(secrets, infoPlist);
        QVERIFY(config.clientID().has_value());
        QCOMPARE(config.validationErrors(), errors);
    }

    void statusReportMasksTheClientID()
    {
        // At most four characters before the hyphen stay readable, so 123456789 becomes 1234****
        // while 12 is kept whole. Text without a hyphen has no known structure and is masked
        // completely.
        QCOMPARE(GoogleConfig::maskClientID("123456789-abc" + suffix), "1234****-****" + suffix);
        QCOMPARE(GoogleConfig::maskClientID("12-abc" + suffix), "12****-****" + suffix);
        QCOMPARE(GoogleConfig::maskClientID("nohyphen"), QStringLiteral("***"));

        QStringList lines;
        Console::setSink([&lines](const QString &line) { lines.append(line); });
        const Secrets secrets(sourcesWith({{"GOOGLE_IOS_CLIENT_ID", "123456789-abc"}}));
        GoogleConfig(secrets, {}).logConfigurationStatus();
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(lines,
            (QStringList {"=== Google Sign-In Configuration Status ===",
                "✅ Client ID configured: 1234****-****" + suffix, "",
                "✅ Configuration validated successfully", QString(42, u'=')}));
        QVERIFY(!lines.join('\n').contains("123456789"));
    }
};

TOVRELA_TEST_MAIN(tst_GoogleConfig)
#include "tst_GoogleConfig.moc"
