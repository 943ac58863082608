/*
 * Runs AppDelegate's launch, window and quit behaviour against the settings, the cache folder and
 * a child program that really runs, then checks what is left on disk and on the console. A shell
 * script written once at the start stands in for the registration tool and records its arguments,
 * while console lines collect in m_console. Settings, cache, script log and console lines are
 * emptied before each test function and data row, so a launch counts as a first one unless the row
 * stores a build number. The build number and the registrar's program are set before
 * applicationDidFinishLaunching, which uses them.
 */
#include "App/AppDelegate.h"
#include "Utilities/Console.h"
#include "Utilities/URLCache.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>
#include <QtTest>

namespace {

void writeFile(const QString &path, const QByteArray &content = "x")
{
    // QFile::open does not create missing folders, so the parent path has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QVERIFY returns from this helper only: a failed open marks the test as failed, but the
    // caller carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class tst_AppDelegate : public QObject
{
    Q_OBJECT

    QStringList m_console;
    QString m_toolLog;
    QString m_tool;

private Q_SLOTS:
    void initTestCase()
    {
        Console::setSink([this](const QString &line) { m_console.append(line); });
        // A stand-in for update-desktop-database that records its arguments.
        const QString bin = QDir::homePath() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        m_toolLog = QDir::homePath() + QStringLiteral("/tool.log");
        m_tool = bin + QStringLiteral("/record-arguments");
        // Quoting "$@" keeps an argument with spaces on one line of the log, and the single quotes
        // do the same for the log's own path. Since >> appends, a second run would add lines and
        // show up in the comparison in buildCheck.
        writeFile(m_tool,
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '%1'; done\n")
                .arg(m_toolLog)
                .toUtf8());
        // The script can be started only with the execute bit set. writeFile has closed the file
        // by now, which matters because Linux refuses to run a file still open for writing.
        QFile::setPermissions(m_tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The sink captures this, so it must be gone before the test object is.
    void cleanupTestCase() { Console::setSink({}); }

    void init()
    {
        m_console.clear();
        QFile::remove(m_toolLog);
        QSettings().clear();
        // This removes the folder itself as well, so tests that need it create it again, mostly
        // through writeFile.
        QDir(URLCache::directory()).removeRecursively();
    }

    void buildCheck_data()
    {
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newBuild");
        QTest::addColumn<QString>("storedAfter");

        QTest::newRow("first launch") << QString() << "7" << true << "7";
        QTest::newRow("same build") << "7"
                                    << "7" << false << "7";
        // Going back to a lower number counts as a new build too: the check is for a difference,
        // not an increase.
        QTest::newRow("older build") << "8"
                                     << "7" << true << "7";
        // The numbers are compared as text; as integers 07 and 7 would be equal and this row would
        // fail.
        QTest::newRow("leading zero differs") << "07"
                                              << "7" << true << "7";
        QTest::newRow("no build number and nothing stored")
            << QString() << QString() << false << QString();
    }

    void buildCheck()
    {
        QFETCH(QString, stored);
        QFETCH(QString, current);
        QFETCH(bool, newBuild);
        QFETCH(QString, storedAfter);

        // A null string means the key is left out altogether, which is not the same as storing an
        // empty value.
        if (!stored.isNull())
            QSettings().setValue(AppDelegate::lastKnownBuildNumberKey(), stored);
        const QString applications
            = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        QDir().mkpath(applications);
        const QString cached = URLCache::directory() + QStringLiteral("/response.bin");
        writeFile(cached);

        AppDelegate delegate;
        delegate.setStartsUpdateController(false);
        delegate.setCurrentBuildNumber(current);
        delegate.registrar().setProgram(m_tool);
        delegate.applicationDidFinishLaunching(nullptr);

        // A missing number is shown as 0, so "first launch" prints "0 → 7" and the last row prints
        // "Running build 0".
        const QString shownBuild = current.isEmpty() ? QStringLiteral("0") : current;
        const QString shownStored = stored.isNull() ? QStringLiteral("0") : stored;
        if (newBuild) {
            QCOMPARE(m_console,
                QStringList({QStringLiteral("🆕 New build detected: ") + shownStored
                        + QStringLiteral(" → ") + shownBuild,
                    QStringLiteral("App caches cleared for new build")}));
            QVERIFY(!QFile::exists(cached));
            // Only the contents may go; the cache folder itself has to be there after clearing.
            QVERIFY(QFileInfo(URLCache::directory()).isDir());
            QFile log(m_toolLog);
            QVERIFY(log.open(QIODevice::ReadOnly));
            // trimmed() drops the newline from echo. A second argument would leave a newline in
            // the middle, so this also proves the folder was the sole argument. Reading right
            // after the launch call requires the tool to have finished by then.
            QCOMPARE(QString::fromUtf8(log.readAll()).trimmed(), applications);
        } else {
            QCOMPARE(
                m_console, QStringList({QStringLiteral("ℹ️ Running build ") + shownBuild}));
            QVERIFY(QFile::exists(cached));
            // init() deleted the log, so its absence shows that the tool was not run for an
            // unchanged build.
            QVERIFY(!QFile::exists(m_toolLog));
        }
        if (storedAfter.isNull())
            QVERIFY(!QSettings().contains(AppDelegate::lastKnownBuildNumberKey()));
        else
            QCOMPARE(
                QSettings().value(AppDelegate::lastKnownBuildNumberKey()).toString(), storedAfter);
    }

    void registrationFailureDoesNotStopLaunch_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("applicationsFolder");
        // The three rows fail at different points: a program that cannot be started, one that
        // starts but exits with a non-zero code, and one that would succeed but has no folder to
        // register.
        QTest::newRow("tool missing") << "no-such-tool-here" << true;
        QTest::newRow("tool fails") << "false" << true;
        QTest::newRow("no applications folder") << "true" << false;
    }

    void registrationFailureDoesNotStopLaunch()
    {
        QFETCH(QString, program);
        QFETCH(bool, applicationsFolder);
        const QString applications
            = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        // init() leaves this folder alone and buildCheck creates it, so each row has to put it in
        // the state it needs.
        if (applicationsFolder)
            QDir().mkpath(applications);
        else
            QDir(applications).removeRecursively();
        const QString cached = URLCache::directory() + QStringLiteral("/response.bin");
        writeFile(cached);

        AppDelegate delegate;
        delegate.setStartsUpdateController(false);
        delegate.setCurrentBuildNumber(QStringLiteral("3"));
        delegate.registrar().setProgram(program);
        delegate.applicationDidFinishLaunching(nullptr);

        QVERIFY(!QFile::exists(cached));
        QCOMPARE(QSettings().value(AppDelegate::lastKnownBuildNumberKey()).toString(),
            QStringLiteral("3"));
        // Just the last line is compared, which leaves room for messages about the failed
        // registration before it.
        QCOMPARE(m_console.last(), QStringLiteral("App caches cleared for new build"));
    }

    void urlCacheClearingRemovesLinksNotTargets()
    {
        const QString outside = QDir::homePath() + QStringLiteral("/keep");
        writeFile(outside + QStringLiteral("/precious.txt"));
        QDir().mkpath(URLCache::directory());
        // The link points to a folder outside the cache. A removal that followed it would delete
        // precious.txt, which the check below would notice.
        QVERIFY(QFile::link(outside, URLCache::directory() + QStringLiteral("/link")));
        writeFile(URLCache::directory() + QStringLiteral("/sub/data.bin"));

        URLCache::removeAllCachedResponses();

        QVERIFY(QFile::exists(outside + QStringLiteral("/precious.txt")));
        // QDir::System makes entryList report broken links and Hidden adds dot files, so leftovers
        // of either kind would fail the check.
        QVERIFY(
            QDir(URLCache::directory())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty());
    }

    void closingTheLastWindowDoesNotQuit()
    {
        AppDelegate delegate;
        QVERIFY(!delegate.applicationShouldTerminateAfterLastWindowClosed());
        // Qt's default for this application-wide flag is true, so it is the delegate that must
        // have turned it off.
        QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
    }

    void reopenBringsTheWindowBack()
    {
        QWindow window;
        window.resize(300, 200);
        AppDelegate delegate;
        delegate.setStartsUpdateController(false);
        delegate.setCurrentBuildNumber(QStringLiteral("1"));
        delegate.registrar().setProgram(QStringLiteral("true"));
        delegate.applicationDidFinishLaunching(&window);
        QCOMPARE(AppDelegate::currentWindow(), &window);
        QVERIFY(delegate.originalWindowSize().has_value());

        // Showing and then hiding gives a window that has been on screen once, as after the user
        // closed it; the reopen call must make that same window visible.
        window.show();
        window.hide();
        QVERIFY(!window.isVisible());
        QVERIFY(delegate.applicationShouldHandleReopen());
        QVERIFY(window.isVisible());
    }
};

TOVRELA_TEST_MAIN(tst_AppDelegate)
#include "tst_AppDelegate.moc"
