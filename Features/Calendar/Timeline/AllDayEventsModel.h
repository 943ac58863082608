#pragma once

#include "Features/Calendar/Model/EventRowsModel.h"
#include "Models/CalendarEvent.h"

#include <QDateTime>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class CalendarViewModel;

// One pill of the all-day strip: an event on its day and row.
struct AllDayPill
{
    CalendarEvent event;
    int dayIndex = 0;
    int row = 0;

    bool sameContent(const AllDayPill &other) const { return event == other.event; }
    bool samePlace(const AllDayPill &other) const
    {
        return dayIndex == other.dayIndex && row == other.row;
    }
};

// The all-day pills of a few days, each in the column of the day it starts on. The week
// page's strip packs them into rows where no two start on one day; the day timeline's bar
// lists each date's events in start order, row n holding the n-th of every date. A change
// updates the pills it concerns in place. Its days are declared to the view model's range
// demand, so what is shown is what is loaded.
class AllDayEventsModel : public EventRowsModel<AllDayPill>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CalendarViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(QVariantList days READ days WRITE setDays NOTIFY daysChanged)
    Q_PROPERTY(bool packed READ packed WRITE setPacked NOTIFY packedChanged)
    // Rows in use, at least 1 for the bar and 0 or more for the strip.
    Q_PROPERTY(int rows READ rows NOTIFY rowsChanged)

public:
    enum Role { EventIdRole = Qt::UserRole + 1, TitleRole, ColorRole, DayIndexRole, RowRole, EventRole };
    Q_ENUM(Role)

    explicit AllDayEventsModel(QObject *parent = nullptr);
    ~AllDayEventsModel() override;

    CalendarViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(CalendarViewModel *viewModel);
    QVariantList days() const { return m_days; }
    void setDays(const QVariantList &days);
    bool packed() const { return m_packed; }
    void setPacked(bool packed);
    int rows() const { return m_rowCount; }

    // Without a view model the model uses these events.
    void setEvents(const QList<CalendarEvent> &events);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void viewModelChanged();
    void daysChanged();
    void packedChanged();
    void rowsChanged();

private:
    void reload();
    // Tells the view model the days shown; true when they are to be read now.
    bool declareDays();
    QList<CalendarEvent> eventsStartingOn(Date day) const;

    QPointer<CalendarViewModel> m_viewModel;
    QMetaObject::Connection m_connection;
    QVariantList m_days;
    bool m_packed = true;
    QList<CalendarEvent> m_ownEvents;
    int m_rowCount = 0;
};
