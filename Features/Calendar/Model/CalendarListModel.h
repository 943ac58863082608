#pragma once

#include "Models/Calendar.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The known calendars as rows for QML (the drawer's groups and the editors' pickers), each
// with whether it is among the visible calendars.
class CalendarListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Published by CalendarViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        CalendarIdRole = Qt::UserRole + 1,
        NameRole,
        ColorRole,
        // true for Google calendars, false for the system store's and the offline calendar.
        IsGoogleRole,
        IsOfflineRole,
        IsPrimaryRole,
        // The user may add and change events in it (owner or writer).
        CanWriteRole,
        IsVisibleRole,
    };
    Q_ENUM(Role)

    explicit CalendarListModel(QObject *parent = nullptr);

    int count() const { return int(m_calendars.size()); }
    const QList<Calendar> &calendars() const { return m_calendars; }
    void setCalendars(const QList<Calendar> &calendars);
    void setVisibleIDs(const QSet<QString> &ids);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QVariantMap get(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<Calendar> m_calendars;
    QSet<QString> m_visibleIDs;
};
