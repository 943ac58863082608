#pragma once

#include "Features/TaskLists/RecordListModel.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Models/TaskList.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

// Every task list, top-level and nested, in the view model's stored order, as rows for the
// views. Changed only through the row operations of RecordListModel, so a reorder moves rows and delegates
// survive a drag.
class TaskListListModel : public RecordListModel<TaskList, TaskListGadget>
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
        PropertyDefinitionsRole, // maps as TaskListGadget gives them, in schema order
        TagDefinitionsRole,
        TaskListRole, // the whole record, a TaskListGadget
    };
    Q_ENUM(Role)

    explicit TaskListListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int indexOfId(const QString &id) const { return RecordListModel::indexOfId(id); }
    // The row's list as a TaskListGadget; an invalid one for a row that does not exist.
    Q_INVOKABLE QVariant get(int row) const { return RecordListModel::get(row); }
    // The held list of a row (the row must exist).
    const TaskList &taskList(int row) const { return at(row); }

Q_SIGNALS:
    void countChanged();

protected:
    void countDidChange() override { Q_EMIT countChanged(); }
};
