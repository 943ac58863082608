#pragma once

#include "Features/TaskLists/RecordProxyModel.h"
#include "Models/PropertyDefinition.h"
#include "Models/SortConfiguration.h"
#include "Models/TaskItem.h"

#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TaskItemListModel;
Q_MOC_INCLUDE("Features/TaskLists/TaskItemListModel.h")

// One list's tasks searched, filtered by status and ordered, over the list's one row model: the
// rows are that model's rows (same roles), so nothing is copied and an edit anywhere shows here
// at once. Search matches the title or the description, case-insensitively. "active only"
// leaves out completed and cancelled tasks; "completed only" (when active only is off) keeps
// just the completed ones. Ordered by the sort configuration's property when it names one of
// the definitions, else in the smart order: open before completed, then important and urgent
// work first, then by due date (tasks without one last), then by creation.
class TaskItemFilterModel : public RecordProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        TaskItemListModel *sourceModel READ taskItems WRITE setTaskItems NOTIFY sourceModelChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filterChanged)
    Q_PROPERTY(bool activeOnly READ activeOnly WRITE setActiveOnly NOTIFY filterChanged)
    Q_PROPERTY(bool completedOnly READ completedOnly WRITE setCompletedOnly NOTIFY filterChanged)
    // Off: the rows keep the list's stored order.
    Q_PROPERTY(bool ordered READ ordered WRITE setOrdered NOTIFY filterChanged)

public:
    explicit TaskItemFilterModel(QObject *parent = nullptr);

    TaskItemListModel *taskItems() const { return m_taskItems; }
    void setTaskItems(TaskItemListModel *model);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool activeOnly() const { return m_activeOnly; }
    void setActiveOnly(bool on);
    bool completedOnly() const { return m_completedOnly; }
    void setCompletedOnly(bool on);
    bool ordered() const { return m_ordered; }
    void setOrdered(bool on);
    // The list's sort and its definitions (to find the sorted property's name).
    void setSortConfiguration(
        const std::optional<SortConfiguration> &sort, const QList<PropertyDefinition> &definitions);

    // The held task of a shown row (the row must exist).
    const TaskItem &task(int row) const;
    QList<TaskItem> tasks() const;
    // The shown row of the task with that id, or -1.
    Q_INVOKABLE int indexOfId(const QString &id) const;
    // The shown row's task as a TaskItemGadget; an invalid one outside the rows.
    Q_INVOKABLE QVariant get(int row) const;

    static bool matches(
        const TaskItem &task, const QString &search, bool activeOnly, bool completedOnly);
    static bool smartLessThan(const TaskItem &a, const TaskItem &b);
    static bool propertyLessThan(
        const TaskItem &a, const TaskItem &b, const QString &name, bool ascending);

Q_SIGNALS:
    void sourceModelChanged();
    void filterChanged();

protected:
    QUuid sourceId(int sourceRow) const override;
    bool acceptsSourceRow(int sourceRow) const override;
    bool ordersRows() const override { return m_ordered; }
    bool sourceRowLessThan(int left, int right) const override;

private:
    void filterDidChange();

    QPointer<TaskItemListModel> m_taskItems;
    QString m_searchText;
    bool m_activeOnly = false;
    bool m_completedOnly = false;
    bool m_ordered = true;
    // The sorted property's name; none for the smart order.
    std::optional<QString> m_sortName;
    bool m_ascending = true;
};
