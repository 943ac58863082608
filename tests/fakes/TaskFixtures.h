#pragma once

#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>

class TaskListDetailViewModel;
class TaskListsViewModel;
class TaskStore;

// Sample lists and tasks for view tests and screenshots, with fixed ids and dates so runs
// repeat exactly. QML tests reach it as the singleton TaskFixtures of "TovrelaFixtures".
class TaskFixtures : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~TaskFixtures() override;

    // A list with one property of every type (the four system ones first) and tags.
    static TaskList everyTypeList();
    // A task of that list with a value under every property and a description with a link.
    static TaskItem everyTypeTask();
    // A few tasks of that list with assorted values, for the table.
    static QList<TaskItem> tableTasks();

    Q_INVOKABLE QVariant sampleList() const;
    Q_INVOKABLE QVariant sampleTask() const;
    // A task of the sample list without any property value.
    Q_INVOKABLE QVariant bareTask() const;
    // A list whose definitions are text properties with these names.
    Q_INVOKABLE QVariant listNamed(const QStringList &names) const;
    // The id text of the sample list's definition with that name.
    Q_INVOKABLE QString definitionId(const QString &name) const;
    // Reads one value of an edited task (a gadget) as display text, or "absent".
    Q_INVOKABLE QString valueText(const QVariant &task, const QString &name) const;
    Q_INVOKABLE QString valueKind(const QVariant &task, const QString &name) const;
    Q_INVOKABLE QString statusOf(const QVariant &task) const;
    Q_INVOKABLE QVariant descriptionOf(const QVariant &task) const;

    // Writes the sample list and its tasks to the task files of the (temporary) Documents
    // folder, as an earlier run would have, and answers the list's live view model from a
    // task store made for it (the previous store goes, and the undo history is emptied).
    Q_INVOKABLE QObject *storedListViewModel();
    // Renames a task through the store, as another view of the list would. Indices count the
    // task file in stored order.
    Q_INVOKABLE void renameStoredTask(int index, const QString &title);
    // The task at that place of the task file, read from the file itself.
    Q_INVOKABLE QVariant storedTask(int index) const;
    // The titles in the task file, in stored order.
    Q_INVOKABLE QStringList storedTitles() const;
    // The task with that id as the live model holds it now.
    Q_INVOKABLE QVariant liveTask(const QString &taskId) const;

    // From now on links handed to the desktop are recorded here instead of opened.
    Q_INVOKABLE void catchLinks();
    Q_INVOKABLE QStringList openedLinks() const { return m_openedLinks; }

public Q_SLOTS:
    void openUrl(const QUrl &url) { m_openedLinks.append(url.toString()); }

private:
    TaskListsViewModel *m_lists = nullptr;
    TaskStore *m_store = nullptr;
    QStringList m_openedLinks;
};
