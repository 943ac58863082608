#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

// The calendar drawer's rows: this computer's calendars (the system store's and the offline
// calendar) before the Google calendars, each group by name in plain character order (capitals
// first); calendars of one name keep their load order.
class CalendarDrawerModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit CalendarDrawerModel(QObject *parent = nullptr);

    // The title of a group, as the drawer's section property gives it.
    Q_INVOKABLE QString sectionTitle(const QString &isGoogle) const;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
