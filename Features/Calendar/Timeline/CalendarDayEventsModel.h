#pragma once

#include "Features/Calendar/Model/EventRowsModel.h"
#include "Models/CalendarEvent.h"

#include <QDateTime>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

class CalendarViewModel;

// One line of a day's list: the event it shows.
struct CalendarDayEventRow
{
    CalendarEvent event;

    bool sameContent(const CalendarDayEventRow &other) const { return event == other.event; }
    bool samePlace(const CalendarDayEventRow &) const { return true; }
};

// The events that start on one day, by start time, as rows for a month cell that has
// room for `maxLines` lines (all events when negative): when the day has more, one line is left
// for a "+N more", so a row fewer is shown. A change of the shown events, or a new date, changes
// only the rows it concerns (see EventRowsModel), so a cell keeps its lines across an edit and
// reuses them for a new month. Made from QML, it reads its day once its properties are set; the
// day is declared to the view model's range demand, so what is shown is what is loaded.
class CalendarDayEventsModel : public EventRowsModel<CalendarDayEventRow>, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(CalendarViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(int maxLines READ maxLines WRITE setMaxLines NOTIFY maxLinesChanged)
    // Rows shown.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Every event of the day, shown or not.
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)

public:
    enum Role {
        EventIdRole = Qt::UserRole + 1,
        TitleRole,
        ColorHexRole, // "" when the event has none
        IsAllDayRole,
        EventRole, // the whole event, a CalendarEventGadget
        // The start as the line's clock text ("2:00 PM"); "" for an all-day event.
        TimeTextRole,
    };
    Q_ENUM(Role)

    explicit CalendarDayEventsModel(QObject *parent = nullptr);
    ~CalendarDayEventsModel() override;

    CalendarViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(CalendarViewModel *viewModel);
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date);
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int lines);
    int count() const { return int(m_rows.size()); }
    int totalCount() const { return m_totalCount; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override { m_completed = false; }
    void componentComplete() override;

Q_SIGNALS:
    void viewModelChanged();
    void dateChanged();
    void maxLinesChanged();
    void countChanged();
    void totalCountChanged();

private:
    void reload();
    // Tells the view model the day shown; true when the day is to be read now.
    bool declareDay();

    QPointer<CalendarViewModel> m_viewModel;
    QMetaObject::Connection m_connection;
    QDateTime m_date;
    // The zone the lines' times are read in, taken at each reload so they follow the system's.
    QTimeZone m_zone;
    int m_maxLines = -1;
    int m_totalCount = 0;
    // False while QML sets the properties, so the rows are made once.
    bool m_completed = true;
};
