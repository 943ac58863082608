#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QUuid>

#include <utility>

// A list model whose rows each show one event (a `Row` with an `event` member). A new list of
// rows is applied by removals, moves, insertions and changes of single rows, never a reset: a
// view keeps the delegate (and its drag, popover and task-row state) of every event that stays,
// and an edit of one event touches only its row and the rows whose place changed. Rows are
// matched by event id in order, so repeated ids (occurrences sharing one) pair up one to one.
// `Row` says what it shows through sameContent() and samePlace(); a row whose place alone
// changed reports only the place roles.
template<typename Row>
class EventRowsModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

protected:
    void applyRows(QList<Row> next, const QList<int> &placeRoles)
    {
        QHash<QUuid, qsizetype> wanted;
        for (const Row &row : std::as_const(next))
            ++wanted[row.event.id];
        QHash<QUuid, qsizetype> kept;
        for (qsizetype row = 0; row < m_rows.size();) {
            const QUuid id = m_rows.at(row).event.id;
            if (++kept[id] <= wanted.value(id)) {
                ++row;
                continue;
            }
            beginRemoveRows(QModelIndex(), int(row), int(row));
            m_rows.removeAt(row);
            endRemoveRows();
        }

        for (qsizetype row = 0; row < next.size(); ++row) {
            Row &target = next[row];
            if (row >= m_rows.size() || m_rows.at(row).event.id != target.event.id) {
                const qsizetype from = indexOfEvent(target.event.id, row + 1);
                if (from < 0) {
                    beginInsertRows(QModelIndex(), int(row), int(row));
                    m_rows.insert(row, std::move(target));
                    endInsertRows();
                    continue;
                }
                beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(row));
                m_rows.move(from, row);
                endMoveRows();
            }
            Row &current = m_rows[row];
            const bool contentChanged = !current.sameContent(target);
            const bool placeChanged = !current.samePlace(target);
            if (!contentChanged && !placeChanged)
                continue;
            current = std::move(target);
            const QModelIndex changed = index(int(row));
            if (contentChanged)
                Q_EMIT dataChanged(changed, changed);
            else
                Q_EMIT dataChanged(changed, changed, placeRoles);
        }
    }

    QList<Row> m_rows;

private:
    qsizetype indexOfEvent(const QUuid &id, qsizetype from) const
    {
        for (qsizetype other = from; other < m_rows.size(); ++other) {
            if (m_rows.at(other).event.id == id)
                return other;
        }
        return -1;
    }
};
