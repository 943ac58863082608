#pragma once

#include "Features/TaskLists/RecordListModel.h"
#include "Features/TaskLists/TaskItemGadget.h"
#include "Models/PropertyDefinition.h"
#include "Models/TaskItem.h"

#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The tasks of one list as rows for the views, in the view model's order: the one copy of the
// list's tasks that every view of the list reads, directly or through a filter proxy. The view
// model changes it only through the row operations of RecordListModel, so a move is a move of
// rows (delegates survive a drag) and a reload that keeps the order only refreshes the rows
// that changed.
class TaskItemListModel : public RecordListModel<TaskItem, TaskItemGadget>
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
        TaskRole, // the whole record, a TaskItemGadget
        PropertyChipsRole, // "Name: value" for each definition with a value worth showing, schema order
    };
    Q_ENUM(Role)

    explicit TaskItemListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The held task of a row (the row must exist).
    const TaskItem &task(int row) const { return at(row); }

    // The list's schema, for the chips; their rows are announced again when it changes.
    void setPropertyDefinitions(const QList<PropertyDefinition> &definitions);

    // The row of the task with that id, or -1.
    Q_INVOKABLE int indexOfId(const QString &id) const { return RecordListModel::indexOfId(id); }
    // The row's task as a TaskItemGadget; an invalid one for a row that does not exist.
    Q_INVOKABLE QVariant get(int row) const { return RecordListModel::get(row); }

Q_SIGNALS:
    void countChanged();

protected:
    void countDidChange() override { Q_EMIT countChanged(); }

private:
    QList<PropertyDefinition> m_definitions;
};
