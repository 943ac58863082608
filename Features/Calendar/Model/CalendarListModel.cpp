/*
 * Keeps the calendars and the set of visible ids as separate state and joins them when a row is
 * read. The two setters may run in either order, because an id with no matching calendar simply
 * stays in the set. New calendars reset the model, while new visible ids leave the rows in place
 * and announce one role.
 */
#include "Features/Calendar/Model/CalendarListModel.h"

#include "Services/LocalCalendarServiceOffline.h"

CalendarListModel::CalendarListModel(QObject *parent) : QAbstractListModel(parent)
{ }

void CalendarListModel::setCalendars(const QList<Calendar> &calendars)
{
    // Read before the swap, because count() looks at m_calendars. Replacing 3 calendars with 3
    // others resets the rows without countChanged.
    const int oldCount = count();
    beginResetModel();
    m_calendars = calendars;
    endResetModel();
    if (oldCount != count())
        Q_EMIT countChanged();
}

void CalendarListModel::setVisibleIDs(const QSet<QString> &ids)
{
    if (ids == m_visibleIDs)
        return;
    m_visibleIDs = ids;
    // With no calendars the last row would be -1, so nothing is announced; the ids are stored all
    // the same.
    if (!m_calendars.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_calendars.size()) - 1), {IsVisibleRole});
}

int CalendarListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(m_calendars.size());
}

QVariant CalendarListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_calendars.size())
        return {};
    const Calendar &calendar = m_calendars.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return calendar.name;
    case CalendarIdRole: return calendar.id;
    case ColorRole: return calendar.backgroundColor;
    // Decided by the id being present, whatever its text.
    case IsGoogleRole: return calendar.googleCalendarId.has_value();
    case IsOfflineRole: return calendar.id == LocalCalendarServiceOffline::calendarIdentifier();
    case IsPrimaryRole: return calendar.isPrimary;
    case CanWriteRole:
        return calendar.accessRole == CalendarAccessRole::owner
            || calendar.accessRole == CalendarAccessRole::writer;
    case IsVisibleRole: return m_visibleIDs.contains(calendar.id);
    default: return {};
    }
}

QHash<int, QByteArray> CalendarListModel::roleNames() const
{
    return {
        {CalendarIdRole, "calendarId"},
        {NameRole, "name"},
        {ColorRole, "color"},
        {IsGoogleRole, "isGoogle"},
        {IsOfflineRole, "isOffline"},
        {IsPrimaryRole, "isPrimary"},
        {CanWriteRole, "canWrite"},
        {IsVisibleRole, "isVisible"},
    };
}

QVariantMap CalendarListModel::get(int row) const
{
    QVariantMap map;
    // A row out of range gives an empty map, so its keys read as undefined in QML.
    if (row < 0 || row >= m_calendars.size())
        return map;
    const QHash<int, QByteArray> names = roleNames();
    // Values come through data(), so the map matches what a delegate sees, keyed by role name.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return map;
}
