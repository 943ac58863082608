/*
 * Checks when a desktop entry and icons are written for the user, and that desktop tools accept
 * the result. Each test starts with an empty data home and no system entry, then calls
 * ensureUserEntry and inspects its return value and the files on disk. A true result means
 * something was written; false means the existing state was kept or the path was refused. The
 * entry is judged by outside validators, by undoing its escapes, and by really launching a program
 * from it.
 */
#include "Platform/DesktopEntryRegistrar.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

QString dataHome() { return qEnvironmentVariable("XDG_DATA_HOME"); }
QString userEntryPath() { return dataHome() + u"/applications/"_qs + DesktopEntryRegistrar::entryFileName(); }

// A missing or unreadable file reads as empty, so comparisons with expected content fail without a
// separate check.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QFile does not create folders, so the parent path is made first. A failed QVERIFY in here leaves
// only this helper: the failure is recorded, but the calling test runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Runs a validator shipped by the distribution; the install script installs both.
QString validate(const QString &program, const QStringList &arguments)
{
    // An empty result means the check passed. Otherwise the text says what went wrong, so
    // comparing it with QString() puts the tool's own words into the test report.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return program + u" is not installed (scripts/install-deps installs it)"_qs;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, arguments);
    // Also false when the program could not be started at all, not only after the 60 seconds.
    if (!process.waitForFinished(60000))
        return program + u" did not finish"_qs;
    // The exit code means nothing after a crash, so the exit status is examined as well.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromUtf8(process.readAll());
    return {};
}

// Gives a new object on each call, so nothing is remembered in memory between two calls; like a
// second launch, the later one sees only what is on disk.
DesktopEntryRegistrar registrar()
{
    DesktopEntryRegistrar registrar;
    registrar.setApplicationsDirectory(dataHome() + u"/applications"_qs);
    return registrar;
}

} // namespace

class tst_DesktopEntryRegistrar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // An entry left by an earlier test would make ensureUserEntry return false or take the
        // update path.
        QDir(dataHome()).removeRecursively();
        QDir().mkpath(dataHome());
        // No system folder holds our entry unless a test puts one there.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(QDir::homePath() + u"/system-share"_qs));
        QDir(QDir::homePath() + u"/system-share"_qs).removeRecursively();
    }

    void shippedFilesValidate()
    {
        const QString desktop = QStringLiteral(TOVRELA_SOURCE_DIR "/App/Desktop/")
            + DesktopEntryRegistrar::entryFileName();
        QCOMPARE(validate(u"desktop-file-validate"_qs, {desktop}), QString());
        const QString metainfo
            = QStringLiteral(TOVRELA_SOURCE_DIR "/App/Desktop/com.halvern.Tovrela.metainfo.xml");
        // Without --no-net the tool would try to reach the web addresses named in the file, and
        // the result would depend on the network.
        QCOMPARE(validate(u"appstreamcli"_qs, {u"validate"_qs, u"--no-net"_qs, metainfo}),
            QString());
    }

    void writesEntryAndIconsWhenNoneIsInstalled_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::newRow("plain path") << u"/opt/tovrela/bin/tovrela"_qs;
        // Space, dollar sign, quote, backslash and percent sign each have a special meaning in an
        // Exec value.
        QTest::newRow("spaces and shell characters")
            << u"/home/me/My Builds/$work/\"q\"/back\\slash/100%/tovrela"_qs;
    }

    void writesEntryAndIconsWhenNoneIsInstalled()
    {
        QFETCH(QString, executable);
        QVERIFY(registrar().ensureUserEntry(executable));
        QCOMPARE(validate(u"desktop-file-validate"_qs, {userEntryPath()}), QString());
        QVERIFY(QFile::exists(dataHome() + u"/icons/hicolor/scalable/apps/"_qs
            + QStringLiteral(TOVRELA_BUNDLE_ID ".svg")));
        QVERIFY(QFile::exists(dataHome() + u"/icons/hicolor/256x256/apps/"_qs
            + QStringLiteral(TOVRELA_BUNDLE_ID ".png")));

        // What a launcher reads back from Exec is the binary's path, whole.
        const QByteArray entry = readAll(userEntryPath());
        // The leading line feed keeps TryExec= from matching. The pattern is six characters long,
        // so adding 6 lands on the first character of the value.
        const qsizetype start = entry.indexOf("\nExec=") + 6;
        const QString exec = QString::fromUtf8(entry.mid(start, entry.indexOf('\n', start) - start));
        QString unescaped = exec;
        // The layers are undone from the outside in: string escapes, then quoting, then percent
        // signs. The backslash in back\slash stands as four in the file; this step leaves two and
        // the quoting step leaves one. Another order would give a different path.
        unescaped.replace(u"\\\\"_qs, u"\\"_qs); // the string value's escapes
        // A plain path is written without quotes, and then there is no quoting layer to remove.
        if (unescaped.startsWith(u'"')) {
            unescaped = unescaped.mid(1, unescaped.size() - 2);
            static const QRegularExpression quotedEscape(u"\\\\([\"`$\\\\])"_qs);
            // Drops the backslash and keeps the character it protected. One pass from left to
            // right ensures that a backslash just restored is not taken as the start of another
            // escape.
            unescaped.replace(quotedEscape, u"\\1"_qs);
        }
        // In Exec a single percent sign starts a field code, so a literal one is doubled: 100%%
        // reads back as 100%.
        unescaped.replace(u"%%"_qs, u"%"_qs);
        QCOMPARE(unescaped, executable);

        // A second launch of the same binary leaves the entry as it is.
        QVERIFY(!registrar().ensureUserEntry(executable));
    }

    void ourEntryFollowsAMovedBinary()
    {
        QVERIFY(registrar().ensureUserEntry(u"/old/place/tovrela"_qs));
        // The entry already exists but names another path, so it is rewritten and the call again
        // returns true.
        QVERIFY(registrar().ensureUserEntry(u"/new/place/tovrela"_qs));
        QVERIFY(readAll(userEntryPath()).contains("Exec=/new/place/tovrela\n"));
    }

    // What a GLib launcher does with the entry: it refuses an entry whose TryExec names no
    // program, so a quoted path there hides the program from menus and docks.
    void aProgramWhosePathHasASpaceStartsFromItsEntry()
    {
        const QString folder = QDir::homePath() + u"/My Apps"_qs;
        const QString program = folder + u"/tovrela"_qs;
        const QString marker = QDir::homePath() + u"/launched"_qs;
        QVERIFY(QDir().mkpath(folder));
        // The script leaves a marker file in HOME, the same folder QDir::homePath() reports, which
        // proves that it really ran.
        writeFile(program, "#!/bin/sh\necho started > \"$HOME/launched\"\n");
        QVERIFY(QFile::setPermissions(program,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        QVERIFY(registrar().ensureUserEntry(program));
        // TryExec holds the bare path, space included, with no quotes around it.
        QVERIFY(readAll(userEntryPath()).contains("\nTryExec=" + program.toUtf8() + "\n"));
        QCOMPARE(validate(u"desktop-file-validate"_qs, {userEntryPath()}), QString());
        QCOMPARE(validate(u"gio"_qs, {u"launch"_qs, userEntryPath()}), QString());
        // The launch command can return before the started script has written its marker, so the
        // test polls for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    }

    void aPathWithALineBreakGetsNoEntry_data()
    {
        QTest::addColumn<QString>("executable");
        // Written as it stands, the line feed would end the value and turn the rest of the path
        // into a line of its own.
        QTest::newRow("line feed") << u"/opt/tovrela\nExec=/bin/sh -c evil\n/tovrela"_qs;
        QTest::newRow("carriage return") << u"/opt/tovrela\rExec=/bin/sh/tovrela"_qs;
    }

    void aPathWithALineBreakGetsNoEntry()
    {
        QFETCH(QString, executable);
        // The text is empty already at this stage, and ensureUserEntry must then leave no file
        // behind, not even an empty one.
        QVERIFY(DesktopEntryRegistrar::userEntry(executable).isEmpty());
        QVERIFY(!registrar().ensureUserEntry(executable));
        QVERIFY(!QFile::exists(userEntryPath()));
    }

    void installedOrHandWrittenEntriesAreLeftAlone()
    {
        // The user's own entry, without our marker.
        const QByteArray own = "[Desktop Entry]\nType=Application\nName=My Tovrela\nExec=tovrela --mine\n";
        // The file is compared byte for byte afterwards, so even a rewrite with the same meaning
        // would fail.
        writeFile(userEntryPath(), own);
        QVERIFY(!registrar().ensureUserEntry(u"/opt/tovrela/bin/tovrela"_qs));
        QCOMPARE(readAll(userEntryPath()), own);

        // A package's entry in a system data folder: nothing is written for the user.
        QFile::remove(userEntryPath());
        writeFile(QDir::homePath() + u"/system-share/applications/"_qs
                + DesktopEntryRegistrar::entryFileName(),
            "[Desktop Entry]\nType=Application\nName=Tovrela\nExec=tovrela\n");
        // The user's own entry was removed above, so only the one found through XDG_DATA_DIRS can
        // stop the write.
        QVERIFY(!registrar().ensureUserEntry(u"/opt/tovrela/bin/tovrela"_qs));
        QVERIFY(!QFile::exists(userEntryPath()));
    }
};

TOVRELA_TEST_MAIN(tst_DesktopEntryRegistrar)
#include "tst_DesktopEntryRegistrar.moc"
