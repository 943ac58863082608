#pragma once

#include "Models/CalendarEvent.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Events as rows for QML: the calendar view model publishes its loaded events, its local
// events and the two joined (the order the day queries use) through models of this type.
class CalendarEventListModel : public QAbstractListModel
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
        // The whole event as CalendarViewModel::eventToMap gives it.
        EventRole,
    };
    Q_ENUM(Role)

    explicit CalendarEventListModel(QObject *parent = nullptr);

    int count() const { return int(m_events.size()); }
    const QList<CalendarEvent> &events() const { return m_events; }
    // Replaces every row; rows whose event is unchanged are not announced as changed.
    void setEvents(const QList<CalendarEvent> &events);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QVariantMap get(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<CalendarEvent> m_events;
};
