/*
 * Exercises a shared logging service through what it prints and what it keeps. Tool runs, chat
 * messages and API calls go in; a console sink catches the printed lines, while the lists and the
 * text export show what stayed in memory. The verbosity level decides only what is printed,
 * whereas the enabled switch also stops records from being stored. Because one service object
 * serves the whole run, its switches and lists are put back before each test. Clock, time zone and
 * locale are fixed so that expected text can be compared in full.
 */
#include "Models/JSONCoding.h"
#include "Services/DebugLoggingService.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "tests/support/TestEnvironment.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <ctime>

namespace {

// 2024-01-15 10:30:00 UTC.
const Date morning = Date::fromTimeIntervalSince1970(1705314600);

// Leaving out the duration gives a record without one, which is different from a run that took 0
// ms, although the printed line shows 0ms for it.
ToolExecution run(const QString &name, ToolStatus status, std::optional<double> ms = {})
{
    ToolExecution execution(name);
    execution.status = status;
    execution.executionTimeMs = ms;
    return execution;
}

} // namespace

// QTest keeps the values of data columns as QVariants, so the enum has to be a known metatype
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(VerbosityLevel)

class tst_DebugLoggingService : public QObject
{
    Q_OBJECT

    QStringList m_lines;
    // This refers to the process-wide instance, so whatever one test changes on it is still there
    // for the next unless init undoes it.
    DebugLoggingService &service = DebugLoggingService::shared();

private Q_SLOTS:
    void initTestCase()
    {
        // tzset makes the C library read the changed variable. The export prints local times, and
        // the expected 10:30:00 AM is only right in UTC.
        qputenv("TZ", "UTC");
        tzset();
        // The thousands separator in "1,234.5ms" and dates such as "Jan 15, 2024" depend on the
        // locale, so the machine's own setting must not leak in.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void init()
    {
        Clock::setManual(morning);
        service.setLoggingEnabled(true);
        service.setVerbosityLevel(VerbosityLevel::detailed);
        Console::setSink([this](const QString &line) { m_lines << line; });
        // Clearing prints a notice of its own while logging is on. The sink is already in place at
        // this point, so that line is caught and then dropped by clearing m_lines, and the test
        // starts from an empty list.
        service.clearAllLogs();
        m_lines.clear();
    }

    void cleanup()
    {
        // The sink captures this test object, so it is taken out before anything else can print
        // through it.
        Console::setSink({});
        Clock::reset();
    }

    void levels()
    {
        QCOMPARE(allCases<VerbosityLevel>(),
            (QList<VerbosityLevel> {VerbosityLevel::minimal, VerbosityLevel::standard,
                VerbosityLevel::detailed, VerbosityLevel::verbose}));
        QCOMPARE(displayName(VerbosityLevel::detailed), QStringLiteral("Detailed"));
        QCOMPARE(consoleTag(VerbosityLevel::verbose), QStringLiteral("VERBOSE"));
        // Raw values are matched with their exact case, so the capitalised word is not accepted as
        // a level.
        QVERIFY(!fromRawValue<VerbosityLevel>(QStringLiteral("Verbose")));
    }

    void recordsPrintTheirSummaries()
    {
        service.logToolExecution(
            run(QStringLiteral("create_calendar_event"), ToolStatus::success, 1234.5));
        service.logToolExecution(run(QStringLiteral("lookup"), ToolStatus::pending));
        service.logConversationMessage(
            ConversationLog(QStringLiteral("user"), QStringLiteral("Hi")));
        // Durations go in as seconds and come out as whole milliseconds: 0.2504 s prints as 250ms.
        // A call without a status prints as pending, and one without a duration as unknown.
        service.logAPICall(
            APILog(QStringLiteral("/v1/chat"), QStringLiteral("POST"), {}, {}, 200, 0.2504));
        service.logAPICall(APILog(QStringLiteral("/v1/chat"), QStringLiteral("GET")));
        QCOMPARE(m_lines,
            QStringList({
                "🐛 [STANDARD] Tool create_calendar_event: success (1,234.5ms)",
                "🐛 [STANDARD] Tool lookup: pending (0ms)",
                "🐛 [DETAILED] 💬 [user] 2 characters",
                "🐛 [DETAILED] 🌐 POST /v1/chat -> 200 (250ms)",
                "🐛 [DETAILED] 🌐 GET /v1/chat -> pending (unknown)",
            }));
        QCOMPARE(service.recentExecutions().size(), 2);
        QCOMPARE(service.conversationLogs().size(), 1);
        QCOMPARE(service.apiLogs().size(), 2);
    }

    void chatTextNeverReachesALogLine_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("short") << QStringLiteral("my PIN is 4711");
        QTest::newRow("long") << QString(150, u'x') + QStringLiteral("secret tail");
        // The line break counts as one character of the message, and it must not split the printed
        // record into two lines.
        QTest::newRow("several lines") << QStringLiteral("first line\nsecond line");
    }

    void chatTextNeverReachesALogLine()
    {
        QFETCH(QString, content);
        // The most talkative level is used, so nothing is held back merely by filtering.
        service.setVerbosityLevel(VerbosityLevel::verbose);
        service.logConversationMessage(ConversationLog(QStringLiteral("user"), content));
        QCOMPARE(m_lines,
            QStringList {QStringLiteral("🐛 [DETAILED] 💬 [user] %1 characters").arg(content.size())});
        // No run of the text, however short, shows up in the line.
        for (const QString &word : content.split(QRegularExpression(QStringLiteral("\\W+")),
                 Qt::SkipEmptyParts)) {
            // Words of one or two letters are skipped because they could turn up by chance in the
            // fixed wording of the line.
            if (word.size() >= 3)
                QVERIFY2(!m_lines.constFirst().contains(word), qPrintable(word));
        }
        // The message itself is kept in memory for the report.
        QCOMPARE(service.conversationLogs().constLast().content, content);
    }

    void verbosityFilters_data()
    {
        QTest::addColumn<VerbosityLevel>("level");
        QTest::addColumn<int>("printed");
        // One execution (standard), one message and one call (detailed), one verbose line.
        QTest::newRow("minimal") << VerbosityLevel::minimal << 0;
        QTest::newRow("standard") << VerbosityLevel::standard << 1;
        QTest::newRow("detailed") << VerbosityLevel::detailed << 3;
        QTest::newRow("verbose") << VerbosityLevel::verbose << 4;
    }

    void verbosityFilters()
    {
        QFETCH(VerbosityLevel, level);
        QFETCH(int, printed);
        service.setVerbosityLevel(level);
        service.logToolExecution(run(QStringLiteral("t"), ToolStatus::failure, 3));
        service.logConversationMessage(
            ConversationLog(QStringLiteral("user"), QStringLiteral("x")));
        service.logAPICall(APILog(QStringLiteral("/e"), QStringLiteral("GET")));
        service.log(QStringLiteral("deep"), VerbosityLevel::verbose);
        QCOMPARE(m_lines.size(), printed);
        // The records are stored at every level in the table, including minimal, where none of
        // them was printed.
        QCOMPARE(service.recentExecutions().size(), 1);
        QCOMPARE(service.conversationLogs().size(), 1);
        QCOMPARE(service.apiLogs().size(), 1);
    }

    void disabledServiceRecordsNothing()
    {
        // One record goes in while logging is still on. It shows later that switching off stops
        // new records but keeps the old ones.
        service.logToolExecution(run(QStringLiteral("kept"), ToolStatus::success));
        m_lines.clear();
        service.setLoggingEnabled(false);
        // The spy is attached after the first record, so it counts only changes made while the
        // service is disabled.
        QSignalSpy spy(&service, &DebugLoggingService::recentExecutionsChanged);
        service.logToolExecution(run(QStringLiteral("t"), ToolStatus::success));
        service.logConversationMessage(
            ConversationLog(QStringLiteral("user"), QStringLiteral("x")));
        service.logAPICall(APILog(QStringLiteral("/e"), QStringLiteral("GET")));
        service.log(QStringLiteral("m"), VerbosityLevel::minimal);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(service.recentExecutions().size(), 1);
        QVERIFY(service.conversationLogs().isEmpty());
        // Clearing still empties the lists while logging is off; only the notice it would
        // otherwise print is missing.
        service.clearAllLogs();
        QVERIFY(service.recentExecutions().isEmpty());
        QVERIFY(m_lines.isEmpty());
    }

    void clearingPrintsANotice()
    {
        service.logToolExecution(run(QStringLiteral("t"), ToolStatus::success));
        m_lines.clear();
        service.clearAllLogs();
        QCOMPARE(m_lines, QStringList({"🐛 [STANDARD] 🗑️ All logs cleared"}));
        QVERIFY(service.recentExecutions().isEmpty());
    }

    void listsKeepTheNewest()
    {
        service.setLoggingEnabled(true);
        // At this level the 501 executions and 1001 calls below are stored without printing a line
        // for each.
        service.setVerbosityLevel(VerbosityLevel::minimal);
        QUuid first;
        // Runs 0 to 500 make 501 entries for a list that holds 500. The oldest, "0", drops out, so
        // the list begins with "1" and ends with "500".
        for (int i = 0; i < 501; ++i) {
            const ToolExecution execution = run(QString::number(i), ToolStatus::success);
            if (i == 0)
                first = execution.id;
            service.logToolExecution(execution);
        }
        QCOMPARE(service.recentExecutions().size(), 500);
        QCOMPARE(service.recentExecutions().first().toolName, QStringLiteral("1"));
        QCOMPARE(service.recentExecutions().last().toolName, QStringLiteral("500"));
        QVERIFY(service.recentExecutions().first().id != first);

        // API calls have a larger bound of their own: 1001 entries leave 1000, again beginning
        // with "1".
        for (int i = 0; i < 1001; ++i)
            service.logAPICall(APILog(QString::number(i), QStringLiteral("GET")));
        QCOMPARE(service.apiLogs().size(), 1000);
        QCOMPARE(service.apiLogs().first().endpoint, QStringLiteral("1"));
    }

    void emptyExport()
    {
        QCOMPARE(service.exportLogs(),
            QStringLiteral("# Orbanel Debug Export\nGenerated: Jan 15, 2024 10:30:00 AM\n\n"
                           "## Tool Executions (0)\n\n## Conversation (0 messages)\n\n"
                           "## API Calls (0)\n"));
    }

    void exportListsNewestFirst()
    {
        ToolExecution older = run(QStringLiteral("older"), ToolStatus::failure);
        older.summary = QStringLiteral("Nothing found");
        older.errorDetails = QStringLiteral("timeout");
        service.logToolExecution(older);
        // The minute between the two runs gives them different times in the export, 10:30 and
        // 10:31.
        Clock::advance(60);
        service.logToolExecution(run(QStringLiteral("newer"), ToolStatus::success));
        service.logConversationMessage(
            ConversationLog(QStringLiteral("user"), QStringLiteral("line one\nline two")));
        service.logAPICall(APILog(QStringLiteral("/v1/chat"), QStringLiteral("POST")));
        service.logAPICall(APILog(QStringLiteral("/v1/chat"), QStringLiteral("POST"), {}, {}, 500,
            1.5, QStringLiteral("server error")));
        // The lists in memory run from oldest to newest, and the export turns them round. The two
        // calls share one timestamp, so their order here comes from the order of logging: the one
        // with status 500 came last and is listed first. Only the first line of a message is
        // indented, and missing call values read N/A.
        QCOMPARE(service.exportLogs(),
            QStringLiteral("# Orbanel Debug Export\n"
                           "Generated: Jan 15, 2024 10:31:00 AM\n"
                           "\n"
                           "## Tool Executions (2)\n"
                           "- Jan 15, 2024 10:31:00 AM | newer | success\n"
                           "- Jan 15, 2024 10:30:00 AM | older | failure\n"
                           "  Summary: Nothing found\n"
                           "  Error: timeout\n"
                           "\n"
                           "## Conversation (1 messages)\n"
                           "- Jan 15, 2024 10:31:00 AM | user\n"
                           "  line one\nline two\n"
                           "\n"
                           "## API Calls (2)\n"
                           "- Jan 15, 2024 10:31:00 AM | POST /v1/chat | 500 | 1500ms\n"
                           "  Error: server error\n"
                           "- Jan 15, 2024 10:31:00 AM | POST /v1/chat | N/A | N/A\n"));
    }

    void unrepresentableDurationsShowAsUnknown()
    {
        // 1e300 seconds is finite but far too large for a whole number of milliseconds. The call
        // is still recorded, with the duration shown as unknown in the line and as N/A in the
        // export.
        service.logAPICall(APILog(QStringLiteral("/e"), QStringLiteral("GET"), {}, {}, 204, 1e300));
        QCOMPARE(m_lines.value(0), QStringLiteral("🐛 [DETAILED] 🌐 GET /e -> 204 (unknown)"));
        QVERIFY(service.exportLogs().contains(QStringLiteral("| GET /e | 204 | N/A\n")));
    }

    void recordsHaveJsonForms()
    {
        const ConversationLog message(QStringLiteral("user"), QStringLiteral("hi"), {}, 3);
        // Timestamps are encoded as seconds since the start of 2001: 1705314600 - 978307200 =
        // 727007400, which is written as 7.270074E8.
        const QByteArray json = JSONEncoder().encode(message);
        QCOMPARE(json,
            R"({"id":")" + uuidText(message.id).toUtf8() + R"(","timestamp":7.270074E8,)"
                + R"("role":"user","content":"hi","tokenCount":3})");
        Clock::advance(5);
        // Decoding ignores the id and timestamp in the text and makes new ones. The five-second
        // step before it makes the difference visible, since the old and new times would otherwise
        // be equal.
        const ConversationLog back = JSONDecoder().decode<ConversationLog>(json);
        QVERIFY(back.id != message.id);
        QCOMPARE(back.timestamp, Clock::now());
        QCOMPARE(back.tokenCount, 3);

        const APILog call = JSONDecoder().decode<APILog>(
            R"({"endpoint":"/e","method":"GET","statusCode":200,"duration":0.5})");
        QCOMPARE(call.statusCode, 200);
        QCOMPARE(call.duration, 0.5);
        QVERIFY(!call.id.isNull());
        QVERIFY_THROWS_EXCEPTION(
            DecodingError, JSONDecoder().decode<APILog>(R"({"endpoint":"/e","method":1})"));
        // 1e999 is larger than any finite double, and decoding has to refuse it rather than store
        // an infinite duration.
        QVERIFY_THROWS_EXCEPTION(DecodingError,
            JSONDecoder().decode<APILog>(R"({"endpoint":"/e","method":"GET","duration":1e999})"));
        QVERIFY_THROWS_EXCEPTION(DecodingError,
            JSONDecoder().decode<ConversationLog>(R"({"role":"user","tokenCount":1e12})"));
    }
};

TOVRELA_TEST_MAIN(tst_DebugLoggingService)
#include "tst_DebugLoggingService.moc"
