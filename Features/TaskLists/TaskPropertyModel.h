#pragma once

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Models/PropertyValue.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The property values of one task, one row per property definition of its list, read and
// written through the roles below. It serves the table's cells and the property editor alike:
// rows always read the task as its list's live model holds it now, so an edit made anywhere
// shows everywhere at once, without any view keeping a copy of its own.
//
// Two ways of writing:
// - live (the table's cells): each write is built from the current task and stored at once
//   through the list's model, so it is saved and on the undo history;
// - draft (the property editor): writes are held as a set of edited values on top of the
//   live task until "Done" takes `editedTask()`; values the user did not touch keep following
//   the list's model, and nothing the editor did not edit is written back.
//
// Without a view model the task and list given as values are the base (a caller that holds
// a task of its own, such as a calendar block); live writes are then reported by `edited`.
class TaskPropertyModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TaskListDetailViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY
            viewModelChanged)
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskChanged)
    // The task and its list as values (TaskItemGadget, TaskListGadget), used while no view
    // model is set. Reading `task` gives the task as the rows show it now.
    Q_PROPERTY(QVariant task READ task WRITE setTask NOTIFY taskChanged)
    Q_PROPERTY(QVariant taskList READ taskList WRITE setTaskList NOTIFY taskListChanged)
    Q_PROPERTY(bool draft READ draft WRITE setDraft NOTIFY draftChanged)
    // The editor gives "Important" no row; the table gives every definition a column.
    Q_PROPERTY(bool includesImportant READ includesImportant WRITE setIncludesImportant NOTIFY
            taskListChanged)
    // Widths by definition id that replace the definitions' own (the table's seeded columns).
    Q_PROPERTY(
        QVariantMap columnWidths READ columnWidths WRITE setColumnWidths NOTIFY columnWidthsChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString title READ title NOTIFY taskChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText WRITE setDescriptionText NOTIFY
            descriptionTextChanged)
    Q_PROPERTY(bool showsDescriptionDivider READ showsDescriptionDivider NOTIFY taskListChanged)
    Q_PROPERTY(bool isEdited READ isEdited NOTIFY isEditedChanged)

public:
    enum Role {
        DefinitionIdRole = Qt::UserRole + 1,
        NameRole,
        TypeNameRole,
        IconRole,
        IsSystemRole,
        WidthRole, // "columnWidth": the column's width
        // The editor's control: "text", "number", "hours", "date", "select", "checkbox",
        // "unsupported".
        EditorRole,
        // The table's cell: "text", "number", "date", "select", "checkbox", "none".
        CellRole,
        PlaceholderRole,
        IncludesTimeRole,
        ShowsDividerRole,
        HasValueRole,
        // The value's display text, "-" without one (the cells' text).
        DisplayTextRole,
        // Writable. The text of a text, URL, e-mail or phone value, else "".
        TextRole,
        HasTextRole,
        // Writable. The editor's number in the user's locale ("0" without one); the cells'
        // in the plain two-decimal form ("" without one). A text that does not parse is refused.
        NumberTextRole,
        HasNumberRole,
        // Writable. A checkbox value (absent reads false).
        CheckedRole,
        // Writable. The date value as local date-time, undefined without one; the editor
        // clears it with an undefined value.
        DateRole,
        HasDateRole,
        // "Select date..." or the medium date (with the time for "Due Date") in the editor.
        DateDisplayRole,
        // Where a date picker starts: the stored date, else now.
        PickerStartRole,
        // Writable. The select value, undefined without one; the editor clears it with an
        // undefined value.
        SelectValueRole,
        // { matched, value, color, hasColor } of the first option equal to the value.
        SelectLabelRole,
        // { id, value, color, hasColor, checked } per option, in menu order.
        SelectOptionsRole,
        HasSelectOptionsRole,
    };
    Q_ENUM(Role)

    explicit TaskPropertyModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    TaskListDetailViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(TaskListDetailViewModel *viewModel);
    QString taskId() const;
    void setTaskId(const QString &id);
    void setTaskId(const QUuid &id);
    QVariant task() const;
    void setTask(const QVariant &task);
    void setTask(const TaskItem &task);
    QVariant taskList() const;
    void setTaskList(const QVariant &list);
    void setTaskList(const TaskList &list);
    bool draft() const { return m_draft; }
    void setDraft(bool draft);
    bool includesImportant() const { return m_includesImportant; }
    void setIncludesImportant(bool includes);
    QVariantMap columnWidths() const { return m_columnWidths; }
    void setColumnWidths(const QVariantMap &widths);
    int count() const { return int(m_definitions.size()); }
    QString title() const { return m_current.title; }
    QString descriptionText() const;
    void setDescriptionText(const QString &text);
    bool showsDescriptionDivider() const { return !m_list.propertyDefinitions.isEmpty(); }
    bool isEdited() const { return !m_edits.isEmpty() || m_description.has_value(); }

    // The task as the rows show it now: in a draft, the live task with the edits on top.
    const TaskItem &current() const { return m_current; }
    // The row of the definition with that id text, or -1.
    Q_INVOKABLE int rowOf(const QString &definitionId) const;
    // Writes one role of the row of that definition (what a view's `model.role = value` does);
    // false when refused.
    Q_INVOKABLE bool setValue(const QString &definitionId, const QVariant &value, int role);
    Q_INVOKABLE QVariant value(const QString &definitionId, int role) const;

    // "Done": the task to store, built from the list's current task and the edits.
    Q_INVOKABLE QVariant editedTask() const;
    TaskItem editedTaskItem() const;
    // Stores editedTask() through the view model; false without one or when it refused.
    Q_INVOKABLE bool commit();
    // Drops the draft's edits; the rows show the live task again.
    Q_INVOKABLE void discard();

Q_SIGNALS:
    void viewModelChanged();
    void taskChanged();
    void taskListChanged();
    void draftChanged();
    void columnWidthsChanged();
    void countChanged();
    void descriptionTextChanged();
    void isEditedChanged();
    // A live write made without a view model: the task as it should now be stored.
    void edited(const QVariant &task);

private:
    void followViewModel();
    void rebuildDefinitions();
    void rebuildCurrent();
    std::optional<TaskItem> baseTask() const;
    const PropertyValue *valueOf(const PropertyDefinition &definition) const;
    bool writeDraft(const PropertyDefinition &definition, const QVariant &value, int role);
    bool writeLive(const PropertyDefinition &definition, const QVariant &value, int role);
    void storeLive(const TaskItem &task);

    QPointer<TaskListDetailViewModel> m_viewModel;
    std::optional<QUuid> m_taskId;
    TaskItem m_snapshot;
    bool m_hasSnapshot = false;
    TaskList m_list;
    QList<PropertyDefinition> m_definitions;
    // The draft's edited values by definition id, in the order they were made; none removes.
    QList<std::pair<QUuid, std::optional<PropertyValue>>> m_edits;
    std::optional<std::optional<QString>> m_description;
    TaskItem m_current;
    QVariantMap m_columnWidths;
    bool m_draft = false;
    bool m_includesImportant = true;
};
