/*
 * Keeps a list of (id, source row) pairs and turns each change of the source into the smallest
 * steps it can announce. A source signal or invalidate() leads to sync(), which asks wantedRows()
 * for the filtered and sorted target and edits m_rows towards it, matching rows by id. Values are
 * not held: data() goes through the stored source row to the subclass or the source, so these
 * numbers must be refreshed before anyone reads after a source change.
 */
#include "Features/TaskLists/RecordProxyModel.h"

#include <algorithm>

namespace {

// A stable merge sort of row numbers that stays inside its range whatever the comparison
// answers: values of different kinds compare as equal, which need not be a strict weak order.
template<typename Less>
void stableSortGuarded(QList<int> &rows, const Less &before)
{
    if (rows.size() < 2)
        return;
    const qsizetype middle = rows.size() / 2;
    QList<int> left = rows.first(middle);
    QList<int> right = rows.sliced(middle);
    stableSortGuarded(left, before);
    stableSortGuarded(right, before);
    // Both halves are copies by now, so the list can be emptied and refilled by the merge.
    rows.clear();
    // On a tie std::merge takes from the left half, which holds the earlier rows, so rows that
    // compare equal keep the source's order.
    std::merge(
        left.cbegin(), left.cend(), right.cbegin(), right.cend(), std::back_inserter(rows), before);
}

} // namespace

RecordProxyModel::RecordProxyModel(QObject *parent) : QAbstractListModel(parent)
{ }

void RecordProxyModel::setSourceModel(QAbstractItemModel *source)
{
    if (m_source == source)
        return;
    // Without this the former source would go on triggering syncs against the new one.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        const auto resync = [this] {
            sync();
        };
        connect(m_source, &QAbstractItemModel::rowsInserted, this, resync);
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, resync);
        connect(m_source, &QAbstractItemModel::rowsMoved, this, resync);
        connect(m_source, &QAbstractItemModel::modelReset, this, resync);
        connect(m_source, &QAbstractItemModel::layoutChanged, this, resync);
        connect(
            m_source, &QAbstractItemModel::dataChanged, this, &RecordProxyModel::sourceDataChanged);
    }
    // Also runs for a null source: nothing is wanted then, so the rows still shown are removed one
    // by one.
    sync();
}

int RecordProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordProxyModel::data(const QModelIndex &index, int role) const
{
    if (!m_source || !index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const int source = m_rows.at(index.row()).sourceRow;
    // The subclass is asked first, with the source row rather than the shown one; an invalid
    // answer passes the role on to the source.
    const QVariant extra = extraData(source, role);
    if (extra.isValid())
        return extra;
    return m_source->data(m_source->index(source, 0), role);
}

QHash<int, QByteArray> RecordProxyModel::roleNames() const
{
    QHash<int, QByteArray> names = m_source ? m_source->roleNames() : QHash<int, QByteArray>();
    const QHash<int, QByteArray> extra = extraRoleNames();
    // Where both use the same role number, the subclass's name replaces the source's.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        names.insert(it.key(), it.value());
    return names;
}

int RecordProxyModel::sourceRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).sourceRow : -1;
}

int RecordProxyModel::rowOfSource(int sourceRow) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).sourceRow == sourceRow)
            return int(i);
    }
    return -1;
}

int RecordProxyModel::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return int(i);
    }
    return -1;
}

void RecordProxyModel::invalidate()
{
    sync();
}

QList<RecordProxyModel::Row> RecordProxyModel::wantedRows() const
{
    if (!m_source)
        return {};
    QList<int> rows;
    const int sourceCount = m_source->rowCount();
    rows.reserve(sourceCount);
    for (int i = 0; i < sourceCount; ++i) {
        if (acceptsSourceRow(i))
            rows.append(i);
    }
    if (ordersRows())
        stableSortGuarded(rows, [this](int a, int b) { return sourceRowLessThan(a, b); });
    QList<Row> wanted;
    wanted.reserve(rows.size());
    for (int row : rows)
        wanted.append(Row {sourceId(row), row});
    return wanted;
}

void RecordProxyModel::sync()
{
    const QList<Row> wanted = wantedRows();
    const int countBefore = count();

    QSet<QUuid> wantedIds;
    wantedIds.reserve(wanted.size());
    for (const Row &row : wanted)
        wantedIds.insert(row.id);
    // From the end, so that a removal does not shift the rows still to be checked.
    for (int row = count() - 1; row >= 0; --row) {
        if (!wantedIds.contains(m_rows.at(row).id)) {
            beginRemoveRows({}, row, row);
            m_rows.removeAt(row);
            endRemoveRows();
        }
    }
    // Rows before `row` already match the target. Held A B C with C A D wanted: B went above, C
    // moves from 1 to 0, A is already in place, D is inserted at 2.
    for (int row = 0; row < int(wanted.size()); ++row) {
        const Row &next = wanted.at(row);
        if (row < count() && m_rows.at(row).id == next.id) {
            // The record stayed in place here, but its source row may have shifted, as when a row
            // the filter hides was inserted above it.
            m_rows[row].sourceRow = next.sourceRow;
            continue;
        }
        int from = -1;
        for (int i = row + 1; i < count(); ++i) {
            if (m_rows.at(i).id == next.id) {
                from = i;
                break;
            }
        }
        if (from >= 0) {
            // `from` lies after `row`, so the move goes upwards and the destination needs no plus
            // one.
            beginMoveRows({}, from, from, {}, row);
            m_rows.move(from, row);
            endMoveRows();
            m_rows[row].sourceRow = next.sourceRow;
        } else {
            beginInsertRows({}, row, row);
            m_rows.insert(row, next);
            endInsertRows();
        }
    }
    const QList<int> extraRoles = rolesChangedWithSource();
    if (!extraRoles.isEmpty() && !m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), extraRoles);
    if (count() != countBefore)
        Q_EMIT countChanged();
    didSync();
}

void RecordProxyModel::sourceDataChanged(
    const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // A changed record may now fail the filter or stand elsewhere in the order.
    sync();
    const int top = topLeft.row();
    const int bottom = bottomRight.row();
    // Looked up by the refreshed source rows, and announced singly because neighbours in the
    // source may stand apart here.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const int source = m_rows.at(i).sourceRow;
        if (source >= top && source <= bottom) {
            const QModelIndex at = index(int(i));
            Q_EMIT dataChanged(at, at, roles);
        }
    }
}
