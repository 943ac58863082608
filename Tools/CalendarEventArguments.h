#pragma once

#include "Utilities/Date.h"

#include <QString>
#include <QTimeZone>

#include <optional>

// The arguments of one "create_calendar_event" call, checked against the tool's schema. They
// come from the chat model, that is from outside the program, so nothing is taken on trust:
// the required members must be there and be strings, the start must be a real local date and
// time, the duration a positive H:MM of at most a day, the colour "#RRGGBB", and the texts
// within their limits. A refusal says which member is wrong and why.
struct CalendarEventArguments
{
    static constexpr qsizetype maxArgumentsLength = 16 * 1024;
    static constexpr qsizetype maxTitleLength = 256;
    static constexpr qsizetype maxDescriptionLength = 8000;
    static constexpr int earliestYear = 1900;
    static constexpr int latestYear = 2100;
    static constexpr int maxDurationMinutes = 24 * 60;

    QString title;
    // The start as the wall-clock text it was given in, and as a moment in the zone.
    QString startTimeText;
    Date startTime;
    int durationMinutes = 0;
    std::optional<QString> color;
    std::optional<QString> description;

    Date endTime() const { return startTime.addingTimeInterval(durationMinutes * 60.0); }

    // The checked arguments, or nothing with the reason set. The start is read as wall-clock
    // time in zone.
    static std::optional<CalendarEventArguments> parse(
        const QString &argumentsJSON, const QTimeZone &zone, QString *reason);

    // The arguments as they were understood, for the execution record.
    QString parsedText() const;
};
