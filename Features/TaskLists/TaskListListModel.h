#pragma once

#include "Models/TaskList.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// Every task list, top-level and nested, in the view model's stored order, as rows for the
// views. Changed only through the row operations below, so a reorder moves rows and delegates
// survive a drag.
class TaskListListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by TaskListsViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        DescriptionRole,
        IconRole, // symbol name, "checklist" when none
        ColorRole,
        SortOrderRole,
        ParentListIdRole, // "" for a top-level list
        ParentContainerTaskIdRole, // "" when none
        WasNameCustomizedRole,
        ExpandNestedModeRole, // raw value
        PropertyDefinitionsRole, // stored JSON form of each definition, in schema order
        TagDefinitionsRole,
        TaskListRole, // the whole record in its stored JSON form
    };
    Q_ENUM(Role)

    explicit TaskListListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<TaskList> &items() const { return m_items; }

    Q_INVOKABLE int indexOfId(const QString &id) const;
    int indexOf(const QUuid &id) const;
    Q_INVOKABLE QVariantMap get(int row) const;

    // --- changes, made by the view model ------------------------------------------------------
    void setItems(const QList<TaskList> &items);
    void append(const TaskList &item);
    void removeAt(int row);
    // The row ends at index `to`.
    void move(int from, int to);
    void replace(int row, const TaskList &item);

Q_SIGNALS:
    void countChanged();

private:
    QList<TaskList> m_items;
};
