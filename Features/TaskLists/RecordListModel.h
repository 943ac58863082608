#pragma once

#include "Models/UuidText.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <optional>

// The rows of a list of records with an `id`, changed only through the operations below, so a
// reorder is a row move and the views' delegates survive a drag. The concrete models add their
// roles, their QML face (count, indexOfId, get) and the countChanged signal. `Gadget` is the
// record's QML value type (a constructor from the record): rows reach QML as the held record,
// never encoded and read back.
template<typename Record, typename Gadget>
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

    // By a lookup table rebuilt after the rows changed shape, so a view asking for each of its
    // rows does not walk the whole list each time. The first row with that id wins.
    int indexOf(const QUuid &id) const
    {
        if (m_indexDirty) {
            m_index.clear();
            m_index.reserve(m_items.size());
            for (qsizetype i = m_items.size() - 1; i >= 0; --i)
                m_index.insert(m_items[i].id, int(i));
            m_indexDirty = false;
        }
        return m_index.value(id, -1);
    }

    int indexOfId(const QString &id) const
    {
        const std::optional<QUuid> uuid = uuidFromText(QStringView(id));
        return uuid ? indexOf(*uuid) : -1;
    }

    // The record as its QML value; an invalid one outside the rows.
    QVariant get(int row) const
    {
        if (row < 0 || row >= m_items.size())
            return QVariant::fromValue(Gadget());
        return QVariant::fromValue(Gadget(m_items[row]));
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
            m_indexDirty = true;
            endResetModel();
            if (countChanges)
                countDidChange();
            return;
        }
        // The given array itself is kept (it may share its records with the store's copy);
        // only the rows whose record differs are announced.
        QList<int> changed;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!(items[i] == m_items[i]))
                changed.append(int(i));
        }
        m_items = items;
        for (int row : changed) {
            const QModelIndex at = index(row);
            Q_EMIT dataChanged(at, at);
            rowDidChange(row);
        }
    }

    void append(const Record &item) { insert(int(m_items.size()), item); }

    void insert(int row, const Record &item)
    {
        row = std::clamp(row, 0, int(m_items.size()));
        beginInsertRows({}, row, row);
        m_items.insert(row, item);
        m_indexDirty = true;
        endInsertRows();
        countDidChange();
    }

    void removeAt(int row)
    {
        if (row < 0 || row >= m_items.size())
            return;
        beginRemoveRows({}, row, row);
        m_items.removeAt(row);
        m_indexDirty = true;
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
        m_indexDirty = true;
        endMoveRows();
    }

    void replace(int row, const Record &item)
    {
        if (row < 0 || row >= m_items.size() || m_items[row] == item)
            return;
        if (m_items[row].id != item.id)
            m_indexDirty = true;
        m_items[row] = item;
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed);
        rowDidChange(row);
    }

protected:
    virtual void countDidChange() = 0;
    // After a row's record was replaced in place.
    virtual void rowDidChange(int /*row*/) { }

    const Record &at(int row) const { return m_items.at(row); }
    bool isRow(const QModelIndex &index) const
    {
        return index.isValid() && index.row() >= 0 && index.row() < m_items.size();
    }

private:
    QList<Record> m_items;
    mutable QHash<QUuid, int> m_index;
    mutable bool m_indexDirty = true;
};
