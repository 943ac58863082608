/*
 * Runs one calendar tool call from raw JSON text to a finished execution record. execute() checks
 * the arguments, makes sure the calendar still exists, builds the event and waits for the calendar
 * to save it. Both refusals and success end in finish(), which fills in the result and the timing.
 * invoke() wraps execute() and passes on only the JSON result.
 */
#include "Tools/CreateCalendarEventOpenAITool.h"

#include "Services/CalendarEventOperations.h"
#include "Models/CalendarEvent.h"
#include "Models/JSONCoding.h"
#include "Tools/CalendarEventArguments.h"
#include "Utilities/Clock.h"

namespace {

boost::json::string jsonText(const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    return boost::json::string(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void finish(ToolExecution &execution, ToolStatus status, const QString &summary,
    const boost::json::object &output)
{
    // The end time must be set before the duration is worked out from it. The interval is in
    // seconds, so 1.25 becomes 1250 milliseconds.
    execution.status = status;
    execution.summary = summary;
    execution.outputJSON = QString::fromUtf8(serializeJson(output, OutputFormatting::compact));
    execution.finishedAt = Clock::now();
    execution.executionTimeMs = execution.finishedAt->timeIntervalSince(execution.startedAt) * 1000;
}

// Puts the same reason in the error details, the summary and the JSON the model reads. It does not
// end the coroutine; the caller must co_return the record itself.
void refuse(ToolExecution &execution, const QString &reason)
{
    execution.errorDetails = reason;
    boost::json::object output;
    output["success"] = false;
    output["error"] = jsonText(reason);
    finish(execution, ToolStatus::failure, QStringLiteral("Could not create the event: ") + reason,
        output);
}

} // namespace

CreateCalendarEventOpenAITool::CreateCalendarEventOpenAITool(
    CalendarEventOperations *viewModel, QTimeZone zone, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_zone(std::move(zone))
{ }

QCoro::Task<ToolExecution> CreateCalendarEventOpenAITool::execute(QString argumentsJSON)
{
    ToolExecution execution(name());
    execution.inputJSON = argumentsJSON;

    QString reason;
    // Parsing comes before the calendar check, so bad arguments are reported as such even when the
    // calendar is gone.
    const std::optional<CalendarEventArguments> arguments
        = CalendarEventArguments::parse(argumentsJSON, m_zone, &reason);
    if (!arguments) {
        refuse(execution, reason);
        co_return execution;
    }
    execution.parsedInput = arguments->parsedText();

    QPointer<CalendarEventOperations> viewModel = m_viewModel;
    if (!viewModel) {
        refuse(execution, QStringLiteral("the calendar is not available"));
        co_return execution;
    }

    CalendarEvent event;
    event.title = arguments->title;
    event.description = arguments->description;
    event.startTime = arguments->startTime;
    event.endTime = arguments->endTime();
    event.timeZone = QString::fromUtf8(m_zone.id());
    event.color = arguments->color;
    event.created = Clock::now();
    // Copied rather than read from the clock again, so a new event has equal creation and update
    // times.
    event.updated = event.created;

    // The tool may be gone when the calendar answers; the record is still the caller's.
    QCoro::Task<bool> creation = viewModel->createEvent(event);
    // After this point only locals of the coroutine may be used, not members such as m_zone.
    const bool created = co_await std::move(creation);
    if (!created) {
        refuse(execution, QStringLiteral("the calendar could not save the event"));
        co_return execution;
    }

    boost::json::object output;
    output["success"] = true;
    output["eventId"] = jsonText(event.id.toString(QUuid::WithoutBraces).toUpper());
    output["title"] = jsonText(event.title);
    // The model gets back the wall-clock text it sent, not the UTC form kept in parsedInput.
    output["startTime"] = jsonText(arguments->startTimeText);
    output["durationMinutes"] = arguments->durationMinutes;
    finish(execution, ToolStatus::success,
        QStringLiteral("Created \"%1\" at %2").arg(event.title, arguments->startTimeText), output);
    co_return execution;
}

QCoro::Task<QString> CreateCalendarEventOpenAITool::invoke(QString argumentsJSON)
{
    QCoro::Task<ToolExecution> run = execute(std::move(argumentsJSON));
    const ToolExecution execution = co_await std::move(run);
    // Each path through execute() sets outputJSON by way of finish(), so the empty string is only
    // a fallback.
    co_return execution.outputJSON.value_or(QString());
}
