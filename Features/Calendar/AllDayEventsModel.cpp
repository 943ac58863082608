/*
 * Turns the all-day events of a list of days into pills, each with a day index and a row, for a
 * strip view. A new view model, day list, packing mode or event list, and each revision the view
 * model signals, all end in reload, which computes the whole layout afresh. reload gathers each
 * day's events through eventsStartingOn, places them packed or stacked by day, and hands the
 * result to applyPills, which turns the difference from the current pills into model signals. The
 * row count is kept beside the pills and has its own signal.
 */
#include "Features/Calendar/AllDayEventsModel.h"

#include "Features/Calendar/AllDayLayout.h"
#include "Features/Calendar/CalendarViewModel.h"
#include "Features/Calendar/TimelineGeometry.h"
#include "Utilities/ColorTheme.h"

AllDayEventsModel::AllDayEventsModel(QObject *parent) : QAbstractListModel(parent) { }

// The old connection is cut first, so a replaced view model can no longer trigger reloads. A null
// view model is accepted: the pills then come from the list given to setEvents. viewModelChanged
// goes out before the reload, so its handlers still see the old pills.
void AllDayEventsModel::setViewModel(CalendarViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    disconnect(m_connection);
    m_viewModel = viewModel;
    if (viewModel)
        m_connection = connect(viewModel, &CalendarViewModel::eventsRevisionChanged, this,
            &AllDayEventsModel::reload);
    Q_EMIT viewModelChanged();
    reload();
}

void AllDayEventsModel::setDays(const QVariantList &days)
{
    if (m_days == days)
        return;
    m_days = days;
    Q_EMIT daysChanged();
    reload();
}

void AllDayEventsModel::setPacked(bool packed)
{
    if (m_packed == packed)
        return;
    m_packed = packed;
    Q_EMIT packedChanged();
    reload();
}

// This list is shown only while no view model is set; it is kept either way and comes back into
// use when the view model goes.
void AllDayEventsModel::setEvents(const QList<CalendarEvent> &events)
{
    m_ownEvents = events;
    reload();
}

QList<CalendarEvent> AllDayEventsModel::eventsStartingOn(Date day) const
{
    const UserCalendar calendar = UserCalendar::current();
    return AllDayLayout::eventsStartingOn(
        day, m_viewModel ? m_viewModel->eventsFor(day) : m_ownEvents, calendar);
}

void AllDayEventsModel::reload()
{
    const UserCalendar calendar = UserCalendar::current();
    QList<Date> days;
    // Values that are not valid dates are dropped here, so a pill's day index counts the valid
    // days only.
    for (const QVariant &value : std::as_const(m_days)) {
        const QDateTime day = value.toDateTime();
        if (day.isValid())
            days.append(Date::fromDateTime(day));
    }
    QList<Pill> pills;
    int rowCount = 0;
    if (m_packed) {
        QList<QList<CalendarEvent>> perDay;
        for (Date day : days)
            perDay.append(eventsStartingOn(day));
        // The layout decides which events share a row; the loops below only find the day column
        // each event starts in.
        const auto rows = AllDayLayout::weekRows(days, perDay, calendar);
        for (qsizetype row = 0; row < rows.size(); ++row) {
            for (const CalendarEvent &event : rows[row]) {
                for (qsizetype d = 0; d < days.size(); ++d) {
                    if (TimelineGeometry::isSameDay(days[d], event.startTime, calendar)) {
                        pills.append(Pill{event, int(d), int(row)});
                        // An event gets one pill, at the first listed day it starts on; one that
                        // starts on none of them gets no pill.
                        break;
                    }
                }
            }
        }
        rowCount = int(rows.size());
    } else {
        // Each day stacks its events from row 0 and the tallest day sets the count, but never
        // below one: days with 2, 0 and 3 events give 3 rows, days with none give 1.
        rowCount = 1;
        for (qsizetype d = 0; d < days.size(); ++d) {
            const QList<CalendarEvent> events = eventsStartingOn(days[d]);
            for (qsizetype row = 0; row < events.size(); ++row)
                pills.append(Pill{events[row], int(d), int(row)});
            rowCount = std::max(rowCount, int(events.size()));
        }
    }
    applyPills(std::move(pills));
    // Compared after the pills are in place, so a handler of rowsChanged already reads the new
    // pills.
    if (rowCount != m_rowCount) {
        m_rowCount = rowCount;
        Q_EMIT rowsChanged();
    }
}

// The pills brought to `next` one row at a time (removed, moved, inserted, changed), never by
// a reset, so the strip keeps the pills of events that stay. Pills are matched by event id in
// order; a pill that only changed its place reports just its day and row.
void AllDayEventsModel::applyPills(QList<Pill> next)
{
    // Counts per id, not a set, because an id can occur more than once: with two wanted and three
    // present, the third is removed.
    QHash<QUuid, qsizetype> wanted;
    for (const Pill &pill : std::as_const(next))
        ++wanted[pill.event.id];
    QHash<QUuid, qsizetype> kept;
    for (qsizetype row = 0; row < m_pills.size();) {
        const QUuid id = m_pills.at(row).event.id;
        if (++kept[id] <= wanted.value(id)) {
            ++row;
            continue;
        }
        // The row is not advanced after a removal, since the next pill has moved into this
        // position.
        beginRemoveRows(QModelIndex(), int(row), int(row));
        m_pills.removeAt(row);
        endRemoveRows();
    }
    // Rows before this one already match the target. With A, B, C shown and C, A wanted, B went
    // above; now C moves from 1 to 0 and A is found in place. No id has surplus pills left, so
    // nothing remains to trim after the loop.
    for (qsizetype row = 0; row < next.size(); ++row) {
        Pill &target = next[row];
        if (row >= m_pills.size() || m_pills.at(row).event.id != target.event.id) {
            qsizetype from = -1;
            for (qsizetype other = row + 1; other < m_pills.size(); ++other) {
                if (m_pills.at(other).event.id == target.event.id) {
                    from = other;
                    break;
                }
            }
            if (from < 0) {
                beginInsertRows(QModelIndex(), int(row), int(row));
                m_pills.insert(row, std::move(target));
                endInsertRows();
                // The target has been moved from, so it must not reach the comparison below.
                continue;
            }
            // The source lies always below the destination, so the destination number is the final
            // row and the move is one the model interface accepts.
            beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(row));
            m_pills.move(from, row);
            endMoveRows();
        }
        Pill &current = m_pills[row];
        const bool contentChanged = !(current.event == target.event);
        const bool placeChanged = current.dayIndex != target.dayIndex || current.row != target.row;
        if (!contentChanged && !placeChanged)
            continue;
        current = std::move(target);
        const QModelIndex changed = index(int(row));
        // Without a role list every role counts as changed, which covers a new place too.
        if (contentChanged)
            Q_EMIT dataChanged(changed, changed);
        else
            Q_EMIT dataChanged(changed, changed, {DayIndexRole, RowRole});
    }
}

int AllDayEventsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_pills.size());
}

QVariant AllDayEventsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_pills.size())
        return {};
    const Pill &pill = m_pills.at(index.row());
    switch (role) {
    case EventIdRole: return uuidText(pill.event.id);
    case TitleRole: return pill.event.title;
    case ColorRole:
        return pill.event.color.value_or(
            m_packed ? QStringLiteral("#3788d8") : ColorTheme::defaultCategoryColorHex());
    case DayIndexRole: return pill.dayIndex;
    case RowRole: return pill.row;
    case EventRole: return CalendarViewModel::eventToMap(pill.event);
    default: return {};
    }
}

QHash<int, QByteArray> AllDayEventsModel::roleNames() const
{
    return {{EventIdRole, "eventId"}, {TitleRole, "title"}, {ColorRole, "color"},
        {DayIndexRole, "dayIndex"}, {RowRole, "row"}, {EventRole, "event"}};
}

AllDayEventsModel::~AllDayEventsModel() = default;
