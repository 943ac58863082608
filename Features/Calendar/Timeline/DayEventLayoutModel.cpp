/*
 * Turns one day's timed events into placed rows. A change of source (view model, task lists, date
 * or own events) leads to reload, which fetches the events, finds their overlap columns and
 * task-block facts, and places them. A change of measure leads to relayout, which keeps all that
 * and works out only the rectangles again. Both paths end in applyRows, which passes the finished
 * rows to the base class and reports a changed count. data then answers from the stored rows and
 * the zone kept by the last reload.
 */
#include "Features/Calendar/Timeline/DayEventLayoutModel.h"

#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Features/Calendar/Rooms/CalendarRangeDemand.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Timeline/EventBlockContent.h"
#include "Features/Calendar/Timeline/TimelineGeometry.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Services/LocalStorage.h"
#include "Utilities/Clock.h"

#include <algorithm>

DayEventLayoutModel::DayEventLayoutModel(QObject *parent) : EventRowsModel(parent) { }

void DayEventLayoutModel::setViewModel(CalendarViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    // The old model's signals are cut before anything else changes, so it can no longer trigger a
    // reload here.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // This must come before m_viewModel is replaced, as the demand was declared to the old model.
    // The pointer is null if that model has been destroyed, and then there is nothing to withdraw.
    if (m_viewModel)
        m_viewModel->rangeDemand()->withdraw(this);
    m_viewModel = viewModel;
    if (viewModel) {
        m_connections.append(connect(viewModel, &CalendarViewModel::shownEventsChanged, this,
            &DayEventLayoutModel::reload));
        m_connections.append(connect(viewModel, &CalendarViewModel::calendarsChanged, this,
            &DayEventLayoutModel::reload));
    }
    Q_EMIT viewModelChanged();
    // The result is not needed here: the source itself changed, so the rows are rebuilt either
    // way.
    declareDay();
    reload();
}

void DayEventLayoutModel::setTaskListsViewModel(TaskListsViewModel *model)
{
    if (m_taskListsViewModel == model)
        return;
    // One call drops every connection from the old model to this object, so no connection handles
    // are kept for it as they are for the view model.
    if (m_taskListsViewModel)
        disconnect(m_taskListsViewModel, nullptr, this, nullptr);
    m_taskListsViewModel = model;
    if (model)
        connect(model, &TaskListsViewModel::taskListsChanged, this, &DayEventLayoutModel::reload);
    Q_EMIT taskListsViewModelChanged();
    reload();
}

void DayEventLayoutModel::setDate(const QDateTime &date)
{
    if (m_date == date)
        return;
    m_date = date;
    Q_EMIT dateChanged();
    // When the day is not to be read yet, the present rows stay until a signal from the view model
    // leads to reload.
    if (declareDay())
        reload();
}

bool DayEventLayoutModel::declareDay()
{
    // The range is a single day, so first and last are the same. Without a view model the answer
    // is true, because the own events are already at hand.
    return !m_viewModel || m_viewModel->rangeDemand()->declareDays(this, m_date, m_date);
}

void DayEventLayoutModel::setOriginX(double x)
{
    // qFuzzyCompare is relative and does not work against 0, a normal value here, so both sides
    // are shifted by 1.
    if (qFuzzyCompare(m_originX + 1.0, x + 1.0))
        return;
    m_originX = x;
    Q_EMIT originXChanged();
    relayout();
}

void DayEventLayoutModel::setAvailableWidth(double width)
{
    if (qFuzzyCompare(m_availableWidth + 1.0, width + 1.0))
        return;
    m_availableWidth = width;
    Q_EMIT availableWidthChanged();
    relayout();
}

void DayEventLayoutModel::setHourHeight(double hourHeight)
{
    // Written as a negation so that NaN is refused along with zero and negative heights.
    // m_hourHeight thus stays above zero and needs no shift by 1 in the comparison.
    if (!(hourHeight > 0.0) || qFuzzyCompare(m_hourHeight, hourHeight))
        return;
    m_hourHeight = hourHeight;
    Q_EMIT hourHeightChanged();
    relayout();
}

void DayEventLayoutModel::setWholeMinutes(bool whole)
{
    if (m_wholeMinutes == whole)
        return;
    m_wholeMinutes = whole;
    Q_EMIT wholeMinutesChanged();
    relayout();
}

void DayEventLayoutModel::setEvents(const QList<CalendarEvent> &events)
{
    // The events are kept even while a view model is set, but dayEvents reads them only when there
    // is none.
    m_ownEvents = events;
    reload();
}

QList<CalendarEvent> DayEventLayoutModel::dayEvents() const
{
    if (!m_date.isValid())
        return {};
    const Date day = Date::fromDateTime(m_date);
    QList<CalendarEvent> events;
    if (m_viewModel) {
        events = m_viewModel->eventsFor(day);
    } else {
        const UserCalendar calendar = UserCalendar::current();
        for (const CalendarEvent &event : m_ownEvents) {
            // An own event belongs to the day its start falls on; its end is not looked at.
            if (TimelineGeometry::isSameDay(event.startTime, day, calendar))
                events.append(event);
        }
    }
    // All-day events are removed before the overlap columns are calculated, so they take no width
    // from the timed ones.
    events.removeIf([](const CalendarEvent &event) { return event.isAllDay; });
    return events;
}

void DayEventLayoutModel::reload()
{
    // Read once per change rather than at every role a block reads: finding the system's zone
    // asks the file system.
    m_zone = UserCalendar::current().timeZone;
    const QList<CalendarEvent> events = dayEvents();
    const auto columns = EventOverlapCalculator::calculate(events);
    QList<TaskList> lists
        = m_taskListsViewModel ? m_taskListsViewModel->taskLists() : QList<TaskList>();
    // A view without lists of its own (or before they are loaded) still knows a block by the
    // stored lists.
    if (lists.isEmpty())
        lists = LocalStorage().loadTaskLists();
    // With no calendars to look in, only events of the local or offline calendar count as own, so
    // no other event can become a task block.
    const QList<Calendar> calendars = m_viewModel ? m_viewModel->calendars() : QList<Calendar>();

    QList<Block> rows;
    rows.reserve(events.size());
    for (const CalendarEvent &event : events) {
        // Columns are looked up by event id. An event the calculator gave no columns cannot be
        // placed and is left out of the rows.
        const auto found = columns.constFind(event.id);
        if (found == columns.cend())
            continue;
        Block block;
        block.event = event;
        block.columns = found.value();
        // Ownership is decided once and given to both calls, so the task flag and the list id rest
        // on the same answer.
        const bool own = EventBlockContent::isOwnEvent(event, calendars);
        block.isTaskBlock = EventBlockContent::isTaskBlock(event, lists, own);
        block.taskListId = EventBlockContent::taskListId(event, lists, own);
        rows.append(block);
    }
    // A new Block has an empty rectangle, so the rows are placed before they are handed over.
    layoutBlocks(rows);
    applyRows(std::move(rows));
}

// Rows are kept across changes (see EventRowsModel); the count is published for the views.
void DayEventLayoutModel::applyRows(QList<Block> next)
{
    const qsizetype countBefore = m_rows.size();
    EventRowsModel::applyRows(std::move(next), placeRoles());
    // Replacing events by an equal number of others changes rows but not the count, and sends no
    // countChanged.
    if (m_rows.size() != countBefore)
        Q_EMIT countChanged();
}

QList<int> DayEventLayoutModel::placeRoles()
{
    // The last four roles hold no place themselves, but data derives them from the block's height,
    // so they can change whenever the height does.
    return {XRole, YRole, WidthRole, HeightRole, ColumnRole, TotalColumnsRole, ShowsTimeRangeRole,
        ShowsLocationRole, ShowsStatusRowRole, ShowsTaskRowsRole};
}

void DayEventLayoutModel::relayout()
{
    // Works on a copy, so m_rows still holds the old places when applyRows receives the new ones.
    QList<Block> rows = m_rows;
    layoutBlocks(rows);
    applyRows(std::move(rows));
}

void DayEventLayoutModel::layoutBlocks(QList<Block> &rows) const
{
    // Without a valid day there is nothing to measure against, and the rectangles stay as they
    // are.
    if (!m_date.isValid())
        return;
    const Date day = Date::fromDateTime(m_date);
    const UserCalendar calendar = UserCalendar::current();
    // Spans are in minutes, so this is points per minute. At an hour height of 80, a span with top
    // 90 and height 45 gives y 120 and height 60.
    const double scale = m_hourHeight / 60.0;
    for (Block &block : rows) {
        const auto span = m_wholeMinutes
            ? TimelineGeometry::dayColumnSpan(block.event, day, calendar)
            : TimelineGeometry::eventGridSpan(block.event, day, calendar);
        // The lower bound of 1 prevents a division by zero. With 300 points for 3 columns and
        // originX 50, each block is 100 wide and column 2, counted from 0, starts at x 250.
        const double width = m_availableWidth / double(std::max<qint64>(block.columns.totalColumns, 1));
        block.x = m_originX + width * double(block.columns.column);
        block.y = span.top * scale;
        block.width = width;
        block.height = span.height * scale;
    }
}

QVariant DayEventLayoutModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Block &block = m_rows.at(index.row());
    const CalendarEvent &event = block.event;
    const QTimeZone &zone = m_zone;
    switch (role) {
    case EventIdRole: return uuidText(event.id);
    case TitleRole: return event.title;
    case StartTimeRole: return event.startTime.toDateTime().toTimeZone(zone);
    case EndTimeRole: return event.endTime.toDateTime().toTimeZone(zone);
    // A missing location is an invalid QVariant, which QML sees as undefined, while a missing
    // calendar or task list id is an empty string. Delegates have to test them differently.
    case LocationRole: return event.location ? QVariant(*event.location) : QVariant();
    case ColorRole: return EventBlockContent::colorHex(event);
    case CalendarIdRole: return event.calendarId.value_or(QString());
    case IsRecurringRole: return event.recurrenceRule.has_value();
    case StatusRole: return rawValue(event.status);
    case IsTaskBlockRole: return block.isTaskBlock;
    case TaskListIdRole: return block.taskListId ? uuidText(*block.taskListId) : QString();
    case IsLocalRole: return EventBlockContent::showsLocalMark(event);
    case TimeRangeRole: return EventBlockContent::timeRange(event, zone);
    case AccessibilityLabelRole:
        // The clock is read at each call, so the same row can give another label once its event
        // begins or ends.
        return EventBlockContent::accessibilityLabel(event, Clock::now(), zone);
    case IsHappeningRole: return event.isHappening();
    case XRole: return block.x;
    case YRole: return block.y;
    case WidthRole: return block.width;
    case HeightRole: return block.height;
    case ColumnRole: return int(block.columns.column);
    case TotalColumnsRole: return int(block.columns.totalColumns);
    case EventRole: return CalendarEventGadget::toVariant(event);
    case ShowsTimeRangeRole: return EventBlockContent::showsTimeRange(event, block.height);
    case ShowsLocationRole: return EventBlockContent::showsLocation(event, block.height);
    case ShowsStatusRowRole: return EventBlockContent::showsStatusRow(block.height);
    case ShowsTaskRowsRole: return EventBlockContent::showsTaskRows(block.height);
    default: return {};
    }
}

QHash<int, QByteArray> DayEventLayoutModel::roleNames() const
{
    // Named as the blocks' own properties, so a host's delegate takes each as it is.
    return {{EventIdRole, "eventId"}, {TitleRole, "title"}, {StartTimeRole, "startTime"},
        {EndTimeRole, "endTime"}, {LocationRole, "location"}, {ColorRole, "blockColor"},
        {CalendarIdRole, "calendarId"}, {IsRecurringRole, "isRecurring"}, {StatusRole, "status"},
        {IsTaskBlockRole, "isTaskBlock"}, {TaskListIdRole, "taskListId"}, {IsLocalRole, "isLocal"},
        {TimeRangeRole, "timeRange"}, {AccessibilityLabelRole, "accessibilityLabel"},
        {IsHappeningRole, "isHappeningNow"},
        {XRole, "x"}, {YRole, "y"}, {WidthRole, "width"}, {HeightRole, "height"},
        {ColumnRole, "columnIndex"}, {TotalColumnsRole, "totalColumns"}, {EventRole, "event"},
        {ShowsTimeRangeRole, "showsTimeRange"}, {ShowsLocationRole, "showsLocation"},
        {ShowsStatusRowRole, "showsStatusRow"}, {ShowsTaskRowsRole, "showsTaskRows"}};
}

DayEventLayoutModel::~DayEventLayoutModel() = default;
