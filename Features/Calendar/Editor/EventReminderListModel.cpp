/*
 * Holds the reminder rows and tells views about each change as narrowly as it can. The four row
 * operations follow one path: check the row or the limit, change the list, notify the view, then
 * emit edited. Loading through setReminders skips edited, so filling the editor does not count as
 * a change by the user.
 */
#include "Features/Calendar/Editor/EventReminderListModel.h"

EventReminderListModel::EventReminderListModel(QObject *parent) : QAbstractListModel(parent) { }

void EventReminderListModel::setReminders(const QList<EventReminder> &reminders)
{
    beginResetModel();
    m_reminders = reminders;
    endResetModel();
    Q_EMIT countChanged();
}

void EventReminderListModel::add()
{
    // The new row goes last, so its index is the old size: with two reminders it is row 2.
    const int row = int(m_reminders.size());
    if (row >= googleReminderLimit)
        return;
    beginInsertRows(QModelIndex(), row, row);
    m_reminders.append(EventReminder {ReminderMethod::popup, 10});
    endInsertRows();
    Q_EMIT countChanged();
    Q_EMIT edited();
}

void EventReminderListModel::remove(int row)
{
    if (row < 0 || row >= m_reminders.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_reminders.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
    Q_EMIT edited();
}

void EventReminderListModel::setMethod(int row, const QString &method)
{
    // An unknown name, a bad row or the method already set ends here without a signal, so a
    // control that writes back the value it was given does not mark the event as edited.
    const std::optional<ReminderMethod> chosen = fromRawValue<ReminderMethod>(method);
    if (row < 0 || row >= m_reminders.size() || !chosen || m_reminders[row].method == *chosen)
        return;
    m_reminders[row].method = *chosen;
    Q_EMIT dataChanged(index(row), index(row), {MethodRole});
    Q_EMIT edited();
}

void EventReminderListModel::setMinutes(int row, int minutes)
{
    if (row < 0 || row >= m_reminders.size() || m_reminders[row].minutes == minutes)
        return;
    m_reminders[row].minutes = minutes;
    Q_EMIT dataChanged(index(row), index(row), {MinutesRole});
    Q_EMIT edited();
}

int EventReminderListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_reminders.size());
}

QVariant EventReminderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_reminders.size())
        return {};
    const EventReminder &reminder = m_reminders[index.row()];
    switch (role) {
    case MethodRole: return rawValue(reminder.method);
    case MinutesRole: return reminder.minutes;
    default: return {};
    }
}

QHash<int, QByteArray> EventReminderListModel::roleNames() const
{
    return {{MethodRole, "method"}, {MinutesRole, "minutes"}};
}
