#pragma once

#include "Features/TaskLists/TaskListListModel.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"
#include "Services/LocalStorage.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TaskStore;
Q_MOC_INCLUDE("Features/TaskLists/TaskStore.h")

// Owns every task list, top-level and nested: loads them and repairs their order, makes the
// default list on an empty store, creates, updates, duplicates, reorders and deletes lists,
// hands out palette colours and the fading shade of nested lists. Every change is written at
// once; creations, updates and deletions go on the app-wide undo history.
//
// Several instances live side by side (the main window's, the week page's, the sidebar's);
// they see each other's changes when they load again.
class TaskListsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TaskListListModel *taskLists READ taskListsModel CONSTANT)
    // The selected list, a TaskListGadget; an invalid one when none.
    Q_PROPERTY(QVariant selectedList READ selectedListValue NOTIFY selectedListChanged)
    Q_PROPERTY(QString selectedListId READ selectedListIdText NOTIFY selectedListChanged)
    // Kept for the list views; this class never reads it.
    Q_PROPERTY(QString selectedTaskListId READ selectedTaskListIdText WRITE setSelectedTaskListId
            NOTIFY selectedTaskListIdChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(QStringList cachedAvailableColors READ cachedAvailableColors NOTIFY
            cachedAvailableColorsChanged)
    // Top-level lists matching searchText, by sortOrder, each a TaskListGadget. Views show
    // them through a TaskListBoardModel, which holds no copies.
    Q_PROPERTY(QVariantList filteredTaskLists READ filteredTaskListsVariant NOTIFY
            filteredTaskListsChanged)
    // The app-wide history is the one in use; these stay false.
    Q_PROPERTY(bool canUndo READ canUndo CONSTANT)
    Q_PROPERTY(bool canRedo READ canRedo CONSTANT)
    // The owner of the lists' task models. The composition root attaches its own; a lists view
    // model made alone makes one on first ask.
    Q_PROPERTY(TaskStore *taskStore READ taskStore CONSTANT)

public:
    explicit TaskListsViewModel(QObject *parent = nullptr);

    // --- state ----------------------------------------------------------------------------------
    const QList<TaskList> &taskLists() const { return m_taskLists->items(); }
    TaskListListModel *taskListsModel() const { return m_taskLists; }
    const std::optional<TaskList> &selectedList() const { return m_selectedList; }
    std::optional<QUuid> selectedTaskListId() const { return m_selectedTaskListId; }
    void setSelectedTaskListId(const std::optional<QUuid> &id);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QStringList cachedAvailableColors() const { return m_cachedAvailableColors; }
    bool canUndo() const { return false; }
    bool canRedo() const { return false; }
    std::optional<TaskList> taskList(const QUuid &id) const;
    TaskStore *taskStore();
    TaskStore *attachedTaskStore() const;
    void setTaskStore(TaskStore *store);

    // --- loading --------------------------------------------------------------------------------
    QCoro::Task<void> loadTaskLists();
    // For QML, which cannot await.
    Q_INVOKABLE void startLoadTaskLists();

    // --- queries --------------------------------------------------------------------------------
    QList<TaskList> filteredTaskLists() const;
    // Whether the search field lets this list show: its name or description holds the text,
    // or it was made during this search.
    bool matchesSearch(const TaskList &list) const;
    QSet<QUuid> listsMadeDuringSearch() const { return m_listsMadeDuringSearch; }
    QSet<QString> usedColors() const;
    std::optional<QString> getAvailableColorForTaskList(
        const std::optional<QUuid> &editingId) const;
    QList<TaskList> getTopLevelLists() const;
    QList<TaskList> getChildLists(const QUuid &parentId) const;
    // TaskListGadgets.
    Q_INVOKABLE QVariantList getChildLists(const QString &parentId) const;
    // A TaskListGadget; an invalid one for an id of no list.
    Q_INVOKABLE QVariant taskListById(const QString &id) const;
    // "" when no colour is free; editingId "" for a new list.
    Q_INVOKABLE QString getAvailableColorForTaskList(const QString &editingId) const;
    Q_INVOKABLE static QString getDepthShade(const QString &color, int depth);

    // What deleting that list takes with it, for its confirmation: "This will permanently delete
    // the list and its 3 tasks." or with its sub-lists and all their tasks counted.
    Q_INVOKABLE QString deletionMessage(const QString &listId);

    // --- changes --------------------------------------------------------------------------------
    void createTaskList(TaskList list);
    // Lists made while a search is under way are shown until the search changes, whether or
    // not its name matches: the user sees what they made. Answers the new list's id.
    QUuid createQuickTaskList(const std::optional<QUuid> &parentListId);
    // parentListId "" for a top-level list.
    Q_INVOKABLE QString createQuickTaskList(const QString &parentListId);
    void updateTaskList(const TaskList &list);
    // changes holds "id" and the fields to replace (name, color, icon, ...; see
    // TaskListGadget::edited); false when the list is not loaded or a change cannot be used.
    Q_INVOKABLE bool updateTaskList(const QVariantMap &changes);
    void deleteTaskList(const TaskList &list);
    Q_INVOKABLE void deleteTaskList(const QString &id);
    void duplicateTaskList(const TaskList &source);
    Q_INVOKABLE void duplicateTaskList(const QString &id);
    // The destination counts before the move: the list goes before the one now there.
    void moveTaskList(const QUuid &id, int destination);
    Q_INVOKABLE void moveTaskList(const QString &id, int destination);

    // --- for undo -------------------------------------------------------------------------------
    // What a list deletion took with it, so that one undo brings all of it back.
    struct DeletedDescendant
    {
        TaskList list;
        QList<TaskItem> tasks;
    };
    struct ListDeletion
    {
        QList<DeletedDescendant> descendants; // nearest first
        std::optional<TaskItem> containerTask; // as it was, still linked to the list
    };
    struct ListRemoval
    {
        QList<TaskItem> tasks; // the list's own, as its file held them
        ListDeletion deletion;
    };
    // Deletes the list as deleteTaskList() does, without an undo action of its own: for a change
    // that registers one action for all it did (folding a sub-list back).
    ListRemoval removeTaskList(const TaskList &list);
    // Puts back the sub-lists and the container link a deletion removed.
    void restoreDeletion(const ListDeletion &deletion);
    // Brings back a removed list in its old place with these tasks and what its deletion took
    // with it. The tasks are written before the list appears, so its model loads them.
    void restoreTaskList(
        const TaskList &list, const QList<TaskItem> &tasks, const ListDeletion &deletion = {});
    // Takes in a list as its own model just stored it (a schema or list edit), without writing
    // or registering anything.
    void adoptTaskList(const TaskList &list);
    // Puts the list at index `to` of the lists (the index it has after the move).
    void moveTaskListToIndex(const QUuid &id, int to);

    // The palette entry the fewest of these lists carry, the earlier one on a tie.
    static QString leastUsedPaletteColor(const QList<TaskList> &lists);

Q_SIGNALS:
    void taskListsChanged();
    void selectedListChanged();
    void selectedTaskListIdChanged();
    void searchTextChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void cachedAvailableColorsChanged();
    void filteredTaskListsChanged();

private:
    void updateCachedAvailableColors();
    void reportLoadFailure(const QString &failure);
    void setTaskLists(const QList<TaskList> &lists);
    void setSelectedList(const std::optional<TaskList> &list);
    void listsChanged();
    qint64 nextSortOrder() const;
    QList<DeletedDescendant> collectDescendants(const QUuid &listId);
    std::optional<TaskItem> unlinkContainerTask(const TaskList &list);

    QVariant selectedListValue() const;
    QString selectedListIdText() const;
    QString selectedTaskListIdText() const;
    void setSelectedTaskListId(const QString &id);
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    QVariantList filteredTaskListsVariant() const;

    TaskListListModel *m_taskLists;
    std::optional<TaskList> m_selectedList;
    std::optional<QUuid> m_selectedTaskListId;
    QString m_searchText;
    QSet<QUuid> m_listsMadeDuringSearch;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    QStringList m_cachedAvailableColors;
    LocalStorage m_localStorage;
    QPointer<TaskStore> m_taskStore;
};
