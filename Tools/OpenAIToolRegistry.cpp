/*
 * Builds the description of the calendar tool that the chat model is given, from two constant
 * tables: one of the arguments with their types and prose, one of the names that are required. The
 * names and formats here have to agree with what CalendarEventArguments::parse() reads and
 * accepts.
 */
#include "Tools/OpenAIToolRegistry.h"

#include <array>

namespace {

using PropertyType = ToolDescriptor::PropertyDescriptor::PropertyType;

struct PropertyEntry
{
    const char *name;
    PropertyType type;
    const char *description;
};

// The two nullable entries are the ones parse() treats as optional, where null means not given.
// Row order does not reach the schema, since the properties go into a map sorted by name.
const std::array<PropertyEntry, 5> calendarEventProperties {{
    {"title", PropertyType::string,
        "Event title (e.g., 'Team Meeting', 'Doctor Appointment')"},
    {"startTime", PropertyType::string,
        "Start date and time in simple ISO format: YYYY-MM-DDTHH:MM:SS (e.g., "
        "'2025-07-27T14:00:00'). No timezone needed."},
    {"duration", PropertyType::string,
        "Duration in H:MM format (e.g., '1:00' for 1 hour, '0:30' for 30 minutes, '2:15' for 2 "
        "hours 15 minutes)"},
    {"color", PropertyType::stringOrNull, "Optional hex color for the event (e.g., '#3788d8')"},
    {"description", PropertyType::stringOrNull, "Optional description or notes for the event"},
}};

// Each name here must also have a row in the table above.
const std::array<const char *, 3> calendarEventRequired {"title", "startTime", "duration"};

} // namespace

QList<ToolDescriptor> OpenAIToolRegistry::allTools()
{
    return {createCalendarEventTool()};
}

ToolDescriptor OpenAIToolRegistry::createCalendarEventTool()
{
    ToolDescriptor::ParameterSchema parameters;
    parameters.type = QStringLiteral("object");
    for (const PropertyEntry &entry : calendarEventProperties) {
        parameters.properties.insert(QString::fromUtf8(entry.name),
            {entry.type, QString::fromUtf8(entry.description)});
    }
    for (const char *name : calendarEventRequired)
        parameters.required << QString::fromUtf8(name);
    // The function name must equal CreateCalendarEventOpenAITool::name(), or the model would call
    // a tool by a name it does not answer to.
    return {QStringLiteral("function"),
        {QStringLiteral("create_calendar_event"),
            QStringLiteral("Create a calendar event. All times are interpreted in the user's "
                           "local timezone."),
            parameters}};
}
