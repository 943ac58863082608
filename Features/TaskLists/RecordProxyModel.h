#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>

// A filtered and ordered view of a list model of records with ids: it holds only which source
// rows it shows, in which order, and reads every value from the source, so there is one copy of
// the records. Whatever changes in the source (or in the filter), the shown rows are brought in
// line by removals, moves and insertions, never a reset, so the views' delegates of rows that
// stay are kept (a drag survives a reorder, an edit keeps its row).
//
// Subclasses say which source rows they accept and, when they order, how two compare; they call
// invalidate() when their own filter or order changed.
class RecordProxyModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit RecordProxyModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // The source row shown at `row`; -1 outside the rows.
    Q_INVOKABLE int sourceRow(int row) const;
    // The shown row of a source row; -1 when it is not shown.
    int rowOfSource(int sourceRow) const;
    // The shown row of the record with that id, or -1.
    int indexOf(const QUuid &id) const;

    // Brings the shown rows in line with the source and the current filter and order.
    void invalidate();

Q_SIGNALS:
    void countChanged();

protected:
    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }

    virtual QUuid sourceId(int sourceRow) const = 0;
    virtual bool acceptsSourceRow(int sourceRow) const = 0;
    // Whether the rows are ordered at all; when not, they keep the source's order.
    virtual bool ordersRows() const { return false; }
    // Strictly before; rows that compare equal keep the source's order.
    virtual bool sourceRowLessThan(int /*left*/, int /*right*/) const { return false; }
    // The source's roles, plus the subclass's own.
    virtual QVariant extraData(int /*sourceRow*/, int /*role*/) const { return {}; }
    virtual QHash<int, QByteArray> extraRoleNames() const { return {}; }
    // Roles of the subclass that may change whenever anything in the source changed.
    virtual QList<int> rolesChangedWithSource() const { return {}; }
    // After the shown rows were brought in line.
    virtual void didSync() { }

private:
    struct Row
    {
        QUuid id;
        int sourceRow = -1;
    };

    QList<Row> wantedRows() const;
    void sync();
    void sourceDataChanged(
        const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    QPointer<QAbstractItemModel> m_source;
    QList<Row> m_rows;
};
