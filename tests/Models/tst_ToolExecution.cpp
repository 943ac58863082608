/*
 * Checks the record of a single tool run: its state when created, its derived duration, its
 * equality and hash, and its JSON form. Encoding tests send a run through JSONEncoder and
 * JSONDecoder and also look at the raw object, since a round trip alone would not show which keys
 * were written. Failure tests take the JSON of a valid run, alter one member and check which key
 * the error names. Tests that need a known start time set the clock before constructing the run.
 */
#include "Models/JSONCoding.h"
#include "Models/ToolExecution.h"
#include "Utilities/Clock.h"
#include "tests/support/JsonMutation.h"
#include "tests/support/TestEnvironment.h"

#include <cmath>

// Qt Test keeps column values in QVariant, so the enumeration has to be a known meta type before
// fullRecordRoundTrips can use it as a column. The macro must stand at namespace scope.
Q_DECLARE_METATYPE(DateEncodingStrategy)

class tst_ToolExecution : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Resets the clock even when a check has ended the test early.
    void cleanup() { Clock::reset(); }

    void newRunIsPending()
    {
        Clock::setManual(Date::fromTimeIntervalSinceReferenceDate(1000));
        const ToolExecution first(QStringLiteral("create_calendar_event"));
        // The same tool name again, to show that the id is new for each run and not derived from
        // the name.
        const ToolExecution second(QStringLiteral("create_calendar_event"));
        QVERIFY(!first.id.isNull());
        QVERIFY(first.id != second.id);
        QCOMPARE(first.toolName, QStringLiteral("create_calendar_event"));
        QCOMPARE(first.status, ToolStatus::pending);
        QCOMPARE(first.startedAt, Date::fromTimeIntervalSinceReferenceDate(1000));
        QVERIFY(!first.summary && !first.finishedAt && !first.inputJSON && !first.parsedInput
            && !first.outputJSON && !first.errorDetails && !first.executionTimeMs
            && !first.conversationContext && !first.openAIMessages);
        // There is no duration until finishedAt is set; it is absent, not zero.
        QVERIFY(!first.duration());
    }

    void duration_data()
    {
        QTest::addColumn<double>("finishedAfter");
        QTest::newRow("1.5 s") << 1.5;
        QTest::newRow("zero") << 0.0;
        // An end before the start gives a negative duration, which is neither clamped to zero nor
        // dropped.
        QTest::newRow("finished before start") << -1.0;
    }

    void duration()
    {
        QFETCH(double, finishedAfter);
        ToolExecution run(QStringLiteral("t"));
        run.finishedAt = run.startedAt.addingTimeInterval(finishedAfter);
        // Deliberately at odds with the dates: the duration comes from finishedAt minus startedAt,
        // and the stored time is neither used for it nor overwritten by it.
        run.executionTimeMs = 99;
        QCOMPARE(run.duration(), finishedAfter);
        QCOMPARE(run.executionTimeMs, 99.0);
    }

    void equalityFollowsEveryField()
    {
        const ToolExecution run(QStringLiteral("t"));
        ToolExecution done = run;
        done.status = ToolStatus::success;
        QVERIFY(done != run);
        // The ids match although the runs differ, so equality compares the contents and not just
        // the identity.
        QCOMPARE(done.id, run.id);

        ToolExecution zero = run;
        zero.executionTimeMs = 0.0;
        ToolExecution minusZero = run;
        // Zero and minus zero compare equal but differ in their bits, so a hash over the raw bytes
        // would break the rule that equal values hash alike.
        minusZero.executionTimeMs = -0.0;
        QCOMPARE(zero, minusZero);
        QCOMPARE(qHash(zero), qHash(minusZero));

        ToolExecution notANumber = run;
        notANumber.executionTimeMs = std::nan("");
        // NaN is unequal to itself, and a run holding one inherits that. Such a run cannot be
        // found again by equality.
        QVERIFY(notANumber != notANumber);
    }

    // Optionals without a value are left out and not written as null. The comparison also fixes
    // the order of the keys.
    void minimalRecordHasFourMembers()
    {
        const ToolExecution run(QStringLiteral("create_calendar_event"));
        const boost::json::value json = parseJson(JSONEncoder().encode(run));
        QStringList keys;
        for (const auto &entry : json.as_object())
            keys << QString::fromStdString(std::string(entry.key()));
        QCOMPARE(keys, QStringList({"id", "toolName", "status", "startedAt"}));
        QCOMPARE(json.at("id").as_string(), uuidText(run.id).toStdString());
        QCOMPARE(JSONDecoder().decode<ToolExecution>(JSONEncoder().encode(run)), run);
    }

    void fullRecordRoundTrips_data()
    {
        QTest::addColumn<DateEncodingStrategy>("strategy");
        QTest::newRow("reference seconds") << DateEncodingStrategy::secondsSinceReferenceDate;
        QTest::newRow("ISO-8601") << DateEncodingStrategy::iso8601;
    }

    // Encoder and decoder must use the same date strategy, or the dates would be read in the wrong
    // form.
    void fullRecordRoundTrips()
    {
        QFETCH(DateEncodingStrategy, strategy);
        // Whole seconds here and in finishedAt keep the ISO-8601 row independent of how fractions
        // are written.
        Clock::setManual(Date::fromTimeIntervalSince1970(1705312800));
        ToolExecution run(QStringLiteral("create_calendar_event"));
        run.status = ToolStatus::failure;
        run.summary = QStringLiteral("Could not create");
        run.finishedAt = run.startedAt.addingTimeInterval(2);
        run.inputJSON = QStringLiteral(R"({"title":"x"})");
        run.parsedInput = QStringLiteral("title=x");
        run.outputJSON = QStringLiteral("{}");
        run.errorDetails = QStringLiteral("no calendar");
        run.executionTimeMs = 1234.5;
        run.conversationContext = QStringLiteral("user asked");
        // The first message lacks token count and model and the second has both, which covers
        // either form of the nested record.
        run.openAIMessages = QList<OpenAIMessageLog> {
            OpenAIMessageLog(OpenAIMessageLog::MessageType::stream_chunk, QStringLiteral("Hel"),
                std::nullopt, std::nullopt),
            OpenAIMessageLog(OpenAIMessageLog::MessageType::tool_result, QStringLiteral("ok"), 12,
                QStringLiteral("gpt")),
        };
        JSONEncoder encoder;
        encoder.dateEncodingStrategy = strategy;
        JSONDecoder decoder;
        decoder.dateDecodingStrategy = strategy;
        const QByteArray bytes = encoder.encode(run);
        QCOMPARE(decoder.decode<ToolExecution>(bytes), run);
        const boost::json::value json = parseJson(bytes);
        const boost::json::object &chunk = json.at("openAIMessages").at(0).as_object();
        QCOMPARE(chunk.at("type").as_string(), "stream_chunk");
        // Nested messages follow the same rule as the run: absent optionals leave no key.
        QVERIFY(!chunk.contains("tokenCount") && !chunk.contains("model"));
    }

    // Raw values are matched exactly, including case and underscores, so "Success" and "toolCall"
    // give no value instead of a near match.
    void enumerations()
    {
        QCOMPARE(allCases<ToolStatus>(),
            (QList<ToolStatus> {ToolStatus::pending, ToolStatus::success, ToolStatus::failure}));
        QCOMPARE(fromRawValue<ToolStatus>(QStringLiteral("success")), ToolStatus::success);
        QVERIFY(!fromRawValue<ToolStatus>(QStringLiteral("Success")));
        QCOMPARE(fromRawValue<OpenAIMessageLog::MessageType>(QStringLiteral("tool_call")),
            OpenAIMessageLog::MessageType::tool_call);
        QVERIFY(!fromRawValue<OpenAIMessageLog::MessageType>(QStringLiteral("toolCall")));
    }

    // Each row names the member to alter, its new JSON text and the first key expected in the
    // error. Rows for an absent member pass an empty replacement.
    void badInputFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QString>("path");
        QTest::newRow("status capitalised") << "status" << QByteArray(R"("Success")") << "status";
        QTest::newRow("no status") << "status" << QByteArray() << "status";
        QTest::newRow("no id") << "id" << QByteArray() << "id";
        QTest::newRow("id malformed") << "id" << QByteArray(R"("not-a-uuid")") << "id";
        QTest::newRow("toolName null") << "toolName" << QByteArray("null") << "toolName";
        QTest::newRow("no startedAt") << "startedAt" << QByteArray() << "startedAt";
        QTest::newRow("summary a number") << "summary" << QByteArray("1") << "summary";
        QTest::newRow("time a string")
            << "executionTimeMs" << QByteArray(R"("12ms")") << "executionTimeMs";
        // Valid JSON syntax, but above the largest double, about 1.8e308. It must fail and not
        // become infinity.
        QTest::newRow("time out of range")
            << "executionTimeMs" << QByteArray("1e400") << "executionTimeMs";
        QTest::newRow("messages an object")
            << "openAIMessages" << QByteArray("{}") << "openAIMessages";
        // The fault lies inside an array element, yet the path still has to begin with the outer
        // key.
        QTest::newRow("message type unknown")
            << "openAIMessages" << QByteArray(R"([{"timestamp":0,"type":"chunk","content":"x"}])")
            << "openAIMessages";
        // 99999999999 is above 2147483647, the largest 32-bit integer, and has to be refused, not
        // truncated.
        QTest::newRow("message token count huge")
            << "openAIMessages"
            << QByteArray(R"([{"timestamp":0,"type":"request","content":"x",)"
                          R"("tokenCount":99999999999}])")
            << "openAIMessages";
        QTest::newRow("message without content")
            << "openAIMessages" << QByteArray(R"([{"timestamp":0,"type":"request"}])")
            << "openAIMessages";
    }

    void badInputFails()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, replacement);
        QFETCH(QString, path);
        const QByteArray json = JsonMutation::withKey(
            JSONEncoder().encode(ToolExecution(QStringLiteral("t"))), key, replacement);
        // Catches by hand because the path inside the error is checked, not just its type. QFAIL
        // returns from the function, so decoding that succeeds cannot pass unnoticed.
        try {
            JSONDecoder().decode<ToolExecution>(json);
            QFAIL("decoding should fail");
        } catch (const DecodingError &error) {
            // Compares the outermost key alone. With an empty path, value(0) gives an empty
            // string, so the test fails cleanly instead of reading out of range.
            QCOMPARE(error.codingPath().value(0), path);
        }
    }
};

TOVRELA_TEST_MAIN(tst_ToolExecution)
#include "tst_ToolExecution.moc"
