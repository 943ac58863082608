#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QUuid>

#include <algorithm>
#include <utility>

// A list model whose rows each show one event (a `Row` with an `event` member). A new list of
// rows is applied by removals, moves, insertions and changes of single rows, never a reset: a
// view keeps the delegate (and its drag, popover and task-row state) of every event that stays
// (a row whose event went is handed to an event that came, else removed), and an edit of one
// event touches only its row and the rows whose place changed. Rows are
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
        // Rows whose event goes are kept aside as spares: an event that comes takes one over
        // (its delegate is given the new event, as a list view reuses its delegates), so a
        // new week or day changes the delegates it has instead of destroying and making them.
        QHash<QUuid, qsizetype> wanted;
        for (const Row &row : std::as_const(next))
            ++wanted[row.event.id];
        QHash<QUuid, qsizetype> present;
        for (const Row &row : std::as_const(m_rows))
            ++present[row.event.id];
        // As many spares as there are rows of events not shown yet; the others go now.
        qsizetype arriving = 0;
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            arriving += std::max<qsizetype>(0, it.value() - present.value(it.key()));
        QHash<QUuid, qsizetype> kept;
        QList<bool> spare;
        qsizetype spares = 0;
        for (qsizetype row = 0; row < m_rows.size();) {
            const QUuid id = m_rows.at(row).event.id;
            if (++kept[id] <= wanted.value(id)) {
                spare.append(false);
                ++row;
            } else if (spares < arriving) {
                spare.append(true);
                ++spares;
                ++row;
            } else {
                beginRemoveRows(QModelIndex(), int(row), int(row));
                m_rows.removeAt(row);
                endRemoveRows();
            }
        }

        for (qsizetype row = 0; row < next.size(); ++row) {
            Row &target = next[row];
            bool reused = false;
            if (row >= m_rows.size() || m_rows.at(row).event.id != target.event.id
                || spare.at(row)) {
                qsizetype from = indexOfEvent(target.event.id, row + 1, spare);
                if (from < 0 && spares > 0) {
                    from = spare.indexOf(true, row);
                    reused = from >= 0;
                }
                if (from < 0) {
                    beginInsertRows(QModelIndex(), int(row), int(row));
                    m_rows.insert(row, std::move(target));
                    spare.insert(row, false);
                    endInsertRows();
                    continue;
                }
                if (from != row) {
                    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(row));
                    m_rows.move(from, row);
                    spare.move(from, row);
                    endMoveRows();
                }
                if (reused) {
                    spare[row] = false;
                    --spares;
                    m_rows[row] = std::move(target);
                    const QModelIndex changed = index(int(row));
                    Q_EMIT dataChanged(changed, changed);
                    continue;
                }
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
        // What is left past the new rows are the spares no event took.
        if (m_rows.size() > next.size()) {
            beginRemoveRows(QModelIndex(), int(next.size()), int(m_rows.size() - 1));
            m_rows.remove(next.size(), m_rows.size() - next.size());
            endRemoveRows();
        }
    }

    QList<Row> m_rows;

private:
    // The first row at or after `from` that shows the event and is not a spare.
    qsizetype indexOfEvent(const QUuid &id, qsizetype from, const QList<bool> &spare) const
    {
        for (qsizetype other = from; other < m_rows.size(); ++other) {
            if (!spare.at(other) && m_rows.at(other).event.id == id)
                return other;
        }
        return -1;
    }
};
