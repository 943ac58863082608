#pragma once

#include "Models/TaskItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The tasks of one list as rows for the views, in the view model's order. The view model
// changes it only through the row operations below, so a move is a move of rows (delegates
// survive a drag) and a reload that keeps the order only refreshes the rows that changed.
class TaskItemListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by TaskListDetailViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        ListIdRole,
        TitleRole,
        DescriptionRole,
        DueDateRole, // QDateTime, invalid when none
        PriorityRole, // raw value, "Medium"
        StatusRole, // raw value, "In Progress"
        IsImportantRole,
        IsCompletedRole,
        TagsRole, // id texts
        PropertiesRole, // name -> display text
        PositionRole,
        CreatedAtRole,
        UpdatedAtRole,
        ChildListIdRole, // "" when none
        ChildListColorHexRole, // "" when none
        TaskRole, // the whole record in its stored JSON form
    };
    Q_ENUM(Role)

    explicit TaskItemListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<TaskItem> &items() const { return m_items; }

    // The row of the task with that id, or -1.
    Q_INVOKABLE int indexOfId(const QString &id) const;
    int indexOf(const QUuid &id) const;
    // The stored JSON form of the row's task; empty for a row that does not exist.
    Q_INVOKABLE QVariantMap get(int row) const;

    // --- changes, made by the view model ------------------------------------------------------
    // Same ids in the same order: only changed rows are refreshed; otherwise a reset.
    void setItems(const QList<TaskItem> &items);
    void append(const TaskItem &item);
    void insert(int row, const TaskItem &item);
    void removeAt(int row);
    // The row ends at index `to`.
    void move(int from, int to);
    void replace(int row, const TaskItem &item);

Q_SIGNALS:
    void countChanged();

private:
    QList<TaskItem> m_items;
};
