/*
 * Presents a list of events to views, one row per event, with each role computed from the stored
 * event when it is asked for. setEvents is the only way the rows change: it compares old and new
 * by position when the lengths agree and resets the model otherwise. get gives QML a whole row
 * without going through roles.
 */
#include "Features/Calendar/CalendarEventListModel.h"

#include "Features/Calendar/CalendarViewModel.h"

CalendarEventListModel::CalendarEventListModel(QObject *parent) : QAbstractListModel(parent)
{ }

void CalendarEventListModel::setEvents(const QList<CalendarEvent> &events)
{
    const int oldCount = count();
    if (events.size() == m_events.size()) {
        // Same length: announce only the rows that changed, so delegates stay in place.
        int first = -1;
        int last = -1;
        // Finds the first and last differing positions. If rows 1 and 3 of five differ, the signal
        // covers 1 to 3, row 2 included. Ids play no part, so two events that swap places count as
        // two changed rows.
        for (qsizetype row = 0; row < events.size(); ++row) {
            if (events.at(row) == m_events.at(row))
                continue;
            if (first < 0)
                first = int(row);
            last = int(row);
        }
        // Replaced before the signal, because views read the new values while handling it. Equal
        // lists send no signal.
        m_events = events;
        if (first >= 0)
            Q_EMIT dataChanged(index(first), index(last));
        return;
    }
    beginResetModel();
    m_events = events;
    endResetModel();
    if (oldCount != count())
        Q_EMIT countChanged();
}

int CalendarEventListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_events.size());
}

QVariant CalendarEventListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_events.size())
        return {};
    const CalendarEvent &event = m_events.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return event.title;
    // Ids go out as upper-case text without braces, here and for the task list, so QML code that
    // compares them must use the same form.
    case EventIdRole: return event.id.toString(QUuid::WithoutBraces).toUpper();
    case StartTimeRole: return event.startTime.toDateTime().toLocalTime();
    case EndTimeRole: return event.endTime.toDateTime().toLocalTime();
    case IsAllDayRole: return event.isAllDay;
    // Optional fields become empty strings, so QML gets a string and not undefined; it can't tell
    // a missing value from an empty one.
    case ColorRole: return event.color.value_or(QString());
    case CalendarIdRole: return event.calendarId.value_or(QString());
    case GoogleEventIdRole: return event.googleEventId.value_or(QString());
    case DescriptionRole: return event.description.value_or(QString());
    case LocationRole: return event.location.value_or(QString());
    case RecurrenceRuleRole: return event.recurrenceRule.value_or(QString());
    case IsTaskBlockRole: return event.isTaskBlock();
    case TaskListIdRole: {
        const auto listId = event.taskListId();
        return listId ? listId->toString(QUuid::WithoutBraces).toUpper() : QString();
    }
    case IsLocalOnlyRole: return event.isLocalOnly;
    case EventRole: return CalendarViewModel::eventToMap(event);
    default: return {};
    }
}

// These names are what delegates bind to, so renaming one breaks the QML that uses it. The
// description goes by eventDescription, and the base class's names, such as display, are not
// offered.
QHash<int, QByteArray> CalendarEventListModel::roleNames() const
{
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

// A row out of range gives an empty map.
QVariantMap CalendarEventListModel::get(int row) const
{
    if (row < 0 || row >= m_events.size())
        return {};
    return CalendarViewModel::eventToMap(m_events.at(row));
}
