#pragma once

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"

#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The decisions the task-list views show: which content the screen shows, the breadcrumb, the
// nested path, depth shades, status and priority looks, and the small edits a row or a column
// makes. Edits always start from the task or list the view model holds now, never from a copy
// a view kept, so a row cannot write an old value back.
class TaskBoardRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TaskBoardRules(QObject *parent = nullptr);

    // --- the screen -------------------------------------------------------------------------
    // The lists in the screen's scope (top-level ones, or the root's children) whose name or
    // description contains the search text as typed, case-insensitively, and the lists made
    // during this search; stored order.
    static QList<TaskList> scopedLists(const QList<TaskList> &lists,
        const std::optional<QUuid> &rootId, const QString &search,
        const QSet<QUuid> &madeDuringSearch = {});
    // "loading" (only while nothing is loaded yet), "missingRoot" (empty state that clears the
    // root), "noResults", "rooted", "empty" or "presentation".
    static QString screenContent(bool isLoading, const std::optional<QUuid> &rootId,
        const QList<TaskList> &lists, const QString &search,
        const QSet<QUuid> &madeDuringSearch = {});
    // The last two arguments are only there so a QML binding reads it again when they change.
    Q_INVOKABLE QString screenContent(TaskListsViewModel *viewModel, const QString &rootId,
        const QString &search, bool isLoading, int listsRevision) const;
    // The root's ancestors, outermost first, as {id, name, color}; a looping chain ends at the
    // first repeat.
    static QList<TaskList> breadcrumbAncestors(const QList<TaskList> &lists, const QUuid &listId);
    Q_INVOKABLE QVariantList breadcrumbAncestors(
        TaskListsViewModel *viewModel, const QString &listId) const;

    // --- the nested navigator ---------------------------------------------------------------
    Q_INVOKABLE static QStringList pathAfterPicking(
        const QStringList &path, int level, const QString &id);
    Q_INVOKABLE static QStringList pathUpTo(const QStringList &path, int position);
    Q_INVOKABLE static int depthMarkCount(int depth);
    Q_INVOKABLE static double depthBarOpacity(int depth);

    // "1 item", "3 items": the count with the singular or plural noun.
    Q_INVOKABLE static QString countText(int count, const QString &singular, const QString &plural);

    // --- colours and looks ------------------------------------------------------------------
    // The list colour faded for its nesting depth (the shade the lists view model hands out is
    // the colour followed by an alpha byte).
    Q_INVOKABLE static QColor depthShadeColor(const QString &color, int depth);
    Q_INVOKABLE static QColor colorFromHexText(const QString &hex);
    Q_INVOKABLE static QString nextStatus(const QString &status);
    Q_INVOKABLE static QString statusSymbol(const QString &status);
    Q_INVOKABLE static QColor statusColor(const QString &status);
    // "" for no indicator (medium, and urgent, whose slot stays empty).
    Q_INVOKABLE static QString prioritySymbol(const QString &priority);
    Q_INVOKABLE static QColor priorityColor(const QString &priority);
    // Tasks whose status is not "Completed"; cancelled and blocked ones are open.
    static int openCount(const QList<TaskItem> &tasks);
    // The list's definitions that have a value worth a chip, as {name, value}, schema order.
    static QVariantList displayedProperties(const TaskList &list, const TaskItem &task);
    // taskList: a TaskListGadget.
    Q_INVOKABLE QVariantList displayedProperties(const QVariant &taskList,
        TaskListDetailViewModel *viewModel, const QString &taskId) const;

    // The row's chips as "Name: value" texts, from the held task and the list's schema. The
    // last two arguments are only there so a QML binding reads them again when they change.
    Q_INVOKABLE QStringList chipTexts(TaskListDetailViewModel *viewModel, const QString &taskId,
        const QVariant &values, const QVariant &taskList) const;

    // --- edits ------------------------------------------------------------------------------
    // Advances the held task's status and hands it to the view model; false when not held.
    Q_INVOKABLE bool cycleStatus(TaskListDetailViewModel *viewModel, const QString &taskId) const;
    Q_INVOKABLE bool toggleImportance(
        TaskListDetailViewModel *viewModel, const QString &taskId) const;
    // A title that is blank after trimming keeps the previous one.
    Q_INVOKABLE bool renameTask(
        TaskListDetailViewModel *viewModel, const QString &taskId, const QString &title) const;
    // Stores a copy just after the source; false when the source is not held.
    Q_INVOKABLE bool duplicateTask(TaskListDetailViewModel *viewModel, const QString &taskId) const;
    // The trimmed name, when it is not empty and differs from the current one.
    Q_INVOKABLE bool renameList(
        TaskListsViewModel *viewModel, const QString &listId, const QString &name) const;
    // The popover's Save: empty texts keep the list's current values; an empty description
    // removes it.
    static TaskList editedList(const TaskList &current, const QString &name,
        const QString &description, const QString &icon, const QString &color);
    // The list as saved, a TaskListGadget; an invalid one when the list is not loaded.
    Q_INVOKABLE QVariant saveListEdits(TaskListsViewModel *viewModel, const QString &listId,
        const QString &name, const QString &description, const QString &icon,
        const QString &color) const;
};
