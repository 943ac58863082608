/*
 * Tests the debug utility's self-test report, its logger's level filter and its result summary by
 * looking at what reaches the console. A sink set before a test gathers printed lines in m_lines,
 * and the tests compare those lines or the utility's return values with fixed text.
 */
#include "Services/AssistantDebugUtility.h"
#include "Utilities/Console.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

class tst_AssistantDebugUtility : public QObject
{
    Q_OBJECT

    QStringList m_lines;

private Q_SLOTS:
    void init()
    {
        m_lines.clear();
        // The sink captures this object, so cleanup() has to take it out again.
        Console::setSink([this](const QString &line) { m_lines << line; });
    }
    void cleanup() { Console::setSink({}); }

    void theReportMatchesItsText()
    {
        using LogLevel = AssistantDebugUtility::DebugLogger::LogLevel;
        // Even a logger turned down to important only prints the whole report.
        AssistantDebugUtility::debugLogger().setCurrentLevel(LogLevel::important);
        awaitTask(AssistantDebugUtility::runAllTests());
        // The run itself has moved the shared logger from important back to standard.
        QCOMPARE(AssistantDebugUtility::debugLogger().currentLevel(), LogLevel::standard);

        QFile golden(QFINDTESTDATA("../fixtures/assistant/self-test-report.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QString printed;
        // The sink gets lines without their line ends, so the fixture must end in a newline as
        // well.
        for (const QString &line : std::as_const(m_lines))
            printed += line + u'\n';
        QCOMPARE(printed, QString::fromUtf8(golden.readAll()));
        QCOMPARE(m_lines.size(), 20);
    }

    void theDirectCheckIsSwitchedOff()
    {
        const auto result = awaitTask(AssistantDebugUtility::testDirectAPICall());
        QCOMPARE(result.status, QStringLiteral("disabled"));
        QCOMPARE(result.details, QStringLiteral("API testing is temporarily disabled"));
        QVERIFY(result.metrics.isEmpty());
    }

    void levelsAndTheirFilter()
    {
        using Logger = AssistantDebugUtility::DebugLogger;
        QCOMPARE(Logger::levelFromRawValue(3), std::optional(Logger::LogLevel::important));
        // Raw values outside the enum, on either side, give an empty optional rather than a
        // clamped level.
        QVERIFY(!Logger::levelFromRawValue(4));
        QVERIFY(!Logger::levelFromRawValue(-1));
        Logger logger;
        QCOMPARE(logger.currentLevel(), Logger::LogLevel::standard);
        // At the standard level a detailed line is dropped and an important one passes, gaining
        // its marker.
        logger.log(QStringLiteral("quiet"), Logger::LogLevel::detailed);
        logger.log(QStringLiteral("loud"), Logger::LogLevel::important);
        QCOMPARE(m_lines, QStringList {QStringLiteral("⚠️ loud")});
    }

    void theSummaryCountsResults()
    {
        AssistantDebugUtility utility;
        QCOMPARE(utility.getSummary(), QStringLiteral("Results: 0 succeeded, 0 failed"));
        for (const bool success : {true, false, true})
            utility.appendResult({QUuid::createUuid(), QStringLiteral("t"), success, {}, 0, {}, {}});
        QCOMPARE(utility.getSummary(), QStringLiteral("Results: 2 succeeded, 1 failed"));

        QSignalSpy changed(&utility, &AssistantDebugUtility::debugResultsChanged);
        utility.clearResults();
        QVERIFY(utility.debugResults().isEmpty());
        // Clearing an already empty list still signals, hence two changes.
        utility.clearResults();
        QCOMPARE(changed.size(), 2);
        QVERIFY(!utility.isRunning());
    }
};

TOVRELA_TEST_MAIN(tst_AssistantDebugUtility)
#include "tst_AssistantDebugUtility.moc"
