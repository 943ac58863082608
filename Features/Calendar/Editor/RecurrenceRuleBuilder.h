#pragma once

#include "Utilities/Date.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <optional>

enum class RecurrenceType { daily, weekly, monthly, yearly, custom };
enum class RecurrenceEndType { never, onDate, afterOccurrences };
enum class MonthlyRecurrenceType { sameDay, sameWeekday };

// The Repeat tab's controls to RRULE text (the value of the property, without "RRULE:") and
// back. Reading a stored rule fills the controls when building them again gives the same rule
// parts, in whatever order the rule has them (the system store and Google write their own
// order); anything else opens as Custom with the original text, so no rule is ever turned
// into a different one by opening it.
class RecurrenceRuleBuilder
{
public:
    RecurrenceRuleBuilder() = delete;

    struct Controls
    {
        RecurrenceType type = RecurrenceType::daily;
        int interval = 1;
        RecurrenceEndType endType = RecurrenceEndType::never;
        QDate endDate;
        int count = 10;
        // 0 is Sunday ... 6 Saturday.
        QSet<int> weekdays;
        MonthlyRecurrenceType monthlyType = MonthlyRecurrenceType::sameDay;
        QString customRule;

        bool operator==(const Controls &) const = default;
    };

    // A rule, no rule (a blank custom text), or an error for the user; never a rule that
    // libical cannot read. The UNTIL of a timed event is the end of the chosen day as UTC
    // ("yyyyMMddTHHmmssZ"), of an all-day event the date; it must lie after the start.
    struct Result
    {
        std::optional<QString> rule;
        QString error;

        bool ok() const { return error.isEmpty(); }
    };
    static Result build(const Controls &controls, Date start, bool isAllDay, const QTimeZone &zone);

    static Controls read(const QString &rule, Date start, bool isAllDay, const QTimeZone &zone);

    // Empty when libical reads the rule; otherwise the message shown.
    static QString validationError(const QString &rule);

    // "day"/"days" ... for the "Every" field; empty for custom.
    static QString intervalLabel(RecurrenceType type, int count);
    static QString rawValue(RecurrenceType type);
    static std::optional<RecurrenceType> recurrenceTypeFromRawValue(const QString &raw);
};
