/*
 * Turns held events into the values QML delegates read, one role at a time. The base
 * RecordListModel keeps the list; data() fetches the row on each call and converts as it reads, so
 * no converted value is stored here. A role needs an entry in both data() and roleNames() before a
 * delegate can use it by name.
 */
#include "Features/Calendar/Model/CalendarEventListModel.h"

#include "Models/UuidText.h"

CalendarEventListModel::CalendarEventListModel(QObject *parent) : RecordListModel(parent) { }

QVariant CalendarEventListModel::data(const QModelIndex &index, int role) const
{
    // Checked before at(), so an index that is not a row gives an invalid QVariant.
    if (!isRow(index))
        return {};
    const CalendarEvent &event = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return event.title;
    case EventIdRole: return uuidText(event.id);
    // The same instant in the local zone: 12:00 UTC reads as 14:00 where the offset is +2 hours.
    case StartTimeRole: return event.startTime.toDateTime().toLocalTime();
    case EndTimeRole: return event.endTime.toDateTime().toLocalTime();
    case IsAllDayRole: return event.isAllDay;
    case ColorRole: return event.color.value_or(QString());
    case CalendarIdRole: return event.calendarId.value_or(QString());
    case GoogleEventIdRole: return event.googleEventId.value_or(QString());
    case DescriptionRole: return event.description.value_or(QString());
    case LocationRole: return event.location.value_or(QString());
    case RecurrenceRuleRole: return event.recurrenceRule.value_or(QString());
    case IsTaskBlockRole: return event.isTaskBlock();
    case TaskListIdRole: {
        const auto listId = event.taskListId();
        return listId ? uuidText(*listId) : QString();
    }
    case IsLocalOnlyRole: return event.isLocalOnly;
    case EventRole: return CalendarEventGadget::toVariant(event);
    default: return {};
    }
}

QHash<int, QByteArray> CalendarEventListModel::roleNames() const
{
    // Two names differ from the gadget's properties: "eventId" and "eventDescription" here are
    // "id" and "description" on the value under "event".
    return {
        {EventIdRole, "eventId"},
        {TitleRole, "title"},
        {StartTimeRole, "startTime"},
        {EndTimeRole, "endTime"},
        {IsAllDayRole, "isAllDay"},
        {ColorRole, "color"},
        {CalendarIdRole, "calendarId"},
        {GoogleEventIdRole, "googleEventId"},
        {DescriptionRole, "eventDescription"},
        {LocationRole, "location"},
        {RecurrenceRuleRole, "recurrenceRule"},
        {IsTaskBlockRole, "isTaskBlock"},
        {TaskListIdRole, "taskListId"},
        {IsLocalOnlyRole, "isLocalOnly"},
        {EventRole, "event"},
    };
}
