#pragma once

#include "Features/Calendar/Model/EventRowsModel.h"
#include "Features/Calendar/Timeline/EventOverlapCalculator.h"
#include "Models/CalendarEvent.h"

#include <QDateTime>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

class CalendarViewModel;
class TaskListsViewModel;
// One placed block of a day: the event, its overlap columns and its rectangle.
struct DayEventBlock
{
    CalendarEvent event;
    EventOverlapCalculator::ColumnInfo columns;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    bool isTaskBlock = false;
    std::optional<QUuid> taskListId;

    bool sameContent(const DayEventBlock &other) const
    {
        return event == other.event && isTaskBlock == other.isTaskBlock
            && taskListId == other.taskListId;
    }
    bool samePlace(const DayEventBlock &other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height
            && columns.column == other.columns.column
            && columns.totalColumns == other.columns.totalColumns;
    }
};

// The timed events of one day as placed blocks: the day's events from the calendar view model,
// all-day ones left out, laid side by side by the overlap layout and measured at the host's
// hour height. The week's day columns count whole minutes; the day timeline's event grid
// exact ones. Events crossing midnight are clipped to the day. A change updates the rows it
// concerns in place (see applyRows), so views keep the blocks of events that stay. Its day is
// declared to the view model's range demand, so what is shown is what is loaded.
class DayEventLayoutModel : public EventRowsModel<DayEventBlock>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CalendarViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(TaskListsViewModel *taskListsViewModel READ taskListsViewModel WRITE
            setTaskListsViewModel NOTIFY taskListsViewModelChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged)
    // Where the blocks start in the host: the day timeline's hour labels are left of them.
    Q_PROPERTY(double originX READ originX WRITE setOriginX NOTIFY originXChanged)
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY
            availableWidthChanged)
    Q_PROPERTY(double hourHeight READ hourHeight WRITE setHourHeight NOTIFY hourHeightChanged)
    Q_PROPERTY(bool wholeMinutes READ wholeMinutes WRITE setWholeMinutes NOTIFY wholeMinutesChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        EventIdRole = Qt::UserRole + 1,
        TitleRole,
        StartTimeRole,
        EndTimeRole,
        LocationRole,
        ColorRole,
        CalendarIdRole,
        IsRecurringRole,
        StatusRole,
        IsTaskBlockRole,
        TaskListIdRole,
        IsLocalRole,
        TimeRangeRole,
        AccessibilityLabelRole,
        IsHappeningRole,
        XRole,
        YRole,
        WidthRole,
        HeightRole,
        ColumnRole,
        TotalColumnsRole,
        EventRole,
        // The lines the block's height leaves room for.
        ShowsTimeRangeRole,
        ShowsLocationRole,
        ShowsStatusRowRole,
        ShowsTaskRowsRole,
    };
    Q_ENUM(Role)

    explicit DayEventLayoutModel(QObject *parent = nullptr);
    ~DayEventLayoutModel() override;

    CalendarViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(CalendarViewModel *viewModel);
    TaskListsViewModel *taskListsViewModel() const { return m_taskListsViewModel; }
    void setTaskListsViewModel(TaskListsViewModel *model);
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date);
    double originX() const { return m_originX; }
    void setOriginX(double x);
    double availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(double width);
    double hourHeight() const { return m_hourHeight; }
    void setHourHeight(double hourHeight);
    bool wholeMinutes() const { return m_wholeMinutes; }
    void setWholeMinutes(bool whole);
    int count() const { return int(m_rows.size()); }

    // Without a view model the model lays out these events (tests, benchmarks).
    void setEvents(const QList<CalendarEvent> &events);

    using Block = DayEventBlock;
    const QList<Block> &blocks() const { return m_rows; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void viewModelChanged();
    void taskListsViewModelChanged();
    void dateChanged();
    void originXChanged();
    void availableWidthChanged();
    void hourHeightChanged();
    void wholeMinutesChanged();
    void countChanged();

private:
    void reload();
    // Tells the view model the day shown; true when the day is to be read now.
    bool declareDay();
    void relayout();
    void layoutBlocks(QList<Block> &rows) const;
    void applyRows(QList<Block> next);
    static QList<int> placeRoles();
    QList<CalendarEvent> dayEvents() const;

    QPointer<CalendarViewModel> m_viewModel;
    QPointer<TaskListsViewModel> m_taskListsViewModel;
    QList<QMetaObject::Connection> m_connections;
    QDateTime m_date;
    double m_originX = 0.0;
    double m_availableWidth = 0.0;
    double m_hourHeight = 60.0;
    bool m_wholeMinutes = true;
    QList<CalendarEvent> m_ownEvents;
    // The zone the rows' times are shown in, as of the last reload.
    QTimeZone m_zone;
};
