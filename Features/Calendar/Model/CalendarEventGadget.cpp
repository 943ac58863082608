#include "Features/Calendar/Model/CalendarEventGadget.h"

#include "Features/TaskLists/RecordFieldValue.h"
#include "Models/CalendarEventField.h"
#include "Models/UuidText.h"

#include <algorithm>
#include <limits>

namespace {

using namespace RecordFieldValue;

// An optional text where "" means none, as the views show it.
bool assignShownText(std::optional<QString> &field, const QVariant &value)
{
    if (!assignOptionalText(field, value))
        return false;
    if (field && field->isEmpty())
        field.reset();
    return true;
}

bool assignDate(Date &field, const QVariant &value)
{
    const std::optional<Date> date = dateValue(value);
    if (!date)
        return false;
    field = *date;
    return true;
}

bool assignMetadata(std::optional<QHash<QString, QString>> &field, const QVariant &value)
{
    if (isNull(value)) {
        field.reset();
        return true;
    }
    if (value.metaType().id() != QMetaType::QVariantMap)
        return false;
    const QVariantMap entries = value.toMap();
    QHash<QString, QString> metadata;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!isText(it.value()))
            return false;
        metadata.insert(it.key(), it.value().toString());
    }
    field = metadata.isEmpty() ? std::nullopt : std::optional(metadata);
    return true;
}

bool assignReminders(std::optional<QList<EventReminder>> &field, const QVariant &value)
{
    if (isNull(value)) {
        field.reset();
        return true;
    }
    if (value.metaType().id() != QMetaType::QVariantList)
        return false;
    QList<EventReminder> reminders;
    for (const QVariant &each : value.toList()) {
        const QVariantMap entry = each.toMap();
        EventReminder reminder;
        qint64 minutes = 0;
        if (!assignRawValue(reminder.method, entry.value(QStringLiteral("method")))
            || !assignInteger(minutes, entry.value(QStringLiteral("minutes")))
            || minutes < std::numeric_limits<int>::min() || minutes > std::numeric_limits<int>::max())
            return false;
        reminder.minutes = int(minutes);
        reminders.append(reminder);
    }
    field = reminders;
    return true;
}

// The key withChanges names a field by; none for the fields views do not edit this way.
QStringView editKey(CalendarEventField field)
{
    switch (field) {
    case CalendarEventField::calendar: return u"calendarId";
    case CalendarEventField::title: return u"title";
    case CalendarEventField::description: return u"description";
    case CalendarEventField::location: return u"location";
    case CalendarEventField::start: return u"startTime";
    case CalendarEventField::end: return u"endTime";
    case CalendarEventField::allDay: return u"isAllDay";
    case CalendarEventField::timeZone: return u"timeZone";
    case CalendarEventField::recurrence: return u"recurrenceRule";
    case CalendarEventField::color: return u"color";
    case CalendarEventField::marks: return u"metadata";
    case CalendarEventField::reminders: return u"reminders";
    case CalendarEventField::attendees:
    case CalendarEventField::status:
    case CalendarEventField::visibility: break;
    }
    return {};
}

// Sets the field from a withChanges value; false when the value has the wrong kind.
bool assignField(CalendarEvent &event, CalendarEventField field, const QVariant &value)
{
    switch (field) {
    case CalendarEventField::calendar: return assignShownText(event.calendarId, value);
    case CalendarEventField::title: return assignText(event.title, value);
    case CalendarEventField::description: return assignShownText(event.description, value);
    case CalendarEventField::location: return assignShownText(event.location, value);
    case CalendarEventField::start: return assignDate(event.startTime, value);
    case CalendarEventField::end: return assignDate(event.endTime, value);
    case CalendarEventField::allDay: return assignBool(event.isAllDay, value);
    case CalendarEventField::timeZone: return assignShownText(event.timeZone, value);
    case CalendarEventField::recurrence: return assignShownText(event.recurrenceRule, value);
    case CalendarEventField::color: return assignShownText(event.color, value);
    case CalendarEventField::marks: return assignMetadata(event.metadata, value);
    case CalendarEventField::reminders: return assignReminders(event.reminders, value);
    case CalendarEventField::attendees:
    case CalendarEventField::status:
    case CalendarEventField::visibility: break;
    }
    return false;
}

} // namespace

QVariant CalendarEventGadget::toVariant(const CalendarEvent &event)
{
    return QVariant::fromValue(CalendarEventGadget(event));
}

QVariant CalendarEventGadget::toVariant(const std::optional<CalendarEvent> &event)
{
    return event ? toVariant(*event) : QVariant::fromValue(CalendarEventGadget());
}

std::optional<CalendarEvent> CalendarEventGadget::fromVariant(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<CalendarEventGadget>())
        return std::nullopt;
    const CalendarEventGadget gadget = value.value<CalendarEventGadget>();
    if (!gadget.isValid())
        return std::nullopt;
    return gadget.event();
}

std::optional<CalendarEvent> CalendarEventGadget::edited(
    CalendarEvent event, const QVariantMap &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const auto field = std::find_if(calendarEventFields.cbegin(), calendarEventFields.cend(),
            [&key = it.key()](CalendarEventField each) { return editKey(each) == key; });
        if (field == calendarEventFields.cend() || !assignField(event, *field, it.value()))
            return std::nullopt;
    }
    return event;
}

QVariant CalendarEventGadget::withChanges(const QVariantMap &changes) const
{
    if (!m_valid)
        return QVariant::fromValue(CalendarEventGadget());
    return toVariant(edited(m_event, changes));
}

QString CalendarEventGadget::id() const
{
    return m_valid ? uuidText(m_event.id) : QString();
}

QDateTime CalendarEventGadget::startTime() const
{
    return m_valid ? m_event.startTime.toDateTime().toLocalTime() : QDateTime();
}

QDateTime CalendarEventGadget::endTime() const
{
    return m_valid ? m_event.endTime.toDateTime().toLocalTime() : QDateTime();
}

QString CalendarEventGadget::status() const
{
    return rawValue(m_event.status);
}

QString CalendarEventGadget::taskListId() const
{
    const std::optional<QUuid> listId = m_event.taskListId();
    return listId ? uuidText(*listId) : QString();
}

QVariantMap CalendarEventGadget::metadata() const
{
    QVariantMap shown;
    if (m_event.metadata) {
        for (auto it = m_event.metadata->cbegin(); it != m_event.metadata->cend(); ++it)
            shown.insert(it.key(), it.value());
    }
    return shown;
}

QVariantList CalendarEventGadget::reminders() const
{
    QVariantList shown;
    for (const EventReminder &reminder : m_event.reminders.value_or(QList<EventReminder>())) {
        shown.append(QVariantMap {{QStringLiteral("method"), rawValue(reminder.method)},
            {QStringLiteral("minutes"), reminder.minutes}});
    }
    return shown;
}
