#pragma once

#include "Features/TaskLists/RecordListModel.h"
#include "Models/TaskItem.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

// The tasks of one list as rows for the views, in the view model's order. The view model
// changes it only through the row operations of RecordListModel, so a move is a move of rows (delegates
// survive a drag) and a reload that keeps the order only refreshes the rows that changed.
class TaskItemListModel : public RecordListModel<TaskItem>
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

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of the task with that id, or -1.
    Q_INVOKABLE int indexOfId(const QString &id) const { return RecordListModel::indexOfId(id); }
    // The stored JSON form of the row's task; empty for a row that does not exist.
    Q_INVOKABLE QVariantMap get(int row) const { return RecordListModel::get(row); }

Q_SIGNALS:
    void countChanged();

protected:
    void countDidChange() override { Q_EMIT countChanged(); }
};
