#pragma once

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The task table's rows (one per displayed task, keyed by id so a row survives edits and
// moves) and the table's own state: column widths, selection icon, the one editing cell, the
// add-task row, rapid entry and drag reordering. It runs on the list's one live view model
// (the task store's): it shows that model's filtered tasks and sends every change there, so
// each edit is saved and on the undo history like any other view's.
class TaskTableModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TaskListDetailViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY
            viewModelChanged)
    Q_PROPERTY(QVariant taskList READ taskList NOTIFY taskListChanged)
    // One map per definition: definitionId, name, typeName, icon, width (seeded or own).
    Q_PROPERTY(QVariantList columns READ columns NOTIFY columnsChanged)
    // The seeded widths by definition id, for the rows' cells.
    Q_PROPERTY(QVariantMap columnWidths READ columnWidthsMap NOTIFY columnsChanged)
    Q_PROPERTY(double minTableWidth READ minTableWidth NOTIFY columnsChanged)
    Q_PROPERTY(QString selectAllIcon READ selectAllIcon NOTIFY selectionChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The editing cell: a task id and "title" or a property definition's id.
    Q_PROPERTY(QString editingTaskId READ editingTaskId NOTIFY editingChanged)
    Q_PROPERTY(QString editingKey READ editingKey NOTIFY editingChanged)
    Q_PROPERTY(QString focusedTaskId READ focusedTaskId NOTIFY editingChanged)
    Q_PROPERTY(
        QString hoveredTaskId READ hoveredTaskId WRITE setHoveredTaskId NOTIFY hoveredTaskIdChanged)
    Q_PROPERTY(QString draggedTaskId READ draggedTaskId NOTIFY draggedTaskIdChanged)
    Q_PROPERTY(bool isCreatingNewTask READ isCreatingNewTask NOTIFY isCreatingNewTaskChanged)
    // The task the next rapid entry goes after; "" when none.
    Q_PROPERTY(
        QString rapidEntryAfterTaskId READ rapidEntryAfterTaskId NOTIFY isCreatingNewTaskChanged)
    Q_PROPERTY(bool rapidEntryMode READ rapidEntryMode WRITE setRapidEntryMode NOTIFY
            rapidEntryModeChanged)

public:
    enum Role {
        TaskRole = Qt::UserRole + 1, // TaskItemGadget
        TaskIdRole,
        IsSelectedRole,
        TitleRole,
        StatusSymbolRole,
        StatusColorRole, // a theme colour name
        IsCompletedRole,
        IsImportantRole,
        PriorityBadgeRole, // "" when none
        TagChipsRole, // { id, name, color }, at most two
        TagOverflowRole, // "+n" or ""
        DisplayedPropertiesRole, // definition maps of the chips
    };
    Q_ENUM(Role)

    static constexpr double rowHeight = 44;
    static constexpr double checkboxWidth = 40;
    static constexpr double titleMinWidth = 200;
    static constexpr double actionsWidth = 80;

    explicit TaskTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    TaskListDetailViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(TaskListDetailViewModel *viewModel);
    QVariant taskList() const;
    QVariantList columns() const;
    double columnWidth(const PropertyDefinition &definition) const;
    QVariantMap columnWidthsMap() const;
    double minTableWidth() const;
    QString selectAllIcon() const;
    int count() const { return int(m_rows.size()); }
    QString editingTaskId() const;
    QString editingKey() const { return m_editingKey; }
    QString focusedTaskId() const;
    QString hoveredTaskId() const;
    void setHoveredTaskId(const QString &id);
    QString draggedTaskId() const;
    bool isCreatingNewTask() const { return m_isCreatingNewTask; }
    bool rapidEntryMode() const { return m_rapidEntryMode; }
    void setRapidEntryMode(bool on);

    // Seeds a width for each definition that has none yet; run when the table comes on screen.
    Q_INVOKABLE void initializeColumnWidths();
    Q_INVOKABLE void toggleSelectAll();
    Q_INVOKABLE void toggleSelection(const QString &taskId);

    Q_INVOKABLE void startEditing(const QString &taskId, const QString &key);
    Q_INVOKABLE void endEditing();
    Q_INVOKABLE bool isEditing(const QString &taskId, const QString &key) const;

    Q_INVOKABLE void beginNewTask();
    // Returns true when a task was made (the field is then emptied); a blank title makes none
    // and keeps the field open. During rapid entry the task goes just after the previous one.
    Q_INVOKABLE bool createNewTask(const QString &title);
    Q_INVOKABLE void cancelNewTask();
    // Return in a row's title: the add-task field opens for the next task, which is stored
    // right after that row's task. No untitled task is made ahead of the typing.
    Q_INVOKABLE void handleRapidEntry(const QString &taskId);
    QString rapidEntryAfterTaskId() const;

    // The editor's "Done": the task as it should now be stored.
    Q_INVOKABLE void updateTask(const QVariant &task);
    // A row's title edit, built from the current task; a blank title keeps the previous one
    // and answers false.
    Q_INVOKABLE bool setTitle(const QString &taskId, const QString &title);
    Q_INVOKABLE void toggleImportant(const QString &taskId);
    Q_INVOKABLE void deleteTask(const QString &taskId);
    Q_INVOKABLE void duplicateTask(const QString &taskId);

    // Reordering by identity: the dragged and the entered task are found in the stored order,
    // so a filtered or sorted display never moves the wrong task. Moving down lands after the
    // entered task, moving up before it.
    Q_INVOKABLE void beginDrag(const QString &taskId);
    Q_INVOKABLE bool dragEnter(const QString &targetTaskId);
    // A drop succeeds only when the drag moved something; the drag is over either way.
    Q_INVOKABLE bool drop();
    Q_INVOKABLE void endDrag();

Q_SIGNALS:
    void viewModelChanged();
    void taskListChanged();
    void columnsChanged();
    void selectionChanged();
    void countChanged();
    void editingChanged();
    void hoveredTaskIdChanged();
    void draggedTaskIdChanged();
    void isCreatingNewTaskChanged();
    void rapidEntryModeChanged();
    // Rapid entry made a task whose title cell is now editing; the view focuses its field.
    void focusRequested(const QString &taskId);

private:
    void refresh();
    std::optional<TaskItem> findTask(const QString &taskId) const;
    void setCreating(bool creating);

    QPointer<TaskListDetailViewModel> m_viewModel;
    std::optional<QUuid> m_rapidEntryAfter;
    QList<TaskItem> m_rows;
    QSet<QUuid> m_selection;
    TaskList m_list;
    QHash<QUuid, double> m_columnWidths;
    std::optional<QUuid> m_editingTaskId;
    QString m_editingKey;
    std::optional<QUuid> m_focusedTaskId;
    std::optional<QUuid> m_hoveredTaskId;
    std::optional<QUuid> m_draggedTaskId;
    bool m_dragMoved = false;
    bool m_isCreatingNewTask = false;
    bool m_rapidEntryMode = false;
};
