/*
 * Supplies sample lists and tasks with fixed ids and times, and small readers that turn a task
 * variant into text for a test to compare. The builders return fresh values on each call, but with
 * the same ids, so results of separate calls belong together. storedListViewModel() goes further:
 * it writes the samples to the task store's files and loads real view models from them. After
 * that, storedTask() and storedTitles() show what is in the file, while liveTask() shows what the
 * store holds in memory.
 */
#include "tests/fakes/TaskFixtures.h"

#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskStore.h"
#include "tests/support/TaskStoreFixture.h"

#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <algorithm>

namespace {

// The a000 group keeps these ids apart from FakeTaskTableSource::fixedId(), which uses 8000 with
// the same numbering. Callers share one number space, so a new sample needs an unused n: 1 is the
// list, 101 to 112 its definitions, 200 and up the select options, 300 to 302 the tags, and 500
// and up the tasks.
QUuid fixed(int n)
{
    return QUuid(QStringLiteral("{00000000-0000-4000-a000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

const QUuid listId = fixed(1);

PropertyDefinition make(
    int n, const QString &name, PropertyType type, double width, bool isSystem = false)
{
    PropertyDefinition definition;
    // Definition numbers start above 100, so Status, with n = 1, gets fixed(101) and cannot clash
    // with the list's own fixed(1).
    definition.id = fixed(100 + n);
    definition.name = name;
    definition.type = type;
    definition.width = width;
    definition.isSystem = isSystem;
    return definition;
}

PropertyOptions options(const QList<std::pair<QString, std::optional<QString>>> &values, int base)
{
    PropertyOptions result;
    QList<SelectOption> list;
    // Ids count up from base in list order. Status takes 200 to 204 and Priority starts at 210, so
    // Status has room for ten options before the two would overlap.
    for (qsizetype i = 0; i < values.size(); ++i)
        list.append(SelectOption {fixed(base + int(i)), values[i].first, values[i].second});
    result.selectOptions = list;
    return result;
}

// 2026-12-21 09:30 UTC
const Date sampleDay = Date::fromTimeIntervalSince1970(1797845400);

} // namespace

TaskList TaskFixtures::everyTypeList()
{
    TaskList list;
    list.id = listId;
    list.name = QStringLiteral("Launch plan");
    list.color = QStringLiteral("#78B9E6");
    PropertyDefinition status = make(1, QStringLiteral("Status"), PropertyType::select, 130, true);
    // Cancelled has no colour, which gives the samples an option where the colour is absent.
    status.options
        = options({{"Pending", "#C9C5B8"}, {"In Progress", "#A6D3F0"}, {"Completed", "#8CD97B"},
                      {"Cancelled", std::nullopt}, {"Blocked", "#F9A825"}},
            200);
    PropertyDefinition priority
        = make(2, QStringLiteral("Priority"), PropertyType::select, 110, true);
    priority.options = options(
        {{"Low", "#8CD97B"}, {"Medium", "#F9A825"}, {"High", "#C7513A"}, {"Urgent", "#E88B2E"}},
        210);
    list.propertyDefinitions
        = {status, priority, make(3, QStringLiteral("Due Date"), PropertyType::date, 150, true),
            make(4, QStringLiteral("Estimated Time"), PropertyType::number, 110, true),
            make(5, QStringLiteral("Notes"), PropertyType::text, 160),
            make(6, QStringLiteral("Website"), PropertyType::url, 170),
            make(7, QStringLiteral("Email"), PropertyType::email, 170),
            make(8, QStringLiteral("Phone"), PropertyType::phone, 130),
            make(9, QStringLiteral("Reviewed"), PropertyType::checkbox, 90),
            make(10, QStringLiteral("Labels"), PropertyType::multiSelect, 140),
            make(11, QStringLiteral("Owner"), PropertyType::person, 140),
            make(12, QStringLiteral("Blocks"), PropertyType::relation, 140)};
    list.tagDefinitions = {TagDefinition {fixed(300), QStringLiteral("press"),
                               QStringLiteral("#9B7BC4"), std::nullopt},
        TagDefinition {fixed(301), QStringLiteral("web"), QStringLiteral("#C7513A"), std::nullopt},
        TagDefinition {fixed(302), QStringLiteral("q1"), QStringLiteral("#5FBF4E"), std::nullopt}};
    return list;
}

TaskItem TaskFixtures::everyTypeTask()
{
    TaskItem task;
    task.id = fixed(500);
    task.listId = listId;
    task.title = QStringLiteral("Publish the launch announcement");
    task.description = QStringLiteral(
        "Draft is in https://docs.example.com/launch and questions go to press@example.com.");
    task.status = TaskStatus::inProgress;
    task.priority = TaskPriority::high;
    // Fixed times instead of the current one keep results repeatable. The task is due on
    // 2026-12-21 at 09:30 UTC and, three days of 86400 seconds earlier, was created on 2026-12-18
    // at 09:30 UTC.
    task.dueDate = sampleDay;
    task.isImportant = true;
    task.tags = {fixed(300), fixed(301)};
    task.createdAt = sampleDay.addingTimeInterval(-86400 * 3);
    task.updatedAt = task.createdAt;
    task.position = 0;
    // Values are keyed by the definition's name, not its id, so these keys must stay spelled as in
    // everyTypeList(). The relation points at fixed(501), an id that no task from tableTasks()
    // has.
    task.properties = {
        {QStringLiteral("Estimated Time"), PropertyValue::number(2.5)},
        {QStringLiteral("Notes"), PropertyValue::text(QStringLiteral("Check the embargo"))},
        {QStringLiteral("Website"), PropertyValue::url(QStringLiteral("https://example.com"))},
        {QStringLiteral("Email"), PropertyValue::email(QStringLiteral("press@example.com"))},
        {QStringLiteral("Phone"), PropertyValue::phone(QStringLiteral("+1 555 0100"))},
        {QStringLiteral("Reviewed"), PropertyValue::boolean(true)},
        {QStringLiteral("Labels"),
            PropertyValue::multiSelect({QStringLiteral("blog"), QStringLiteral("social")})},
        {QStringLiteral("Owner"), PropertyValue::person(fixed(600))},
        {QStringLiteral("Blocks"), PropertyValue::relation(fixed(501))},
    };
    task.syncTaskFieldsToProperties();
    // Set again after the sync so that updatedAt equals createdAt whatever the sync did to it.
    task.updatedAt = task.createdAt;
    return task;
}

// The full sample task comes first at position 0, followed by four simpler ones at positions 1 to
// 4, so list order and position agree.
QList<TaskItem> TaskFixtures::tableTasks()
{
    QList<TaskItem> tasks {everyTypeTask()};
    const QStringList titles {QStringLiteral("Book the venue"), QStringLiteral("Send invitations"),
        QStringLiteral("Order badges"), QStringLiteral("Rehearse the demo")};
    // Read with the same index as `titles`, so the two lists must stay equally long: "Send
    // invitations" is pending and "Order badges" is blocked.
    const QList<TaskStatus> statuses {
        TaskStatus::completed, TaskStatus::pending, TaskStatus::blocked, TaskStatus::cancelled};
    for (qsizetype i = 0; i < titles.size(); ++i) {
        TaskItem task;
        task.id = fixed(510 + int(i));
        task.listId = listId;
        task.title = titles[i];
        task.status = statuses[i];
        task.priority = i == 1 ? TaskPriority::urgent : TaskPriority::medium;
        task.position = i + 1;
        task.createdAt = everyTypeTask().createdAt;
        task.updatedAt = task.createdAt;
        // The second title gets the crowded row: urgent, important, three tags and an estimate.
        // The third one below gets just a note.
        if (i == 1) {
            task.isImportant = true;
            task.tags = {fixed(300), fixed(301), fixed(302)};
            task.properties.insert(QStringLiteral("Estimated Time"), PropertyValue::number(1));
        }
        if (i == 2)
            task.properties.insert(
                QStringLiteral("Notes"), PropertyValue::text(QStringLiteral("Waiting on print")));
        task.syncTaskFieldsToProperties();
        task.updatedAt = task.createdAt;
        tasks.append(task);
    }
    return tasks;
}

QVariant TaskFixtures::sampleList() const
{
    return TaskListGadget::toVariant(everyTypeList());
}

QVariant TaskFixtures::sampleTask() const
{
    return TaskItemGadget::toVariant(everyTypeTask());
}

// Starts from the full task, so it keeps the id, title, tags and high priority. No sync follows
// the clearing, which leaves the property map empty even though status and priority are set as
// fields.
QVariant TaskFixtures::bareTask() const
{
    TaskItem task = everyTypeTask();
    task.properties.clear();
    task.description.reset();
    task.dueDate.reset();
    task.status = TaskStatus::pending;
    return TaskItemGadget::toVariant(task);
}

QVariant TaskFixtures::listNamed(const QStringList &names) const
{
    TaskList list;
    list.id = listId;
    list.name = QStringLiteral("Named");
    // Ids come from the index, fixed(150) onwards, so repeated names still give distinct
    // definitions. The list shares its id with everyTypeList().
    for (qsizetype i = 0; i < names.size(); ++i)
        list.propertyDefinitions.append(make(int(50 + i), names[i], PropertyType::text, 120));
    return TaskListGadget::toVariant(list);
}

QString TaskFixtures::definitionId(const QString &name) const
{
    // The first definition with that name wins; an unknown name gives an empty string.
    for (const PropertyDefinition &definition : everyTypeList().propertyDefinitions) {
        if (definition.name == name)
            return uuidText(definition.id);
    }
    return {};
}

QString TaskFixtures::valueText(const QVariant &task, const QString &name) const
{
    const auto item = TaskItemGadget::fromVariant(task);
    // "absent" covers a variant that holds no task as well as a missing property. It keeps both
    // apart from a property that is there but displays as empty text.
    if (!item || !item->properties.contains(name))
        return QStringLiteral("absent");
    return item->properties.value(name).displayValue();
}

QString TaskFixtures::valueKind(const QVariant &task, const QString &name) const
{
    const auto item = TaskItemGadget::fromVariant(task);
    if (!item || !item->properties.contains(name))
        return QStringLiteral("absent");
    return QString::fromLatin1(PropertyValue::caseName(item->properties.value(name).kind()));
}

QString TaskFixtures::statusOf(const QVariant &task) const
{
    const auto item = TaskItemGadget::fromVariant(task);
    return item ? rawValue(item->status) : QString();
}

QVariant TaskFixtures::descriptionOf(const QVariant &task) const
{
    const auto item = TaskItemGadget::fromVariant(task);
    // An invalid variant means no task or no description, so a description that is set but empty
    // can still be told apart.
    return item && item->description ? QVariant(*item->description) : QVariant();
}

namespace {

// The task file's tasks in their stored order, by position, as the next start reads them.
QList<TaskItem> fileTasks()
{
    QList<TaskItem> tasks = TaskStoreFixture::storedTasks(TaskFixtures::everyTypeList().id);
    // The sort is stable, so tasks that share a position keep their order from the file.
    std::stable_sort(tasks.begin(), tasks.end(),
        [](const TaskItem &a, const TaskItem &b) { return a.position < b.position; });
    return tasks;
}

} // namespace

QObject *TaskFixtures::storedListViewModel()
{
    // The store was built on the lists model, so it is deleted first. Both go before the files are
    // reset, which keeps the old pair from working on the new data.
    delete m_store;
    delete m_lists;
    TaskStoreFixture::resetStore();
    // The files are written before the models exist, because loadTaskLists() has to find them.
    // waitFor() then runs the event loop until loading is done, and only then is the detail view
    // model requested.
    TaskStoreFixture::storeLists({everyTypeList()});
    TaskStoreFixture::storeTasks(everyTypeList(), tableTasks());
    m_lists = new TaskListsViewModel(this);
    m_store = new TaskStore(m_lists, this);
    QCoro::waitFor(m_lists->loadTaskLists());
    return m_store->detailViewModel(everyTypeList().id);
}

void TaskFixtures::renameStoredTask(int index, const QString &title)
{
    // The index counts tasks as the file orders them, but the task to change is fetched from the
    // store by id. Edits that the store holds and the file does not yet have are therefore kept.
    const QList<TaskItem> stored = fileTasks();
    if (!m_store || index < 0 || index >= stored.size())
        return;
    TaskItem task = *m_store->task(everyTypeList().id, stored[index].id);
    task.title = title;
    m_store->updateTask(task);
}

QVariant TaskFixtures::storedTask(int index) const
{
    // Reads the file again on each call, so an edit shows up here once it has been written. An
    // index out of range gives an invalid variant.
    const QList<TaskItem> stored = fileTasks();
    if (index < 0 || index >= stored.size())
        return {};
    return TaskItemGadget::toVariant(stored[index]);
}

QStringList TaskFixtures::storedTitles() const
{
    return TaskStoreFixture::titles(fileTasks());
}

QVariant TaskFixtures::liveTask(const QString &taskId) const
{
    const std::optional<QUuid> id = uuidFromText(QStringView(taskId));
    // Gives an invalid variant when storedListViewModel() has not run yet, when the text is no
    // UUID, or when the list has no such task.
    const std::optional<TaskItem> task
        = m_store && id ? m_store->task(everyTypeList().id, *id) : std::nullopt;
    return task ? TaskItemGadget::toVariant(*task) : QVariant();
}

TaskFixtures::~TaskFixtures()
{
    // URL handlers are process-wide and these name `this` as receiver, so they are removed along
    // with it. The schemes must match those in catchLinks().
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TaskFixtures::catchLinks()
{
    // While set, QDesktopServices::openUrl() calls for these schemes come to this object instead
    // of the desktop. The method is looked up by its name at run time, so renaming openUrl would
    // not fail to compile here.
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
}
