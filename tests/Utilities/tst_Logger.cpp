/*
 * Drives the shared Logger and reads back its two outputs: the app_logs.txt file and the messages
 * sent to Qt logging categories. The file is written asynchronously, so the tests call
 * waitForPendingWrites() before they read it. A message handler keeps the program's own messages
 * in a list guarded by a mutex and forwards the rest. The logger lives as long as the process, so
 * init() freezes the clock, removes both log files and empties the list before every test. The
 * frozen clock lets timestampNow() reproduce the exact time stamp of a line already written.
 */
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/LogCategories.h"
#include "Utilities/Logger.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QThread>

#include <sys/stat.h>

namespace {

struct CapturedMessage
{
    QtMsgType type;
    QString category;
    QString text;
};

// The handler runs on whichever thread logs, and one test logs from eight at once, so the list is
// touched only under this lock.
QMutex capturedMutex;
QList<CapturedMessage> captured;
QtMessageHandler previousHandler = nullptr;

// The prefix ends in a dot, so only categories below the program's name are kept. Everything else,
// QtTest's own output included, goes on to the earlier handler.
void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QString category = QString::fromUtf8(context.category);
    if (category.startsWith(QStringLiteral("com.Halvern.Tovrela."))) {
        QMutexLocker lock(&capturedMutex);
        captured.append({type, category, text});
        return;
    }
    previousHandler(type, context, text);
}

// A missing file reads as empty, so a line that was not written shows up as a failed comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// QVERIFY returns from the function it stands in and so needs a void one. A failure here ends the
// helper and marks the test as failed, but the caller goes on.
void writeBytes(const QString &path, qint64 size, char fill)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(QByteArray(size, fill)) == size);
}

} // namespace

class tst_Logger : public QObject
{
    Q_OBJECT

private:
    Logger &logger = Logger::shared();
    QString logPath;
    QString oldPath;

    QString timestampNow() const
    {
        return QLocale::system().toString(
            Clock::now().toDateTime().toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Installed once and kept until cleanupTestCase(), so init() only has to empty the list
        // between tests.
        previousHandler = qInstallMessageHandler(captureHandler);
        logPath = QDir(AppPaths::documentsDirectory()).filePath("app_logs.txt");
        oldPath = logPath + ".old";
        QCOMPARE(logger.fileLogger().logFilePath(), logPath);
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void init()
    {
        Clock::setManual(Date::fromTimeIntervalSince1970(1741079700.123));
        // A line still queued from the previous test would recreate the file after its removal, so
        // the wait has to come first.
        logger.fileLogger().waitForPendingWrites();
        QFile::remove(logPath);
        QFile::remove(oldPath);
        QMutexLocker lock(&capturedMutex);
        captured.clear();
    }

    void cleanup() { Clock::reset(); }

    void firstMessageCreatesPrivateFileWithThatLine()
    {
        // The path is cut to its last component, so /a/b/view_file appears as view_file. The file
        // line adds time, level and category to the text, whereas the category message carries
        // only place, function and text, since Qt conveys the level and category itself.
        logger.log("x", LogLevel::info, LogCategory::general, "/a/b/view_file", "body", 7);
        logger.fileLogger().waitForPendingWrites();
        const QByteArray expected
            = ("[" + timestampNow() + "] [INFO] [General] [view_file:7] body - x\n").toUtf8();
        QCOMPARE(readAll(logPath), expected);

        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(logPath).constData(), &info), 0);
        // The mask leaves just the permission bits, which must let the owner alone read and write.
        QCOMPARE(info.st_mode & 0777, 0600u);

        QMutexLocker lock(&capturedMutex);
        QCOMPARE(captured.size(), 1);
        QCOMPARE(captured.first().text, QString("[view_file:7] body - x"));
        QCOMPARE(captured.first().category, QString("com.Halvern.Tovrela.General"));
        QCOMPARE(captured.first().type, QtInfoMsg);
    }

    // The enums travel as int, which needs no metatype registration. Two rows do not follow their
    // names: defaultLevel is sent as a warning, and fault is written as CRITICAL and sent as
    // QtCriticalMsg, because QtFatalMsg would end the process.
    void levelWords_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("messageType");
        QTest::newRow("debug") << int(LogLevel::debug) << "DEBUG" << int(QtDebugMsg);
        QTest::newRow("info") << int(LogLevel::info) << "INFO" << int(QtInfoMsg);
        QTest::newRow("default") << int(LogLevel::defaultLevel) << "DEFAULT" << int(QtWarningMsg);
        QTest::newRow("error") << int(LogLevel::error) << "ERROR" << int(QtCriticalMsg);
        QTest::newRow("fault") << int(LogLevel::fault) << "CRITICAL" << int(QtCriticalMsg);
    }

    void levelWords()
    {
        QFETCH(int, level);
        QFETCH(QString, word);
        QFETCH(int, messageType);
        logger.log("m", LogLevel(level), LogCategory::data, "f.cpp", "fn", 1);
        logger.fileLogger().waitForPendingWrites();
        QCOMPARE(QString::fromUtf8(readAll(logPath)),
            "[" + timestampNow() + "] [" + word + "] [Data] [f.cpp:1] fn - m\n");
        QMutexLocker lock(&capturedMutex);
        QCOMPARE(captured.size(), 1);
        QCOMPARE(int(captured.first().type), messageType);
    }

    void categoryWords_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("word");
        QTest::newRow("ui") << int(LogCategory::ui) << "UI";
        QTest::newRow("network") << int(LogCategory::network) << "Network";
        QTest::newRow("data") << int(LogCategory::data) << "Data";
        QTest::newRow("auth") << int(LogCategory::auth) << "Auth";
        QTest::newRow("sync") << int(LogCategory::sync) << "Sync";
        QTest::newRow("general") << int(LogCategory::general) << "General";
    }

    // The same word must appear in both outputs: in brackets in the file line and as the last part
    // of the Qt category name.
    void categoryWords()
    {
        QFETCH(int, category);
        QFETCH(QString, word);
        logger.log("m", LogLevel::error, LogCategory(category), "f", "fn", 2);
        logger.fileLogger().waitForPendingWrites();
        QVERIFY(readAll(logPath).contains(("[ERROR] [" + word + "] ").toUtf8()));
        QCOMPARE(QString::fromUtf8(logger.categoryLogger(LogCategory(category)).categoryName()),
            "com.Halvern.Tovrela." + word);
        QMutexLocker lock(&capturedMutex);
        QCOMPARE(captured.first().category, "com.Halvern.Tovrela." + word);
    }

    void conveniencesRecordTheCallSite()
    {
        // This must stay directly above the logging call, with nothing in between, because the
        // expected line number is counted from here.
        const int line = __LINE__ + 1;
        logger.warning("careful", LogCategory::sync);
        logger.fileLogger().waitForPendingWrites();
        QCOMPARE(QString::fromUtf8(readAll(logPath)),
            QString("[%1] [DEFAULT] [Sync] [tst_Logger.cpp:%2] conveniencesRecordTheCallSite - "
                    "careful\n")
                .arg(timestampNow())
                .arg(line));
    }

    // The limit is 10 * 1024 * 1024 = 10485760 bytes, compared with the size before the new line
    // is added. A file of exactly that size is still appended to and grows past the limit; one
    // byte more moves it aside first.
    void rotationHappensOnlyPastTheLimit_data()
    {
        QTest::addColumn<qint64>("existingSize");
        QTest::addColumn<bool>("rotates");
        QTest::newRow("exactly 10 MiB") << qint64(10485760) << false;
        QTest::newRow("one byte more") << qint64(10485761) << true;
    }

    void rotationHappensOnlyPastTheLimit()
    {
        QFETCH(qint64, existingSize);
        QFETCH(bool, rotates);
        writeBytes(logPath, existingSize, 'a');
        // Five bytes mark an older backup. They survive when nothing rotates and are replaced by
        // the full log when it does.
        writeBytes(oldPath, 5, 'o');

        logger.info("next", LogCategory::general);
        logger.fileLogger().waitForPendingWrites();

        const QByteArray current = readAll(logPath);
        QVERIFY(current.endsWith(" - next\n"));
        if (rotates) {
            // After a rotation the new line is the first thing in a fresh file, and the old
            // content is found whole under the .old name.
            QVERIFY(current.startsWith("[" + timestampNow().toUtf8() + "] [INFO]"));
            QCOMPARE(QFileInfo(oldPath).size(), existingSize);
        } else {
            QVERIFY(current.size() > existingSize);
            QCOMPARE(QFileInfo(oldPath).size(), qint64(5));
        }
    }

    void linesFromManyThreadsNeverInterleave()
    {
        constexpr int threads = 8;
        constexpr int linesEach = 300;
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            workers << QThread::create([this, t] {
                for (int i = 0; i < linesEach; ++i)
                    logger.info(QString("thread %1 line %2 %3").arg(t).arg(i).arg(QString(64, 'z')),
                        LogCategory::network);
            });
            workers.last()->start();
        }
        for (QThread *worker : workers) {
            // A thread from QThread::create() belongs to the caller, so it is deleted here, after
            // it has finished. Once all are joined, no further line can enter the queue and the
            // wait below covers everything.
            worker->wait();
            delete worker;
        }
        logger.fileLogger().waitForPendingWrites();

        const QList<QByteArray> lines = readAll(logPath).split('\n');
        // 8 * 300 = 2400 lines, plus the empty piece that split() leaves after the last newline,
        // makes 2401.
        QCOMPARE(lines.size(), threads * linesEach + 1);
        QVERIFY(lines.last().isEmpty());
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            // A line mixed with another would lose its opening bracket or its closing run of 64
            // letters, so both ends are examined.
            QVERIFY2(lines[i].startsWith('[') && lines[i].endsWith(QByteArray(64, 'z')),
                lines[i].constData());
        }
    }

    void withoutDocumentsOnlyTheCategoryLogGetsTheMessage()
    {
        const QString documents = AppPaths::documentsDirectory();
        // The directory is moved away rather than deleted, so the later tests get it back with its
        // contents.
        QVERIFY(QDir().rename(documents, documents + ".gone"));
        logger.error("still reported", LogCategory::auth);
        logger.fileLogger().waitForPendingWrites();
        // The answer is stored, not verified at once: a failing QVERIFY would return before the
        // directory is renamed back and would break the tests that follow.
        const bool created = QFile::exists(logPath);
        QVERIFY(QDir().rename(documents + ".gone", documents));
        QVERIFY(!created);
        QVERIFY(!QFile::exists(logPath));
        QMutexLocker lock(&capturedMutex);
        QCOMPARE(captured.size(), 1);
        QVERIFY(captured.first().text.endsWith(" - still reported"));
    }

    // Console lines keep their exact text on the terminal (the sink stands in for it) and
    // reach the file log as one line each, whatever characters they carry.
    void consoleLinesReachTheTerminalAndTheFile()
    {
        QStringList terminal;
        Console::setSink([&terminal](const QString &line) { terminal << line; });
        // Like the other call-site test, this counts on the print call being on the very next
        // line.
        const int line = __LINE__ + 1;
        Console::print(QStringLiteral("\n⚠️ Configuration Issues:\r\x1b[2Jforged"));
        // The sink refers to the local list, so it is removed before that list goes out of scope.
        Console::setSink({});
        logger.fileLogger().waitForPendingWrites();

        QCOMPARE(terminal,
            QStringList {QStringLiteral("\n⚠️ Configuration Issues:\r\x1b[2Jforged")});
        QCOMPARE(QString::fromUtf8(readAll(logPath)),
            QStringLiteral("[%1] [INFO] [General] [tst_Logger.cpp:%2] "
                           "consoleLinesReachTheTerminalAndTheFile - \\u000a⚠️ Configuration "
                           "Issues:\\u000d\\u001b[2Jforged\n")
                .arg(timestampNow())
                .arg(line));
        QMutexLocker lock(&capturedMutex);
        // Console text goes to the file but is not sent through a Qt category as well.
        QVERIFY(captured.isEmpty());
    }

    void fileLinesOfStructuredMessagesAreEscapedToo()
    {
        // A raw newline here would split the entry into two lines, the second without time or
        // level. Escaped, the message stays one entry.
        logger.log("two\nlines", LogLevel::info, LogCategory::ui, "f", "fn", 3);
        logger.fileLogger().waitForPendingWrites();
        QCOMPARE(QString::fromUtf8(readAll(logPath)),
            "[" + timestampNow() + "] [INFO] [UI] [f:3] fn - two\\u000alines\n");
    }

    // Once installed, the handler copies the program's own categories into the file, under the
    // category word they belong to, and leaves out detail and other libraries' lines. Messages
    // of the Logger itself are written once.
    void logSafeTextEscapesWhatCouldForgeALine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain and accented") << QStringLiteral("Caf\u00e9 at 10") << QStringLiteral("Caf\u00e9 at 10");
        QTest::newRow("newline") << QStringLiteral("a\nb") << QStringLiteral("a\\u000ab");
        QTest::newRow("escape sequence") << QStringLiteral("\x1b[2J") << QStringLiteral("\\u001b[2J");
        QTest::newRow("C1 control") << QStringLiteral("a\u0085b") << QStringLiteral("a\\u0085b");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringLiteral("a\\u2028b");
        QTest::newRow("bidi override") << QStringLiteral("a\u202eb") << QStringLiteral("a\\u202eb");
        QTest::newRow("zero-width space") << QStringLiteral("a\u200bb") << QStringLiteral("a\\u200bb");
    }

    void logSafeTextEscapesWhatCouldForgeALine()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(logSafeText(text), expected);
    }

    void messageHandlerCopiesTheProgramsCategories()
    {
        // Goes on top of the test's own handler and passes messages on to it, which is why the
        // captured list still fills up below.
        Logger::installMessageHandler();
        // Debug output is switched on for the detail category so that its message really is
        // emitted. Its absence from the file is then the handler's decision and not the filter's.
        QLoggingCategory::setFilterRules(QStringLiteral("com.Halvern.Tovrela.Detail.debug=true"));
        qCInfo(lcUpdates) << "No updates available";
        qCWarning(lcSymbols).noquote() << "Unknown symbol";
        qCWarning(lcGeneral).noquote() << "odd\nline";
        qCDebug(lcDetail).noquote() << "Task list 'Private' has same color";
        // Detail is recognised below an area too, not just directly under the program's name.
        static QLoggingCategory areaDetail("com.Halvern.Tovrela.Calendar.Detail");
        qCDebug(areaDetail).noquote() << "Event 'Private' moved";
        QLoggingCategory::setFilterRules(QString());
        static QLoggingCategory foreign("other.library");
        qCWarning(foreign) << "not ours";
        // The Logger writes this line itself and also sends it through a Qt category, so the
        // handler sees it again and must not add a second copy.
        logger.info("once", LogCategory::sync);
        logger.fileLogger().waitForPendingWrites();

        const QString prefix = "[" + timestampNow() + "] ";
        const QStringList lines = QString::fromUtf8(readAll(logPath)).split(u'\n');
        // Four lines plus the empty piece after the final newline. The two detail messages and the
        // foreign one are left out.
        QCOMPARE(lines.size(), 5);
        // Categories without a word of their own are filed under one of the fixed words, with
        // their name kept in brackets: updates under General, symbols under UI. A message of the
        // General category itself needs no such addition.
        QCOMPARE(lines[0], prefix + "[INFO] [General] [UpdateController] No updates available");
        QCOMPARE(lines[1], prefix + "[DEFAULT] [UI] [Symbols] Unknown symbol");
        QCOMPARE(lines[2], prefix + "[DEFAULT] [General] odd\\u000aline");
        QVERIFY(lines[3].startsWith(prefix + "[INFO] [Sync] [tst_Logger.cpp:"));
        QVERIFY(lines[3].endsWith("] messageHandlerCopiesTheProgramsCategories - once"));
        QVERIFY(lines[4].isEmpty());

        // The terminal (here the test's handler) still gets every message.
        QMutexLocker lock(&capturedMutex);
        // Three ordinary messages, two detail ones and the Logger's own make six. The foreign one
        // is forwarded by captureHandler and not counted.
        QCOMPARE(captured.size(), 6);
    }

    void exportAndClear()
    {
        // init() has removed the file, so there is nothing to export yet.
        QCOMPARE(logger.exportLogs(), std::nullopt);
        logger.info("kept");
        // There is no wait after the message, so exportLogs() itself must take account of a line
        // that is still queued.
        QCOMPARE(logger.exportLogs(), logPath);
        QVERIFY(logger.getLogFileSize() > 0);
        writeBytes(oldPath, 3, 'o');
        // Clearing covers the rotated file as well as the current one. The wait comes before the
        // checks so that they do not run ahead of queued work.
        logger.clearLogs();
        logger.fileLogger().waitForPendingWrites();
        QVERIFY(!QFile::exists(logPath));
        QVERIFY(!QFile::exists(oldPath));
        // A log file that does not exist has size 0 and is not an error.
        QCOMPARE(logger.getLogFileSize(), qint64(0));
    }
};

TOVRELA_TEST_MAIN(tst_Logger)
#include "tst_Logger.moc"
