#pragma once

#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Features/TaskLists/RecordListModel.h"
#include "Models/CalendarEvent.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

// Events as rows for QML: the calendar view model publishes its loaded events, its local
// events and the two joined (the order the day models use) through models of this type. A
// reload that keeps the events in their order only announces the rows that changed.
class CalendarEventListModel : public RecordListModel<CalendarEvent, CalendarEventGadget>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Published by CalendarViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        EventIdRole = Qt::UserRole + 1,
        TitleRole,
        StartTimeRole,
        EndTimeRole,
        IsAllDayRole,
        ColorRole,
        CalendarIdRole,
        GoogleEventIdRole,
        DescriptionRole,
        LocationRole,
        RecurrenceRuleRole,
        IsTaskBlockRole,
        TaskListIdRole,
        IsLocalOnlyRole,
        // The whole event, a CalendarEventGadget.
        EventRole,
    };
    Q_ENUM(Role)

    explicit CalendarEventListModel(QObject *parent = nullptr);

    const QList<CalendarEvent> &events() const { return items(); }
    void setEvents(const QList<CalendarEvent> &events) { setItems(events); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of the event with that id, or -1.
    Q_INVOKABLE int indexOfId(const QString &id) const { return RecordListModel::indexOfId(id); }
    // The row's event as a CalendarEventGadget; an invalid one for a row that does not exist.
    Q_INVOKABLE QVariant get(int row) const { return RecordListModel::get(row); }

Q_SIGNALS:
    void countChanged();

protected:
    void countDidChange() override { Q_EMIT countChanged(); }
};
