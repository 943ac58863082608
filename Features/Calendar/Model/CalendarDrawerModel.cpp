#include "Features/Calendar/Model/CalendarDrawerModel.h"

#include "Features/Calendar/Model/CalendarListModel.h"

CalendarDrawerModel::CalendarDrawerModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    sort(0);
    // A new source is sorted as soon as it is set.
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this] { sort(0); });
}

QString CalendarDrawerModel::sectionTitle(const QString &isGoogle) const
{
    return isGoogle == u"true" ? QStringLiteral("Google") : QStringLiteral("This Computer");
}

bool CalendarDrawerModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const bool leftGoogle = left.data(CalendarListModel::IsGoogleRole).toBool();
    const bool rightGoogle = right.data(CalendarListModel::IsGoogleRole).toBool();
    if (leftGoogle != rightGoogle)
        return !leftGoogle;
    // Plain code-unit order, not the locale's: "Zeta" before "alpha".
    return left.data(CalendarListModel::NameRole).toString()
        < right.data(CalendarListModel::NameRole).toString();
}
