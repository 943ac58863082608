#pragma once

#include "Platform/SystemAlarm.h"
#include "Platform/SystemParticipant.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One event of the system calendar store: a whole series, or one occurrence of it when it
// comes from a range query. Its identity is the iCalendar UID; an occurrence is told apart
// from its siblings by `occurrenceDate`, the start it has in the series (its RECURRENCE-ID).
struct SystemEvent
{
    QString identifier; // UID; empty for an event not yet saved
    QString calendarIdentifier;
    QString title; // SUMMARY; empty when absent
    QString notes; // DESCRIPTION
    QString location;
    // Timed events carry their time zone (Qt::TimeZone for a TZID, UTC for "Z" times, local
    // time for floating ones). All-day events start at midnight local time and end at the
    // midnight after their last day.
    QDateTime startDate;
    QDateTime endDate;
    bool isAllDay = false;
    QString recurrenceRule; // "RRULE:FREQ=WEEKLY;..." as stored; empty without a rule
    QDateTime occurrenceDate; // the start within its series; invalid when not an occurrence
    bool isDetached = false; // this occurrence was changed apart from its series
    QString status; // STATUS, e.g. "CONFIRMED"; empty when absent
    QDateTime creationDate;
    QDateTime lastModifiedDate;
    std::optional<SystemParticipant> organizer;
    QList<SystemParticipant> attendees;
    // This program's own marks, kept in X- properties of the VEVENT that other programs
    // carry along untouched: the event reserves time for a task list (X-TOVRELA-TASK-BLOCK),
    // and which one (X-TOVRELA-TASK-LIST-ID, an upper-case UUID; empty when none).
    bool isTaskBlock = false;
    QString taskListIdentifier;
    // The VALARMs of the event, in file order.
    QList<SystemAlarm> alarms;
    // Which stored copy of its file this event was read from (empty when it was not read
    // from the store). A save refuses a copy whose file changed since, so a stale copy never
    // writes its members over another program's; it is no part of the event's content.
    QByteArray storedVersion;

    bool hasRecurrenceRules() const { return !recurrenceRule.isEmpty(); }
    // The IANA (or stored) time zone name of a timed event; empty for floating and all-day.
    QString timeZoneIdentifier() const;
    // UID plus the occurrence start, unique among all occurrences of all events.
    QString occurrenceIdentifier() const;

    bool operator==(const SystemEvent &other) const;

    // Equal instants in the same kind of time: QDateTime's == compares instants only, and a
    // change of zone must count as a change.
    static bool sameDateTime(const QDateTime &a, const QDateTime &b);
};

size_t qHash(const SystemEvent &event, size_t seed = 0) noexcept;
