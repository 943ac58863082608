#pragma once

#include "Models/CalendarEvent.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// An event as a QML value: the held record itself (shared, not encoded), so a view that hands
// it back (an editor's save, a new event from a drag) loses nothing it did not edit: attendees,
// the organizer, etags and the other members no view shows travel with it. Views read its
// fields; optional texts read as "" when the event has none. Times are in the local zone.
class CalendarEventGadget
{
    Q_GADGET
    QML_VALUE_TYPE(calendarEventGadget)
    Q_PROPERTY(bool isValid READ isValid CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString googleEventId READ googleEventId CONSTANT)
    Q_PROPERTY(QString calendarId READ calendarId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(QDateTime startTime READ startTime CONSTANT)
    Q_PROPERTY(QDateTime endTime READ endTime CONSTANT)
    Q_PROPERTY(bool isAllDay READ isAllDay CONSTANT)
    Q_PROPERTY(QString timeZone READ timeZone CONSTANT)
    Q_PROPERTY(QString recurrenceRule READ recurrenceRule CONSTANT)
    Q_PROPERTY(QString color READ color CONSTANT)
    // Raw value: "confirmed", "tentative", "cancelled".
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(bool isTaskBlock READ isTaskBlock CONSTANT)
    // The tagged list's id text, "" when none.
    Q_PROPERTY(QString taskListId READ taskListId CONSTANT)
    Q_PROPERTY(bool isLocalOnly READ isLocalOnly CONSTANT)
    Q_PROPERTY(bool needsMigration READ needsMigration CONSTANT)
    Q_PROPERTY(QVariantMap metadata READ metadata CONSTANT)
    // {method: "popup" | "email", minutes}, in the event's order; empty when it has none.
    Q_PROPERTY(QVariantList reminders READ reminders CONSTANT)

public:
    CalendarEventGadget() = default;
    explicit CalendarEventGadget(CalendarEvent event) : m_event(std::move(event)), m_valid(true) { }

    // The way C++ hands an event to QML, and gets it back.
    static QVariant toVariant(const CalendarEvent &event);
    static QVariant toVariant(const std::optional<CalendarEvent> &event);
    static std::optional<CalendarEvent> fromVariant(const QVariant &value);

    // The event with the given fields replaced, each read as its own type: "title",
    // "description", "location", "calendarId", "timeZone", "recurrenceRule", "color" (texts; ""
    // or null removes the field), "startTime" and "endTime" (a date-time, or seconds since
    // 2001), "isAllDay", "metadata" (texts by key; empty removes it), "reminders" (a list of
    // {method, minutes}). Every other field stays as it is. None when a key is not one of
    // these or a value has the wrong kind.
    static std::optional<CalendarEvent> edited(CalendarEvent event, const QVariantMap &changes);
    // For QML: the same, as a new value; an invalid one when a change is refused.
    Q_INVOKABLE QVariant withChanges(const QVariantMap &changes) const;

    const CalendarEvent &event() const { return m_event; }

    bool isValid() const { return m_valid; }
    QString id() const;
    QString googleEventId() const { return m_event.googleEventId.value_or(QString()); }
    QString calendarId() const { return m_event.calendarId.value_or(QString()); }
    QString title() const { return m_event.title; }
    QString description() const { return m_event.description.value_or(QString()); }
    QString location() const { return m_event.location.value_or(QString()); }
    QDateTime startTime() const;
    QDateTime endTime() const;
    bool isAllDay() const { return m_event.isAllDay; }
    QString timeZone() const { return m_event.timeZone.value_or(QString()); }
    QString recurrenceRule() const { return m_event.recurrenceRule.value_or(QString()); }
    QString color() const { return m_event.color.value_or(QString()); }
    QString status() const;
    bool isTaskBlock() const { return m_event.isTaskBlock(); }
    QString taskListId() const;
    bool isLocalOnly() const { return m_event.isLocalOnly; }
    bool needsMigration() const { return m_event.needsMigration; }
    QVariantMap metadata() const;
    QVariantList reminders() const;

    bool operator==(const CalendarEventGadget &) const = default;

private:
    CalendarEvent m_event;
    bool m_valid = false;
};

Q_DECLARE_METATYPE(CalendarEventGadget)
