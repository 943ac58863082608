/*
 * Checks the update controller through its start settings, its clean-up of old downloads, its log
 * lines and its manual checks against a feed. Creating the controller is often the tested step
 * itself, because the clean-up and the version line happen during construction. Files and captures
 * for those tests must therefore exist before it, while the tests of later callbacks start their
 * capture afterwards to keep start-up lines out. Settings and cache folders are cleared before
 * each test or data row.
 */
#include "Services/UpdateController.h"
#include "Utilities/AppPaths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Captures are limited to this category, so it has to match the one the controller logs under.
const QString category = QStringLiteral("com.Halvern.Tovrela.UpdateController");

// Backdates an entry's modification time (its birth time cannot be set), which the clean-up
// reads as the entry's creation when it is the earlier of the two.
void makeEntry(const QString &path, bool folder, double ageDays)
{
    // For a file only the parent folder is created here; the file itself follows below.
    QDir().mkpath(folder ? path : QFileInfo(path).absolutePath());
    if (!folder) {
        // The file is closed at the end of this scope, before the time is set. A write flushed
        // later would make the entry look new again.
        QFile file(path);
        // A failed check in this helper returns from the helper only, and the calling test goes
        // on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("leftover");
    }
    // Ages are in days and may be fractions: 8.0 gives 691200 seconds before now.
    const qint64 when = QDateTime::currentSecsSinceEpoch() - qint64(ageDays * 86400);
    const struct timespec times[2] = {{time_t(when), 0}, {time_t(when), 0}};
    // The flag stamps a link itself and not its target.
    QCOMPARE(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

class tst_UpdateController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Also removes the feed address that manualCheck stores, which checkWithoutAFeedAborts
        // relies on being absent.
        QSettings().clear();
        for (const QString &folder : UpdateController::updateCacheFolders())
            QDir(folder).removeRecursively();
    }

    void startsWithAutomaticUpdatesOff()
    {
        // Started before the controller, since the version line is written while it is being
        // built.
        LogCapture log(category);
        UpdateController controller;
        SoftwareUpdater *updater = controller.updaterController();
        QVERIFY(updater);
        QVERIFY(updater->isStarted());
        QVERIFY(!updater->automaticallyChecksForUpdates());
        QVERIFY(!updater->automaticallyDownloadsUpdates());
        // The interval is in seconds, so one hour, and it is set even though automatic checks are
        // off.
        QCOMPARE(updater->updateCheckInterval(), 3600.0);
        QVERIFY(log.texts().contains(
            QStringLiteral("Current app version: %1 (%2)")
                .arg(QStringLiteral(TOVRELA_VERSION), QStringLiteral(TOVRELA_BUILD_NUMBER))));
    }

    void cacheFoldersAreOurOwn()
    {
        const QStringList folders = UpdateController::updateCacheFolders();
        // The clean-up rows pick a folder by index 0 or 1, so they depend on this count.
        QCOMPARE(folders.size(), 2);
        const QString caches = QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME"));
        for (const QString &folder : folders) {
            // The clean-up deletes files, so both paths must lie under the cache directory and
            // start with the application's own identifier.
            QVERIFY(folder.startsWith(caches + u'/' + AppPaths::bundleIdentifier()));
            QVERIFY(folder.contains(SoftwareUpdater::frameworkName()));
        }
    }

    void cleanUp_data()
    {
        // An index into updateCacheFolders(), so both folders get their share of the rows.
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<double>("ageDays");
        QTest::addColumn<bool>("removed");

        // Extensions are compared without regard to case. With the next row this also brackets the
        // age limit: 8 days is removed, 6 is kept.
        QTest::newRow("old ZIP in capitals") << 0 << "Update.ZIP" << false << 8.0 << true;
        QTest::newRow("recent zip") << 0 << "Update.zip" << false << 6.0 << false;
        // Old enough, but age alone is not sufficient: the extension has to be one of a leftover.
        QTest::newRow("old txt") << 0 << "notes.txt" << false << 8.0 << false;
        // A folder that matches is removed together with its contents.
        QTest::newRow("old .download folder") << 1 << "Tovrela.download" << true << 8.0 << true;
        QTest::newRow("old partial") << 1 << "part.partial" << false << 10.0 << true;
        QTest::newRow("old tmp") << 0 << "x.tmp" << false << 30.0 << true;
        QTest::newRow("old pkg, dmg") << 1 << "a.pkg" << false << 9.0 << true;
        QTest::newRow("recent .download folder") << 1 << "b.download" << true << 1.0 << false;
    }

    void cleanUp()
    {
        QFETCH(int, folder);
        QFETCH(QString, name);
        QFETCH(bool, isFolder);
        QFETCH(double, ageDays);
        QFETCH(bool, removed);

        const QString path = UpdateController::updateCacheFolders().at(folder) + u'/' + name;
        // Filling a folder touches it, so its contents come first.
        if (isFolder)
            makeEntry(path + QStringLiteral("/inside.bin"), false, ageDays);
        makeEntry(path, isFolder, ageDays);
        UpdateController controller;
        QCOMPARE(!QFileInfo::exists(path), removed);
    }

    void cleanUpNeverFollowsLinks()
    {
        const QString outside = QDir::homePath() + QStringLiteral("/elsewhere");
        // By age and extension this file would qualify for removal, so it survives only if neither
        // link is followed.
        makeEntry(outside + QStringLiteral("/Old.zip"), false, 20);
        const QStringList folders = UpdateController::updateCacheFolders();
        // The first folder is a link to somewhere else; the second holds a link named as a
        // leftover.
        QDir().mkpath(QFileInfo(folders.at(0)).absolutePath());
        // The link takes the place of the cache folder itself, so above only the parent was
        // created; linking fails when the name is already taken.
        QVERIFY(QFile::link(outside, folders.at(0)));
        QDir().mkpath(folders.at(1));
        // The link was made just now while its target is 20 days old, so the target's age must not
        // decide.
        QVERIFY(QFile::link(
            outside + QStringLiteral("/Old.zip"), folders.at(1) + QStringLiteral("/Linked.zip")));
        LogCapture log(category);

        UpdateController controller;

        QVERIFY(QFile::exists(outside + QStringLiteral("/Old.zip")));
        QVERIFY(QFileInfo(folders.at(1) + QStringLiteral("/Linked.zip")).isSymLink());
    }

    void missingFoldersAreLoggedAndLaunchGoesOn()
    {
        LogCapture log(category);
        UpdateController controller;
        int notFound = 0;
        // Each match adds one. With both folders removed in init(), one debug line per folder
        // gives 2, at a level that does not report an error.
        for (const LogCapture::Line &line : log.lines())
            notFound += line.type == QtDebugMsg && line.text.contains(QStringLiteral("not found"));
        QCOMPARE(notFound, 2);
    }

    void abortWritesThreeErrorLinesInOrder()
    {
        UpdateController controller;
        LogCapture log(category);
        controller.didAbortWithError({QStringLiteral("Feed"), 7, QStringLiteral("Broken")});
        const QList<LogCapture::Line> lines = log.lines();
        // Checked before the lines are read by index, which must stay within the list.
        QCOMPARE(lines.size(), 3);
        for (const LogCapture::Line &line : lines)
            QCOMPARE(line.type, QtCriticalMsg);
        QCOMPARE(lines.at(0).text, QStringLiteral("Update aborted with error: Broken"));
        QCOMPARE(lines.at(1).text, QStringLiteral("Abort error domain: Feed, code: 7"));
        // Domain and code appear a second time in other words, so the second and third lines must
        // not be mixed up.
        QCOMPARE(lines.at(2).text, QStringLiteral("Update error with code: 7 in domain: Feed"));
    }

    void installOnQuitAnswersTrueWithoutInstalling()
    {
        UpdateController controller;
        LogCapture log(category);
        int installs = 0;
        const SoftwareUpdateItem item {QStringLiteral("2.0"), QStringLiteral("20")};
        // The second argument would start the installation at once. The controller answers true
        // and leaves it uncalled, also when asked again, so the counter stays at 0.
        QVERIFY(controller.willInstallUpdateOnQuit(item, [&installs] { ++installs; }));
        QVERIFY(controller.willInstallUpdateOnQuit(item, [&installs] { ++installs; }));
        QCOMPARE(installs, 0);
        QCOMPARE(log.texts().first(), QStringLiteral("Update version 2.0 will install on quit"));
    }

    void delegateLines()
    {
        UpdateController controller;
        LogCapture log(category);
        const SoftwareUpdateItem item {QStringLiteral("2.1"), QStringLiteral("21")};
        controller.didFindValidUpdate(item);
        controller.didNotFindUpdate();
        controller.willDownloadUpdate(item);
        controller.didDownloadUpdate(item);
        controller.failedToDownloadUpdate(item, {QStringLiteral("Net"), 2, QStringLiteral("Gone")});
        controller.willExtractUpdate(item);
        controller.didExtractUpdate(item);
        controller.willRelaunchApplication();
        controller.willShowUpdate(item);
        // The whole list is compared, so each callback must write exactly one line, in the order
        // of the calls.
        QCOMPARE(log.texts(),
            QStringList({QStringLiteral("Found valid update: version 2.1"),
                QStringLiteral("No updates available"),
                QStringLiteral("Starting download of update version 2.1"),
                QStringLiteral("Successfully downloaded update version 2.1"),
                QStringLiteral("Failed to download update: Gone"),
                QStringLiteral("Starting extraction of update version 2.1"),
                QStringLiteral("Successfully extracted update version 2.1"),
                QStringLiteral("Application will relaunch after update"),
                QStringLiteral("Showing update UI for version 2.1")}));
        // Index 4 is the failed download, which is logged as critical.
        QCOMPARE(log.lines().at(4).type, QtCriticalMsg);
    }

    void manualCheck_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("currentBuild");
        // Only the first line is compared, because an aborted check writes more than one.
        QTest::addColumn<QString>("firstLine");

        QTest::newRow("newer build") << QByteArray(R"({"version": "0.2.0", "build": "5"})") << "4"
                                     << "Found valid update: version 0.2.0";
        QTest::newRow("same build") << QByteArray(R"({"version": "0.1.0", "build": "4"})") << "4"
                                    << "No updates available";
        // A lower build is treated like an equal one, so the feed cannot offer a step back.
        QTest::newRow("older build") << QByteArray(R"({"version": "0.0.9", "build": "3"})") << "4"
                                     << "No updates available";
        // The feed is expected to be JSON, so this markup ends in the abort path and not in "No
        // updates available".
        QTest::newRow("unreadable feed")
            << QByteArray("<rss/>") << "4"
            << "Update aborted with error: The update feed could not be read.";
    }

    void manualCheck()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QString, currentBuild);
        QFETCH(QString, firstLine);

        QHttpServer server;
        server.route(QStringLiteral("/feed.json"), [feed] { return feed; });
        QTcpServer listener;
        // No port is given, so the system picks a free one, and the address below is built from
        // it. The listener must already be listening when it is bound.
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        // Binding makes the listener a child of the server. Declared after the server, it is
        // destroyed first and so is not deleted a second time.
        server.bind(&listener);
        QSettings().setValue(SoftwareUpdater::feedUrlSettingsKey(),
            QStringLiteral("http://127.0.0.1:%1/feed.json").arg(listener.serverPort()));

        UpdateController controller;
        SoftwareUpdater *updater = controller.updaterController();
        // Replaces the real build number, so the rows do not depend on the build under test.
        updater->setCurrentBuildNumber(currentBuild);
        LogCapture log(category);
        // Set up before the check starts, so the signal cannot be missed.
        QSignalSpy finished(updater, &SoftwareUpdater::checkFinished);
        updater->checkForUpdates();
        // Waiting runs the event loop, which the server in this same thread also needs to answer
        // the request.
        QVERIFY(finished.wait(10000));
        // value(0) gives an empty string when nothing was logged, so the comparison fails cleanly
        // and does not read past the end.
        QCOMPARE(log.texts().value(0), firstLine);
    }

    void checkWithoutAFeedAborts()
    {
        UpdateController controller;
        LogCapture log(category);
        QSignalSpy finished(controller.updaterController(), &SoftwareUpdater::checkFinished);
        controller.updaterController()->checkForUpdates();
        // Without a feed there is nothing to wait for: the signal arrives before checkForUpdates
        // returns.
        QCOMPARE(finished.count(), 1);
        // The same number of lines as didAbortWithError writes, so this failure is reported like
        // any other abort.
        QCOMPARE(log.texts().size(), 3);
        QVERIFY(log.texts().first().startsWith(QStringLiteral("Update aborted with error:")));
    }
};

TOVRELA_TEST_MAIN(tst_UpdateController)
#include "tst_UpdateController.moc"
