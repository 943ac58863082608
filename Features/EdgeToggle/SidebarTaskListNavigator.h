#pragma once

#include "Features/TaskLists/TaskListsViewModel.h"
#include "Models/TaskList.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Where the sidebar's task-lists pane stands. Two presentations, chosen by the stored
// "sidebarTaskListViewMode": standard (all top-level lists, or one root list and its direct
// children, under a breadcrumb from "All Lists") and nested (one card per top-level list, then
// level by level the current list's column and its child lists as cards).
//
// Parent chains are followed only until a list repeats, so a chain that loops still gives a
// finite breadcrumb.
class SidebarTaskListNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TaskListsViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY
            viewModelChanged)
    Q_PROPERTY(bool useNestedView READ useNestedView NOTIFY changed)
    Q_PROPERTY(QString currentRootListId READ currentRootListId NOTIFY changed)
    Q_PROPERTY(QStringList navigationPath READ navigationPath NOTIFY changed)
    Q_PROPERTY(QStringList expandedPath READ expandedPath NOTIFY changed)
    // Standard presentation: the columns, and the breadcrumb's ancestors (outermost first).
    Q_PROPERTY(QVariantList standardLists READ standardLists NOTIFY changed)
    Q_PROPERTY(QVariantMap currentRootList READ currentRootList NOTIFY changed)
    Q_PROPERTY(QVariantList rootAncestors READ rootAncestors NOTIFY changed)
    // Nested presentation: the breadcrumb entries, the current list and the cards.
    Q_PROPERTY(QVariantList nestedBreadcrumb READ nestedBreadcrumb NOTIFY changed)
    Q_PROPERTY(QVariantMap currentList READ currentList NOTIFY changed)
    Q_PROPERTY(QVariantList nestedCards READ nestedCards NOTIFY changed)
    Q_PROPERTY(int nestedCardDepth READ nestedCardDepth NOTIFY changed)
    // The parent a list made with the "Create New List" tile goes under ("" for the top level).
    Q_PROPERTY(QString newListParentId READ newListParentId NOTIFY changed)

public:
    explicit SidebarTaskListNavigator(QObject *parent = nullptr);

    // --- the rules, on plain lists --------------------------------------------------------
    // The lists of `lists` under that parent, by sortOrder; equal ones keep their order.
    static QList<TaskList> childLists(const QList<TaskList> &lists, const QUuid &parentId);
    // No root: the top-level lists given. A root: that list (when it exists) and its direct
    // children.
    static QList<TaskList> listsForStandardView(const QList<TaskList> &lists,
        const QList<TaskList> &topLevel, const std::optional<QUuid> &rootId);
    // The list's ancestors, outermost first, ending at the first repeat.
    static QList<TaskList> ancestorsOutermostFirst(const QList<TaskList> &lists, const QUuid &id);
    // The ancestors nearest first and the list itself; empty when no list has that id.
    static QList<QUuid> navigationPathFor(const QList<TaskList> &lists, const QUuid &id);

    // --- state ----------------------------------------------------------------------------
    TaskListsViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(TaskListsViewModel *viewModel);
    bool useNestedView() const;
    QString currentRootListId() const;
    QStringList navigationPath() const;
    QStringList expandedPath() const;

    QVariantList standardLists() const;
    QVariantMap currentRootList() const;
    QVariantList rootAncestors() const;
    QVariantList nestedBreadcrumb() const;
    QVariantMap currentList() const;
    QVariantList nestedCards() const;
    int nestedCardDepth() const { return m_expandedPath.isEmpty() ? 0 : int(m_expandedPath.size()); }
    QString newListParentId() const;

    // --- actions --------------------------------------------------------------------------
    // Standard: make that list the root ("All Lists" is showAllLists()).
    Q_INVOKABLE void navigateToList(const QString &id);
    Q_INVOKABLE void showAllLists();
    // Nested: a top-level card replaces the path; a child card or a task's sub-list adds one.
    Q_INVOKABLE void selectTopLevel(const QString &id);
    Q_INVOKABLE void navigateToChild(const QString &id);
    Q_INVOKABLE void goHome();
    // The breadcrumb entry at that position: the path up to and including it.
    Q_INVOKABLE void truncatePath(int position);
    // Flips the presentation and clears the navigation of the one being left.
    Q_INVOKABLE void toggleViewMode();
    Q_INVOKABLE int childCount(const QString &id) const;

    void setRoot(const std::optional<QUuid> &id);
    std::optional<QUuid> root() const { return m_rootId; }
    QList<QUuid> expandedIds() const { return m_expandedPath; }

Q_SIGNALS:
    void viewModelChanged();
    void changed();

private:
    QList<TaskList> lists() const;
    static QVariantMap row(const TaskList &list);
    std::optional<TaskList> find(const QUuid &id) const;

    QPointer<TaskListsViewModel> m_viewModel;
    std::optional<QUuid> m_rootId;
    QList<QUuid> m_navigationPath;
    QList<QUuid> m_expandedPath;
};
