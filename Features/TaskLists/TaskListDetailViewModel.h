#pragma once

#include "Features/TaskLists/TaskItemFilterModel.h"
#include "Features/TaskLists/TaskItemListModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Models/FilterConfiguration.h"
#include "Models/PropertyDefinition.h"
#include "Models/SortConfiguration.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"
#include "Services/LocalStorage.h"

#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TaskListsViewModel;
class TaskStore;
// The meta-object code needs the full type of the invokable's parent view model.
Q_MOC_INCLUDE("Features/TaskLists/TaskListsViewModel.h")

// The tasks of one list and every change to them: create, insert, update, delete, duplicate,
// reorder, nest a sub-list under a task and fold it back, and the list's property schema. Each
// change is written at once; creations, updates, deletions and index moves go on the app-wide
// undo history. Task edits made in the calendar arrive through the task update bus.
//
// The task store holds one instance per list for the whole application and every view of the
// list binds to it; undo finds it there by the list's id. An instance made without a store (a
// test, a QML-made one) stands alone and shares nothing in memory with others.
class TaskListDetailViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Setting it from QML loads that stored list and its tasks.
    Q_PROPERTY(QString taskListId READ taskListIdText WRITE setTaskListId NOTIFY taskListChanged)
    // The list, a TaskListGadget.
    Q_PROPERTY(QVariant taskList READ taskListValue NOTIFY taskListChanged)
    Q_PROPERTY(TaskItemListModel *taskItems READ taskItemsModel CONSTANT)
    // Tasks whose status is not "Completed", for the columns' badges and the outline's counts.
    Q_PROPERTY(int openTaskCount READ openTaskCount NOTIFY taskItemsChanged)
    Q_PROPERTY(QStringList selectedItems READ selectedItemsText WRITE setSelectedItemsText NOTIFY
            selectedItemsChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool showingPropertyEditor READ showingPropertyEditor WRITE setShowingPropertyEditor
            NOTIFY showingPropertyEditorChanged)
    Q_PROPERTY(bool showingTaskCreator READ showingTaskCreator WRITE setShowingTaskCreator NOTIFY
            showingTaskCreatorChanged)
    // The task being edited, a TaskItemGadget; an invalid one when none.
    Q_PROPERTY(QVariant editingTask READ editingTaskValue NOTIFY editingTaskChanged)
    Q_PROPERTY(bool activeFilterOnly READ activeFilterOnly WRITE setActiveFilterOnly NOTIFY
            activeFilterOnlyChanged)
    Q_PROPERTY(bool completedFilterOnly READ completedFilterOnly WRITE setCompletedFilterOnly NOTIFY
            completedFilterOnlyChanged)
    // The tasks matching the search and the status filters, in the list's sort order or the
    // smart order: a proxy over taskItems, whose rows and roles it shows.
    Q_PROPERTY(TaskItemFilterModel *filteredTaskItems READ filteredTaskItemsModel CONSTANT)

public:
    // An empty view model; set taskListId (QML) or use the other constructor.
    explicit TaskListDetailViewModel(QObject *parent = nullptr);
    // Loads the list's tasks before it returns and starts listening to the bus.
    explicit TaskListDetailViewModel(const TaskList &taskList, QObject *parent = nullptr);
    // The store's instance of that list.
    TaskListDetailViewModel(const TaskList &taskList, TaskStore *store, QObject *parent);

    // The store that holds this instance; null for one made alone.
    TaskStore *taskStore() const { return m_store; }
    // Takes in the list as the lists view model now holds it (a rename, a list-editor save).
    void followTaskList(const TaskList &list);

    // --- state ----------------------------------------------------------------------------------
    const TaskList &taskList() const { return m_taskList; }
    const QList<TaskItem> &taskItems() const { return m_taskItems->items(); }
    TaskItemListModel *taskItemsModel() const { return m_taskItems; }
    int openTaskCount() const;
    std::optional<TaskItem> taskItem(const QUuid &id) const;
    const QSet<QUuid> &selectedItems() const { return m_selectedItems; }
    void setSelectedItems(const QSet<QUuid> &ids);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool isLoading() const { return m_isLoading; }
    bool showingPropertyEditor() const { return m_showingPropertyEditor; }
    void setShowingPropertyEditor(bool showing);
    bool showingTaskCreator() const { return m_showingTaskCreator; }
    void setShowingTaskCreator(bool showing);
    const std::optional<TaskItem> &editingTask() const { return m_editingTask; }
    bool activeFilterOnly() const { return m_activeFilterOnly; }
    void setActiveFilterOnly(bool on);
    bool completedFilterOnly() const { return m_completedFilterOnly; }
    void setCompletedFilterOnly(bool on);
    QList<TaskItem> filteredTaskItems() const { return m_filtered->tasks(); }
    TaskItemFilterModel *filteredTaskItemsModel() const { return m_filtered; }
    // The local storage of this view model (undo restores write through it).
    LocalStorage &localStorage() { return m_localStorage; }

    // --- operations -----------------------------------------------------------------------------
    Q_INVOKABLE void loadTaskItems();

    // The new task's id, or "" when the title is blank: then nothing is made and the field
    // that asked stays open.
    Q_INVOKABLE QString createTaskItem(const QString &title);
    Q_INVOKABLE QString createTaskItemAtPosition(const QString &title, int position);

    void updateTaskItem(const TaskItem &task);
    // The whole task as a view edited it (a TaskItemGadget); false when it is no task or not
    // held.
    Q_INVOKABLE bool updateTaskItem(const QVariant &task);
    // The property editor's forms of a held task and of the list; an unknown id gives an
    // invalid value.
    Q_INVOKABLE QVariant editableTask(const QString &id) const;
    Q_INVOKABLE QVariant editableTaskList() const;
    // Stores what the property editor hands back; false when it is no task of this list.
    Q_INVOKABLE bool saveEditedTask(const QVariant &task);
    // Replaces the given fields of the task with that id ("title", "status", ...; see
    // TaskItemGadget::edited), each read as its own type; false when the task is not held or a
    // change cannot be used.
    Q_INVOKABLE bool updateTaskFields(const QString &id, const QVariantMap &changes);
    // Typed edits of one field of a held task; false when the task is not held or the value
    // is not one of the field's.
    Q_INVOKABLE bool setTaskTitle(const QString &id, const QString &title);
    Q_INVOKABLE bool setTaskStatus(const QString &id, const QString &status);
    Q_INVOKABLE bool setTaskPriority(const QString &id, const QString &priority);
    Q_INVOKABLE bool setTaskImportant(const QString &id, bool important);

    void deleteTaskItem(const TaskItem &task);
    Q_INVOKABLE void deleteTaskItem(const QString &id);
    Q_INVOKABLE void deleteSelectedItems();
    void duplicateTaskItem(const TaskItem &task);
    Q_INVOKABLE void duplicateTaskItem(const QString &id);

    // The destination counts before the move: the task lands before the one now there (the
    // number of tasks: at the end). True when the task moved.
    bool moveTaskItem(const TaskItem &task, int destination);
    Q_INVOKABLE bool moveTaskItem(const QString &id, int destination);
    // The task at `from` ends at index `to`.
    Q_INVOKABLE void moveTaskFromIndex(int from, int to);

    // enable: make the task the container of a new sub-list; otherwise fold its sub-list back
    // into this list.
    void toggleSubList(const QUuid &taskId, bool enable, TaskListsViewModel *parentViewModel);
    Q_INVOKABLE void toggleSubList(
        const QString &taskId, bool enable, TaskListsViewModel *parentViewModel);

    void addProperty(const PropertyDefinition &definition);
    // A definition as TaskListGadget::definitionFromMap reads it.
    Q_INVOKABLE bool addProperty(const QVariantMap &definition);
    void removeProperty(const QUuid &definitionId);
    Q_INVOKABLE void removeProperty(const QString &definitionId);
    void updateTaskList(const TaskList &list);
    // The fields of the list to replace, as TaskListGadget::edited reads them.
    Q_INVOKABLE bool updateTaskList(const QVariantMap &changes);
    void setFilter(const std::optional<FilterConfiguration> &configuration);

    // --- for undo -------------------------------------------------------------------------------
    // What folding a sub-list back into this list did, so that one undo puts all of it back.
    struct SubListFold
    {
        TaskItem container; // as it was, still linked to the sub-list
        std::optional<TaskList> subList;
        QList<TaskItem> subListTasks; // as the sub-list's file held them
        QList<QUuid> movedIds; // their copies in this list
        QList<TaskList> deeperLists; // the sub-list's own sub-lists, as they hung under it
        TaskListsViewModel::ListDeletion deletion;
    };
    // The fold-back of toggleSubList without its undo action; nothing when the task is not
    // held or has no sub-list.
    std::optional<SubListFold> foldSubList(const QUuid &taskId, TaskListsViewModel *parentViewModel);
    // Takes the moved copies out again and brings the sub-list back with its own tasks.
    void unfoldSubList(const SubListFold &fold, TaskListsViewModel *parentViewModel);
    // Puts the task back as it was, among the rows and in the file where its position puts it,
    // or at `row` of the rows when given.
    void restoreTaskItem(const TaskItem &task, int row = -1);

Q_SIGNALS:
    void taskListChanged();
    void taskItemsChanged();
    void selectedItemsChanged();
    void searchTextChanged();
    void isLoadingChanged();
    void showingPropertyEditorChanged();
    void showingTaskCreatorChanged();
    void editingTaskChanged();
    void activeFilterOnlyChanged();
    void completedFilterOnlyChanged();
    // The list as this view model just stored it (schema or list edit).
    void taskListEdited(const TaskList &list);

private:
    void subscribeToTaskUpdates();
    TaskItem makeTask(const QString &title, qint64 position) const;
    QString allocateChildListColor(const TaskList &parentList, TaskListsViewModel *parentViewModel);
    void setTaskList(const TaskList &list);
    void itemsChanged();
    void renumberAndSave();
    void saveTogether(const QList<TaskItem> &tasks);

    QString taskListIdText() const;
    void setTaskListId(const QString &id);
    QVariant taskListValue() const;
    QStringList selectedItemsText() const;
    void setSelectedItemsText(const QStringList &ids);
    QVariant editingTaskValue() const;
    bool editField(const QString &id, const QString &key, const QVariant &value);

    TaskList m_taskList;
    TaskItemListModel *m_taskItems;
    TaskItemFilterModel *m_filtered;
    QSet<QUuid> m_selectedItems;
    QString m_searchText;
    bool m_isLoading = false;
    bool m_showingPropertyEditor = false;
    bool m_showingTaskCreator = false;
    std::optional<TaskItem> m_editingTask;
    bool m_activeFilterOnly = false;
    bool m_completedFilterOnly = false;
    LocalStorage m_localStorage;
    bool m_subscribed = false;
    TaskStore *m_store = nullptr;
};
