#pragma once

#include "Features/TaskLists/RecordVariant.h"
#include "Models/JSONCoding.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>
#include <QVariantMap>

#include <algorithm>
#include <optional>

// The rows of a list of records with an `id`, changed only through the operations below, so a
// reorder is a row move and the views' delegates survive a drag. The concrete models add their
// roles, their QML face (count, indexOfId, get) and the countChanged signal.
template<typename Record>
class RecordListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }

    int count() const { return int(m_items.size()); }
    const QList<Record> &items() const { return m_items; }

    int indexOf(const QUuid &id) const
    {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (m_items[i].id == id)
                return int(i);
        }
        return -1;
    }

    int indexOfId(const QString &id) const
    {
        const std::optional<QUuid> uuid = uuidFromText(QStringView(id));
        return uuid ? indexOf(*uuid) : -1;
    }

    // The record in its stored JSON form, or an empty map outside the rows.
    QVariantMap get(int row) const
    {
        if (row < 0 || row >= m_items.size())
            return {};
        return RecordVariant::toMap(m_items[row]);
    }

    // Same ids in the same order: changed rows are updated in place; otherwise a reset.
    void setItems(const QList<Record> &items)
    {
        bool sameRows = items.size() == m_items.size();
        for (qsizetype i = 0; sameRows && i < items.size(); ++i)
            sameRows = items[i].id == m_items[i].id;
        if (!sameRows) {
            const bool countChanges = items.size() != m_items.size();
            beginResetModel();
            m_items = items;
            endResetModel();
            if (countChanges)
                countDidChange();
            return;
        }
        for (qsizetype i = 0; i < items.size(); ++i)
            replace(int(i), items[i]);
    }

    void append(const Record &item) { insert(int(m_items.size()), item); }

    void insert(int row, const Record &item)
    {
        row = std::clamp(row, 0, int(m_items.size()));
        beginInsertRows({}, row, row);
        m_items.insert(row, item);
        endInsertRows();
        countDidChange();
    }

    void removeAt(int row)
    {
        if (row < 0 || row >= m_items.size())
            return;
        beginRemoveRows({}, row, row);
        m_items.removeAt(row);
        endRemoveRows();
        countDidChange();
    }

    // The row ends at index `to`.
    void move(int from, int to)
    {
        if (from == to || from < 0 || to < 0 || from >= m_items.size() || to >= m_items.size())
            return;
        // The model API names the row the moved one goes before, counted before the move.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        m_items.move(from, to);
        endMoveRows();
    }

    void replace(int row, const Record &item)
    {
        if (row < 0 || row >= m_items.size() || m_items[row] == item)
            return;
        m_items[row] = item;
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed);
    }

protected:
    virtual void countDidChange() = 0;

    const Record &at(int row) const { return m_items.at(row); }
    bool isRow(const QModelIndex &index) const
    {
        return index.isValid() && index.row() >= 0 && index.row() < m_items.size();
    }

private:
    QList<Record> m_items;
};
