#pragma once

#include "Features/Calendar/EventRowsModel.h"
#include "Models/CalendarEvent.h"

#include <QDateTime>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class CalendarViewModel;

// One line of a day's list: the event it shows.
struct CalendarDayEventRow
{
    CalendarEvent event;

    bool sameContent(const CalendarDayEventRow &other) const { return event == other.event; }
    bool samePlace(const CalendarDayEventRow &) const { return true; }
};

// The events that start on one day, in the calendar's order, as rows for a month cell: at most
// `limit` of them (all when negative), with the day's whole count beside them for a "+N more".
// A change of the shown events, or a new date, changes only the rows it concerns (see
// EventRowsModel), so a cell keeps its lines across an edit and reuses them for a new month.
class CalendarDayEventsModel : public EventRowsModel<CalendarDayEventRow>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CalendarViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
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
        StartTimeRole,
        EventRole, // the whole event, a CalendarEventGadget
    };
    Q_ENUM(Role)

    explicit CalendarDayEventsModel(QObject *parent = nullptr);
    ~CalendarDayEventsModel() override;

    CalendarViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(CalendarViewModel *viewModel);
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date);
    int limit() const { return m_limit; }
    void setLimit(int limit);
    int count() const { return int(m_rows.size()); }
    int totalCount() const { return m_totalCount; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void viewModelChanged();
    void dateChanged();
    void limitChanged();
    void countChanged();
    void totalCountChanged();

private:
    void reload();

    QPointer<CalendarViewModel> m_viewModel;
    QMetaObject::Connection m_connection;
    QDateTime m_date;
    int m_limit = -1;
    int m_totalCount = 0;
};
