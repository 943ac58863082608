/*
 * Checks the assistant agent without a network: the text of its system prompt, its starting state,
 * the fixed notice it streams as a reply, what it logs, and the JSON form of its messages.
 * streamResponse() records the user's text and hands back a stream, which readAll() drains inside
 * a coroutine and awaitTask() runs to its end. The agent counts as processing until that stream
 * has been read. Tests that depend on time pass a fixed moment or set the shared Clock, which
 * cleanup() puts back.
 */
#include "Features/Assistant/AssistantAgent.h"
#include "Features/Assistant/AssistantResponseStream.h"
#include "Models/JSONCoding.h"
#include "Services/OpenAIService.h"
#include "Tools/CreateCalendarEventOpenAITool.h"
#include "Utilities/Clock.h"
#include "tests/fakes/FakeCalendarViewModel.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QtTest>

namespace {

// A path that cannot be opened ends the whole run through qFatal(). That covers QFINDTESTDATA too,
// which gives an empty path when it finds nothing.
QString readFixture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// The shared pointer is taken by value, so the coroutine frame keeps the stream alive across its
// suspensions. An empty optional from next() marks the end; an empty string would still count as a
// chunk.
QCoro::Task<QStringList> readAll(std::shared_ptr<AssistantResponseStream> stream)
{
    QStringList chunks;
    for (;;) {
        QCoro::Task<std::optional<QString>> next = stream->next();
        const std::optional<QString> chunk = co_await std::move(next);
        if (!chunk)
            break;
        chunks << *chunk;
    }
    co_return chunks;
}

// 2025-07-27T12:34:56.789Z
const Date requestTime = Date::fromTimeIntervalSince1970(1753619696.789);

} // namespace

class tst_AssistantAgent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after a failed test as well, so a manual time cannot leak into the next one.
    void cleanup() { Clock::reset(); }

    void theSystemPromptMatchesItsText()
    {
        const QTimeZone kolkata("Asia/Kolkata");
        // Named zones come from the system's time zone data. Without this check a missing entry
        // would show up as a puzzling difference in the prompt text.
        QVERIFY(kolkata.isValid());
        QCOMPARE(AssistantAgent::makeSystemPrompt(requestTime, kolkata),
            readFixture(QFINDTESTDATA("../../fixtures/assistant/system-prompt.txt")));
    }

    void theDefaultPromptIsForTheMomentOnTheClock()
    {
        // With no arguments the prompt takes its moment from Clock and its zone from the system.
        // The fraction .789 is cut off, not rounded: the line says 56Z, not 57Z.
        Clock::setManual(requestTime);
        const QString prompt = AssistantAgent::makeSystemPrompt();
        QVERIFY(prompt.contains(
            QStringLiteral("• Current date & time (ISO-8601): 2025-07-27T12:34:56Z\n")));
        QVERIFY(prompt.contains(QStringLiteral("• User time zone: ")
            + QString::fromUtf8(QTimeZone::systemTimeZoneId()) + QStringLiteral(" (UTC")));
    }

    void theZoneLineShowsTheOffset_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("ending");
        // 19800 seconds are 5 hours (18000) and 30 minutes (1800); both parts are padded to two
        // digits.
        QTest::newRow("+5:30") << 19800 << QStringLiteral("(UTC+05:30)");
        QTest::newRow("-3:30") << -12600 << QStringLiteral("(UTC-03:30)");
        QTest::newRow("zero") << 0 << QStringLiteral("(UTC+00:00)");
        // The hour part of -1800 seconds is zero and carries no sign, so the minus has to come
        // from the whole offset. Built from the hours alone, this would read +00:30.
        QTest::newRow("-0:30") << -1800 << QStringLiteral("(UTC-00:30)");
        QTest::newRow("+14") << 50400 << QStringLiteral("(UTC+14:00)");
    }

    void theZoneLineShowsTheOffset()
    {
        QFETCH(int, offset);
        QFETCH(QString, ending);
        // A zone made from an offset needs no time zone data and has no daylight saving, so the
        // expected ending holds on any machine.
        const QTimeZone zone(offset);
        const QStringList lines
            = AssistantAgent::makeSystemPrompt(requestTime, zone).split(u'\n');
        // The line count guards the fixed positions used below: index 3 is the time line and index
        // 4 the zone line.
        QCOMPARE(lines.size(), 20);
        QVERIFY2(lines.at(4).endsWith(ending), qPrintable(lines.at(4)));
        // The moment itself is always written in UTC.
        QCOMPARE(lines.at(3),
            QStringLiteral("• Current date & time (ISO-8601): 2025-07-27T12:34:56Z"));
    }

    void aNewAgentHoldsTheSystemMessageAndTheCalendarTool()
    {
        FakeCalendarViewModel calendar;
        const AssistantAgent agent(&calendar, QStringLiteral("prompt"));
        QCOMPARE(agent.conversation().size(), 1);
        QCOMPARE(agent.conversation().constFirst().role, AssistantAgent::ChatMessage::Role::system);
        QCOMPARE(agent.conversation().constFirst().content, QStringLiteral("prompt"));
        QCOMPARE(agent.openAIMessages(),
            (QList<QVariantMap> {{{"role", "system"}, {"content", "prompt"}}}));
        QVERIFY(!agent.isProcessing());
        QCOMPARE(agent.toolDescriptors().size(), 1);
        QCOMPARE(agent.toolDescriptors().constFirst().function.name,
            QStringLiteral("create_calendar_event"));
        // The cast gives null both for a missing tool and for one of another type, so the check
        // after it must come before the tool is used.
        auto *tool = dynamic_cast<CreateCalendarEventOpenAITool *>(
            agent.toolInstance(QStringLiteral("create_calendar_event")));
        QVERIFY(tool);
        // The tool has to work on the very calendar object given to the agent, so the pointers are
        // compared.
        QCOMPARE(tool->viewModel(), &calendar);
        QCOMPARE(&agent.openAIService(), &OpenAIService::shared());
    }

    void aReplyIsTheNoticeAlone()
    {
        // No calendar is needed here, because the reply is a fixed notice and no tool runs.
        AssistantAgent agent(nullptr, QStringLiteral("prompt"));
        QSignalSpy processing(&agent, &AssistantAgent::isProcessingChanged);
        const auto stream = agent.streamResponse(QStringLiteral("Hello"));
        // The stream comes back before its chunk.
        QVERIFY(agent.isProcessing());
        QVERIFY(!stream->isFinished());
        // Draining the stream is what lets the agent finish; the processing flag is down again
        // once awaitTask() returns.
        QCOMPARE(awaitTask(readAll(stream)), QStringList {AssistantAgent::disabledNotice()});
        QCOMPARE(AssistantAgent::disabledNotice(),
            QStringLiteral("AI Assistant is temporarily disabled. API integration is currently "
                           "being set up."));
        QVERIFY(!agent.isProcessing());
        // One change when the send begins and one when the reply ends.
        QCOMPARE(processing.size(), 2);
        QCOMPARE(agent.conversation().size(), 2);
        QCOMPARE(agent.conversation().at(1).role, AssistantAgent::ChatMessage::Role::user);
        QCOMPARE(agent.conversation().at(1).content, QStringLiteral("Hello"));
        QCOMPARE(agent.openAIMessages().at(1),
            (QVariantMap {{"role", "user"}, {"content", "Hello"}}));
    }

    void repliesAreNotAddedToTheConversation()
    {
        AssistantAgent agent(nullptr, QStringLiteral("prompt"));
        // Each stream is read to its end before the next send, so the three replies do not
        // overlap.
        for (const char *text : {"one", "two", "three"})
            awaitTask(readAll(agent.streamResponse(QString::fromUtf8(text))));
        // One system message and three user messages; stored notices would have made it seven.
        QCOMPARE(agent.conversation().size(), 4);
        QCOMPARE(agent.openAIMessages().size(), 4);
        for (qsizetype i = 1; i < 4; ++i)
            QCOMPARE(agent.conversation().at(i).role, AssistantAgent::ChatMessage::Role::user);
    }

    void theUsersTextStaysOutOfTheLog()
    {
        LogCapture capture(QStringLiteral(TOVRELA_BUNDLE_ID ".General"));
        AssistantAgent agent(nullptr, QStringLiteral("prompt"));
        awaitTask(readAll(agent.streamResponse(QStringLiteral("my bank PIN is 4711"))));
        const QStringList lines = capture.texts();
        // A single line for the whole exchange, holding just the length: "my bank PIN is 4711" has
        // 19 characters.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.constFirst().endsWith(QStringLiteral("User message: 19 characters")),
            qPrintable(lines.constFirst()));
        QVERIFY(!lines.constFirst().contains(QStringLiteral("4711")));
    }

    void messagesHaveTheirJsonForm()
    {
        using Message = AssistantAgent::ChatMessage;
        Message message {QUuid::createUuid(), Message::Role::assistant, QStringLiteral("hi"),
            Date::fromTimeIntervalSinceReferenceDate(1000), {}, {}};
        const QByteArray bare = JSONEncoder().encode(message);
        const boost::json::object object = parseJson(bare).as_object();
        // Id, role, content and timestamp. The two optional lists are left out when they are
        // unset, rather than written as null.
        QCOMPARE(object.size(), std::size_t(4));
        QCOMPARE(QByteArray(bare).left(7), QByteArray(R"({"id":")"));
        QVERIFY2(bare.contains(R"("role":"assistant","content":"hi","timestamp":)"), bare.constData());
        // Dates are written as seconds since the reference date, so 1000 comes back as the plain
        // number 1000 and not as Unix time.
        QCOMPARE(object.at("timestamp").to_number<double>(), 1000.0);
        QCOMPARE(JSONDecoder().decode<Message>(bare), message);

        message.toolCalls = QList<Message::ToolCall> {{"call_1", "create_calendar_event", "{}"}};
        message.toolCallResults = QList<Message::ToolCallResult> {{"call_1", "ok"}};
        QCOMPARE(JSONDecoder().decode<Message>(JSONEncoder().encode(message)), message);

        QByteArray wrongRole = bare;
        // Role names are matched by case, so a capital letter is a decoding error and not a
        // fallback to some default role.
        wrongRole.replace("\"assistant\"", "\"Assistant\"");
        QVERIFY_THROWS_EXCEPTION(DecodingError, JSONDecoder().decode<Message>(wrongRole));
        QByteArray noContent = bare;
        noContent.replace(R"("content":"hi",)", "");
        QVERIFY_THROWS_EXCEPTION(DecodingError, JSONDecoder().decode<Message>(noContent));
        QByteArray nullCalls = bare;
        // The bare form holds a single closing brace, so the replacement adds the member exactly
        // once. A null list decodes like an absent one, although the encoder does not write it.
        nullCalls.replace("}", R"(,"toolCalls":null})");
        QVERIFY(!JSONDecoder().decode<Message>(nullCalls).toolCalls);
    }
};

TOVRELA_TEST_MAIN(tst_AssistantAgent)
#include "tst_AssistantAgent.moc"
