/*
 * Builds the pills of the all-day area from a list of days, reading events from the view model or,
 * without one, from events set directly. Each setter stores its value, signals it and ends in a
 * reload, which recomputes all pills and hands them to applyRows. Changing the view model or the
 * days first declares the days to the range demand, whose answer decides whether new days are read
 * at once. Later changes of the shown events arrive through the view model's signal and run the
 * same reload.
 */
#include "Features/Calendar/Timeline/AllDayEventsModel.h"

#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Features/Calendar/Rooms/CalendarRangeDemand.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Timeline/AllDayLayout.h"
#include "Features/Calendar/Timeline/TimelineGeometry.h"
#include "Utilities/ColorTheme.h"

AllDayEventsModel::AllDayEventsModel(QObject *parent) : EventRowsModel(parent) { }

void AllDayEventsModel::setViewModel(CalendarViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    disconnect(m_connection);
    // The old view model must drop this model's days before the pointer is replaced, or it would
    // keep a demand nobody withdraws.
    if (m_viewModel)
        m_viewModel->rangeDemand()->withdraw(this);
    m_viewModel = viewModel;
    if (viewModel)
        m_connection = connect(viewModel, &CalendarViewModel::shownEventsChanged, this,
            &AllDayEventsModel::reload);
    Q_EMIT viewModelChanged();
    // The answer is ignored here: the present rows came from another source, so they are replaced
    // in any case.
    declareDays();
    reload();
}

void AllDayEventsModel::setDays(const QVariantList &days)
{
    if (m_days == days)
        return;
    m_days = days;
    Q_EMIT daysChanged();
    // When the days are not to be read yet, the old pills stay until a later reload, such as the
    // one shownEventsChanged triggers.
    if (declareDays())
        reload();
}

bool AllDayEventsModel::declareDays()
{
    // Without a view model there is no range to load, so the model's own events can be read at
    // once.
    if (!m_viewModel)
        return true;
    QDateTime first;
    QDateTime last;
    // The days may come in any order, so the earliest and latest are searched for; invalid ones
    // are skipped. Wednesday, Monday, Friday declares Monday to Friday.
    for (const QVariant &value : std::as_const(m_days)) {
        const QDateTime day = value.toDateTime();
        if (!day.isValid())
            continue;
        if (!first.isValid() || day < first)
            first = day;
        if (!last.isValid() || day > last)
            last = day;
    }
    return m_viewModel->rangeDemand()->declareDays(this, first, last);
}

void AllDayEventsModel::setPacked(bool packed)
{
    if (m_packed == packed)
        return;
    m_packed = packed;
    Q_EMIT packedChanged();
    reload();
}

// The events are kept even while a view model is set, but they show only when there is none.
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
    // Column numbers index this list, so they count valid days only.
    QList<Date> days;
    for (const QVariant &value : std::as_const(m_days)) {
        const QDateTime day = value.toDateTime();
        if (day.isValid())
            days.append(Date::fromDateTime(day));
    }
    QList<AllDayPill> pills;
    int rowCount = 0;
    if (m_packed) {
        QList<QList<CalendarEvent>> perDay;
        for (Date day : days)
            perDay.append(eventsStartingOn(day));
        const auto rows = AllDayLayout::weekRows(days, perDay, calendar);
        for (qsizetype row = 0; row < rows.size(); ++row) {
            for (const CalendarEvent &event : rows[row]) {
                // The packed rows carry no columns, so each event's column is found again from its
                // start. The break gives an event one pill at most, and an event that starts on no
                // shown day gets none.
                for (qsizetype d = 0; d < days.size(); ++d) {
                    if (TimelineGeometry::isSameDay(days[d], event.startTime, calendar)) {
                        pills.append(AllDayPill{event, int(d), int(row)});
                        break;
                    }
                }
            }
        }
        rowCount = int(rows.size());
    } else {
        // The bar keeps one row even without events. Days with 2, 0 and 3 events give rows 0 to 1,
        // none, and 0 to 2, so the count is 3.
        rowCount = 1;
        for (qsizetype d = 0; d < days.size(); ++d) {
            const QList<CalendarEvent> events = eventsStartingOn(days[d]);
            for (qsizetype row = 0; row < events.size(); ++row)
                pills.append(AllDayPill{events[row], int(d), int(row)});
            rowCount = std::max(rowCount, int(events.size()));
        }
    }
    applyRows(std::move(pills), {DayIndexRole, RowRole});
    // Signalled after the pills are applied, so handlers of the new count find the matching rows.
    if (rowCount != m_rowCount) {
        m_rowCount = rowCount;
        Q_EMIT rowsChanged();
    }
}

QVariant AllDayEventsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const AllDayPill &pill = m_rows.at(index.row());
    switch (role) {
    case EventIdRole: return uuidText(pill.event.id);
    case TitleRole: return pill.event.title;
    case ColorRole:
        // An event without a colour gets a different fallback in the strip than in the bar.
        return pill.event.color.value_or(
            m_packed ? QStringLiteral("#3788d8") : ColorTheme::defaultCategoryColorHex());
    case DayIndexRole: return pill.dayIndex;
    case RowRole: return pill.row;
    case EventRole: return CalendarEventGadget::toVariant(pill.event);
    default: return {};
    }
}

QHash<int, QByteArray> AllDayEventsModel::roleNames() const
{
    return {{EventIdRole, "eventId"}, {TitleRole, "title"}, {ColorRole, "color"},
        {DayIndexRole, "dayIndex"}, {RowRole, "row"}, {EventRole, "event"}};
}

AllDayEventsModel::~AllDayEventsModel() = default;
