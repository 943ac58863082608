#include "Features/Calendar/Timeline/CalendarDayEventsModel.h"

#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Features/Calendar/Rooms/CalendarRangeDemand.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Models/UuidText.h"
#include "Utilities/DateFunctions.h"
#include "Utilities/TimeText.h"

#include <algorithm>

CalendarDayEventsModel::CalendarDayEventsModel(QObject *parent) : EventRowsModel(parent) { }

CalendarDayEventsModel::~CalendarDayEventsModel() = default;

void CalendarDayEventsModel::setViewModel(CalendarViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    disconnect(m_connection);
    if (m_viewModel)
        m_viewModel->rangeDemand()->withdraw(this);
    m_viewModel = viewModel;
    if (viewModel)
        m_connection = connect(viewModel, &CalendarViewModel::shownEventsChanged, this,
            &CalendarDayEventsModel::reload);
    Q_EMIT viewModelChanged();
    declareDay();
    reload();
}

void CalendarDayEventsModel::setDate(const QDateTime &date)
{
    // Kept in UTC: a date from QML comes in local time, and each reading of a local time asks
    // the system's zone file again (the range demand and the day's query read it again).
    const QDateTime utc = date.toUTC();
    if (m_date == utc)
        return;
    m_date = utc;
    Q_EMIT dateChanged();
    if (declareDay())
        reload();
}

bool CalendarDayEventsModel::declareDay()
{
    return !m_viewModel || m_viewModel->rangeDemand()->declareDays(this, m_date, m_date);
}

void CalendarDayEventsModel::setMaxLines(int lines)
{
    if (m_maxLines == lines)
        return;
    m_maxLines = lines;
    Q_EMIT maxLinesChanged();
    // A new month can give the cell another height as it gives it another day: the lines are
    // then read once, for the new day, when the navigation is done.
    if (!m_viewModel || !m_viewModel->rangeDemand()->datesChanging())
        reload();
}

void CalendarDayEventsModel::componentComplete()
{
    m_completed = true;
    reload();
}

void CalendarDayEventsModel::reload()
{
    if (!m_completed)
        return;
    // The day's query lists the loaded events before the ones made here (and those an undo
    // brought back); the lines read as the day goes, and the first ones are those shown. Only
    // the lines shown are copied.
    int total = 0;
    QList<CalendarDayEventRow> rows;
    m_zone = UserCalendar::current().timeZone;
    if (m_viewModel && m_date.isValid()) {
        const Date day = Date::fromDateTime(m_date);
        total = m_viewModel->eventCountFor(day);
        const int shown = m_maxLines >= 0 && total > m_maxLines ? std::max(0, m_maxLines - 1) : -1;
        QList<CalendarEvent> events = m_viewModel->earliestEventsFor(day, shown);
        rows.reserve(events.size());
        for (CalendarEvent &event : events)
            rows.append(CalendarDayEventRow {std::move(event)});
    }
    const int before = count();
    applyRows(std::move(rows), {});
    if (count() != before)
        Q_EMIT countChanged();
    if (total != m_totalCount) {
        m_totalCount = total;
        Q_EMIT totalCountChanged();
    }
}

QVariant CalendarDayEventsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const CalendarEvent &event = m_rows.at(index.row()).event;
    switch (role) {
    case EventIdRole: return uuidText(event.id);
    case TitleRole: return event.title;
    case ColorHexRole: return event.color.value_or(QString());
    case IsAllDayRole: return event.isAllDay;
    case EventRole: return CalendarEventGadget::toVariant(event);
    case TimeTextRole:
        if (event.isAllDay)
            return QString();
        return TimeText::shortTime(event.startTime.toDateTime().toTimeZone(m_zone).time());
    default: return {};
    }
}

QHash<int, QByteArray> CalendarDayEventsModel::roleNames() const
{
    return {{EventIdRole, "eventId"}, {TitleRole, "title"}, {ColorHexRole, "colorHex"},
        {IsAllDayRole, "isAllDay"}, {EventRole, "event"},
        {TimeTextRole, "timeText"}};
}
