/*
 * Checks the row models that views read, which are a filter proxy over one list's tasks and a
 * board proxy over the lists, together with the gadgets and field maps that carry records to a
 * view and edits back. The tests put lists and tasks in the store, load a view model from it, then
 * change search text, filters, sort or fields and compare the rows and the signals they cause.
 * Edits are judged in the held record as well as in the stored one, since both have to agree. A
 * change made to the local list home must be handed on before a view model can see it.
 */
#include "Features/TaskLists/TaskItemFilterModel.h"
#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskItemListModel.h"
#include "Features/TaskLists/TaskListBoardModel.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskListListModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Services/LocalStorage.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/Clock.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace TaskStoreFixture;

namespace {

// Reads each title through the model's index and role, as a delegate would, so the result shows
// the proxy's own order and filtering.
QStringList shownTitles(const TaskItemFilterModel &model)
{
    QStringList result;
    for (int row = 0; row < model.count(); ++row)
        result << model.data(model.index(row), TaskItemListModel::TitleRole).toString();
    return result;
}

// Makes a task whose properties already agree with its status and priority. Loading then finds
// nothing to bring in line, which the test of the shared array depends on.
TaskItem taskWith(const TaskList &list, const QString &title, qint64 position,
    TaskStatus status = TaskStatus::pending, TaskPriority priority = TaskPriority::medium)
{
    TaskItem made = task(list, title, position);
    made.status = status;
    made.priority = priority;
    // Has to follow the two assignments above, because it copies the fields as they are now into
    // the properties.
    made.syncTaskFieldsToProperties();
    return made;
}

} // namespace

// The rows views get of a list: one row model per list, filter and order as proxies over it,
// and records handed over whole and typed, never encoded and read back.
class tst_TaskItemFilterModel : public QObject
{
    Q_OBJECT

    TaskList home;

private Q_SLOTS:
    void initTestCase() { startManualClock(); }

    void init()
    {
        // The reset comes first, since it would otherwise wipe the list that is stored for the
        // test.
        resetStore();
        home = list("Home");
        storeLists({home});
    }

    // --- the filter proxy -----------------------------------------------------------------

    void theFilterShowsTheRowModelsRowsNotACopy()
    {
        // Two titles contain the search word and one of those is completed, so the search and both
        // status filters each give a different result.
        storeTasks(home,
            {taskWith(home, "Paint fence", 0), taskWith(home, "Buy paint", 1, TaskStatus::completed),
                taskWith(home, "Call plumber", 2, TaskStatus::pending, TaskPriority::high)});
        TaskListDetailViewModel viewModel(home);
        TaskItemFilterModel *filtered = viewModel.filteredTaskItemsModel();
        // Stays attached through the whole test, so the filter and order changes below are also
        // checked for consistent row signals.
        QAbstractItemModelTester tester(
            filtered, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(filtered->taskItems(), viewModel.taskItemsModel());
        // The smart order: urgent open work first, completed last.
        QCOMPARE(shownTitles(*filtered), (QStringList {"Call plumber", "Paint fence", "Buy paint"}));

        QSignalSpy reset(filtered, &QAbstractItemModel::modelReset);
        QSignalSpy changed(filtered, &QAbstractItemModel::dataChanged);
        viewModel.setSearchText("paint");
        QCOMPARE(shownTitles(*filtered), (QStringList {"Paint fence", "Buy paint"}));
        // The status filter adds to the search: Buy paint matches the text but is completed, so it
        // drops out.
        viewModel.setActiveFilterOnly(true);
        QCOMPARE(shownTitles(*filtered), QStringList {"Paint fence"});
        // The active filter has to go off before the completed one is tried, because the active
        // one wins when both are set.
        viewModel.setActiveFilterOnly(false);
        viewModel.setCompletedFilterOnly(true);
        QCOMPARE(shownTitles(*filtered), QStringList {"Buy paint"});
        viewModel.setCompletedFilterOnly(false);
        viewModel.setSearchText("");

        // An edit of the list's model is the proxy's at once, on the same row.
        const QString fence = uuidText(viewModel.taskItems().first().id);
        // The held tasks are in position order, so the first is Paint fence, while the proxy shows
        // it at row 1 behind the high-priority task.
        const int fenceRow = filtered->indexOfId(fence);
        QVERIFY(viewModel.setTaskTitle(fence, "Paint the fence"));
        QCOMPARE(filtered->indexOfId(fence), fenceRow);
        QCOMPARE(filtered->get(fenceRow).value<TaskItemGadget>().title(), QString("Paint the fence"));
        QVERIFY(changed.count() >= 1);
        // A change that moves the task in the order moves its row; the rows are not rebuilt.
        QSignalSpy moved(filtered, &QAbstractItemModel::rowsMoved);
        // Being important lifts the medium task over the high one, from row 1 to row 0. That is a
        // single row move, and the spy expects exactly one.
        QVERIFY(viewModel.setTaskImportant(fence, true));
        QCOMPARE(shownTitles(*filtered),
            (QStringList {"Paint the fence", "Call plumber", "Buy paint"}));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(viewModel.filteredTaskItems().size(), 3);
        QCOMPARE(viewModel.filteredTaskItems().first().title, QString("Paint the fence"));
    }

    void theListsSortOrdersTheProxy()
    {
        TaskList sorted = home;
        PropertyDefinition pages;
        pages.id = QUuid::createUuid();
        pages.name = "Pages";
        pages.type = PropertyType::number;
        sorted.propertyDefinitions << pages;
        // The sort refers to the definition by its id, while tasks keep their values under its
        // name, so both have to match the definition. The false asks for descending order.
        sorted.sortConfiguration = SortConfiguration {pages.id, false};
        storeLists({sorted});
        QList<TaskItem> tasks;
        const QList<std::pair<QString, double>> given {{"B", 20}, {"A", 300}, {"C", 5}};
        for (const auto &[title, count] : given) {
            // The size before the append is the next position, so the tasks get 0, 1 and 2 in the
            // order given.
            TaskItem made = taskWith(sorted, title, tasks.size());
            made.properties.insert("Pages", PropertyValue::number(count));
            tasks << made;
        }
        // This task leads both orders below for different reasons: first because it has no value
        // to sort by, then because of its high priority.
        tasks << taskWith(sorted, "No pages", tasks.size(), TaskStatus::pending,
            TaskPriority::high);
        storeTasks(sorted, tasks);
        TaskListDetailViewModel viewModel(sorted);
        // Descending by number; a task without the value stands at the far end of ascending.
        QCOMPARE(shownTitles(*viewModel.filteredTaskItemsModel()),
            (QStringList {"No pages", "A", "B", "C"}));
        // Without a sort, the smart order: the high-priority task first, then by creation.
        TaskList plain = sorted;
        plain.sortConfiguration.reset();
        // The proxy already exists and is read again afterwards, so the changed list has to reach
        // it without a new view model.
        viewModel.updateTaskList(plain);
        QCOMPARE(shownTitles(*viewModel.filteredTaskItemsModel()),
            (QStringList {"No pages", "B", "A", "C"}));
    }

    // --- typed edits ------------------------------------------------------------------------

    void aViewEditKeepsWhatItDidNotEdit()
    {
        // Fills tags, description, dates, child list fields and an extra property, none of which
        // the edit mentions. If saving dropped one of them, the comparison of whole records would
        // show it.
        TaskItem rich = taskWith(home, "Plan trip", 0);
        const QUuid tag = QUuid::createUuid();
        rich.tags = {tag};
        rich.description = QString("Flights and hotel");
        rich.dueDate = Date::fromTimeIntervalSinceReferenceDate(800000000);
        rich.childListId = QUuid::createUuid();
        rich.childListColorHex = QString("#5FBF4E");
        rich.properties.insert("Budget", PropertyValue::number(1200));
        rich.syncTaskFieldsToProperties();
        storeTasks(home, {rich});
        TaskListDetailViewModel viewModel(home);
        const TaskItem held = viewModel.taskItems().first();
        const QString id = uuidText(held.id);

        // A gadget handed to QML and back is the same record.
        const QVariant value = viewModel.taskItemsModel()->get(0);
        QCOMPARE(TaskItemGadget::fromVariant(value), std::optional<TaskItem>(held));

        // A map changes just the fields it names. The expected record is the held one with these
        // two replaced.
        QVERIFY(viewModel.updateTaskFields(id, {{"title", "Plan the trip"}, {"isImportant", true}}));
        TaskItem expected = held;
        expected.title = "Plan the trip";
        expected.isImportant = true;
        TaskItem now = viewModel.taskItems().first();
        now.updatedAt = expected.updatedAt; // the bus stamps the save
        QCOMPARE(now, expected);
        // The same comparison on the stored record shows that the file receives the whole task and
        // not just the edited fields.
        TaskItem stored = storedTasks(home.id).first();
        stored.updatedAt = expected.updatedAt;
        QCOMPARE(stored, expected);
    }

    // Each of these maps must be refused as a whole. Enum texts have to match a raw value exactly,
    // so completed fails where Completed would do, and a flag has to be a real bool instead of the
    // text true. The last row pairs a good title with a bad priority, and the title must not be
    // applied either.
    void editsOfTheWrongKindAreRefused_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::newRow("unknown field") << QVariantMap {{"colour", "red"}};
        QTest::newRow("title as a number") << QVariantMap {{"title", 3}};
        QTest::newRow("status not a raw value") << QVariantMap {{"status", "Done"}};
        QTest::newRow("status in other case") << QVariantMap {{"status", "completed"}};
        QTest::newRow("flag as text") << QVariantMap {{"isImportant", "true"}};
        QTest::newRow("position with a fraction") << QVariantMap {{"position", 1.5}};
        QTest::newRow("due date not finite")
            << QVariantMap {{"dueDate", std::numeric_limits<double>::infinity()}};
        QTest::newRow("another task's id") << QVariantMap {{"id", uuidText(QUuid::createUuid())}};
        QTest::newRow("a tag that is no id") << QVariantMap {{"tags", QStringList {"x"}}};
        QTest::newRow("good and bad together")
            << QVariantMap {{"title", "Fine"}, {"priority", "Huge"}};
    }

    void editsOfTheWrongKindAreRefused()
    {
        QFETCH(QVariantMap, changes);
        storeTasks(home, {taskWith(home, "Keep me", 0)});
        TaskListDetailViewModel viewModel(home);
        const TaskItem before = viewModel.taskItems().first();
        QVERIFY(!viewModel.updateTaskFields(uuidText(before.id), changes));
        // The held task is compared whole and the stored title as well, because a refused edit may
        // touch neither.
        QCOMPARE(viewModel.taskItems().first(), before);
        QCOMPARE(storedTasks(home.id).first().title, QString("Keep me"));
    }

    void optionalFieldsAreClearedByNullAndDatesReadTyped()
    {
        TaskItem dated = taskWith(home, "Dentist", 0);
        dated.description = QString("Bring card");
        storeTasks(home, {dated});
        TaskListDetailViewModel viewModel(home);
        const QString id = uuidText(dated.id);
        const QDateTime when = QDateTime(QDate(2027, 3, 4), QTime(9, 30), Qt::UTC);
        // An invalid QVariant is the null that clears an optional field. Leaving the key out of
        // the map would keep the old description.
        QVERIFY(viewModel.updateTaskFields(id, {{"description", QVariant()}, {"dueDate", when}}));
        const TaskItem now = viewModel.taskItems().first();
        QVERIFY(!now.description);
        QCOMPARE(now.dueDate->toDateTime(), when);
        // The stored form of a date (seconds since 2001) is read too.
        QVERIFY(viewModel.updateTaskFields(id, {{"dueDate", 0}}));
        QCOMPARE(viewModel.taskItems().first().dueDate->timeIntervalSinceReferenceDate(), 0.0);
        // Setting the priority also updates the Priority property, which is what the next check
        // reads. The lower-case text further down is refused because it is not an exact raw value.
        QVERIFY(viewModel.setTaskPriority(id, "High"));
        QCOMPARE(viewModel.taskItems().first().properties.value("Priority"),
            PropertyValue::select("High"));
        QVERIFY(!viewModel.setTaskPriority(id, "high"));
    }

    void listEditsAreTypedToo()
    {
        TaskList described = home;
        described.description = QString("Chores");
        storeLists({described});
        TaskListsViewModel lists;
        QCoro::waitFor(lists.loadTaskLists());
        const QString id = uuidText(described.id);
        // The id in the map picks the list to edit. The null clears the description, and the
        // property definitions stay because the map does not name them.
        QVERIFY(lists.updateTaskList(
            QVariantMap {{"id", id}, {"name", "House"}, {"description", QVariant()}}));
        const TaskList now = lists.taskList(described.id).value();
        QCOMPARE(now.name, QString("House"));
        QVERIFY(!now.description);
        QCOMPARE(now.propertyDefinitions, described.propertyDefinitions);
        // A text where the sort order needs a number and a mode that is no raw value are both
        // refused.
        QVERIFY(!lists.updateTaskList(QVariantMap {{"id", id}, {"sortOrder", "first"}}));
        QVERIFY(!lists.updateTaskList(QVariantMap {{"id", id}, {"expandNestedMode", "Tree"}}));
        // The gadget QML reads is the held list.
        const TaskListGadget gadget = lists.taskListById(id).value<TaskListGadget>();
        QVERIFY(gadget.isValid());
        QCOMPARE(gadget.list(), now);
        // An unknown id gives an invalid gadget, so isValid() has to be asked before the list is
        // read.
        QVERIFY(!lists.taskListById(uuidText(QUuid::createUuid())).value<TaskListGadget>().isValid());
    }

    // --- one copy -------------------------------------------------------------------------

    void aListsTasksAreHeldOnceWithTheStorage()
    {
        storeTasks(home, {taskWith(home, "A", 0), taskWith(home, "B", 1)});
        StoreFile::forgetAll();
        TaskListDetailViewModel viewModel(home);
        // Tasks that already say their system fields, in position order, are taken as read:
        // the row model's array is the storage's own, not a second copy.
        QVERIFY(viewModel.taskItems().isSharedWith(LocalStorage().loadTaskItems(home.id)));

        // Tasks that do not are brought in line, once.
        TaskItem bare = task(home, "C", 2);
        // The third task was made without the sync, so it has a status field but no Status
        // property until loading adds one.
        storeTasks(home, {taskWith(home, "A", 0), taskWith(home, "B", 1), bare});
        // The view model was built from the earlier file, so it has to be told to load the new
        // one.
        viewModel.loadTaskItems();
        QCOMPARE(viewModel.taskItems().last().properties.value("Status"),
            PropertyValue::select("Pending"));
    }

    // --- the lists' proxy -----------------------------------------------------------------

    void theBoardRowsAreTheListModelsRows()
    {
        // Garden has home as its parent, so it is no row of the board and shows up just in the
        // child count of row 0.
        TaskList work = list("Work", "#A8D5BA", 1);
        TaskList garden = list("Garden", "#5FBF4E", 2, home.id);
        // The search word below occurs in this description and in no list name, so finding Work
        // shows that descriptions are searched too.
        work.description = QString("Office and clients");
        storeLists({home, work, garden});
        TaskListsViewModel lists;
        QCoro::waitFor(lists.loadTaskLists());
        TaskListBoardModel board;
        QAbstractItemModelTester tester(
            &board, QAbstractItemModelTester::FailureReportingMode::QtTest);
        board.setViewModel(&lists);
        QCOMPARE(names(board.rows()), (QStringList {"Home", "Work"}));
        const QVariant row = board.data(board.index(1), TaskListListModel::TaskListRole);
        QCOMPARE(row.value<TaskListGadget>().list(), lists.taskList(work.id).value());
        QCOMPARE(board.data(board.index(0), TaskListBoardModel::ChildCountRole).toInt(), 1);

        // The search leaves out what does not match, by name or description.
        lists.setSearchText("client");
        QCOMPARE(names(board.rows()), QStringList {"Work"});
        // Kept rows only say whether they match, so their delegates stay.
        TaskListBoardModel marking;
        // Set while the search is still active and before the view model is given, so this board
        // fills with both rows although one does not match.
        marking.setFollowsSearch(false);
        marking.setViewModel(&lists);
        QCOMPARE(names(marking.rows()), (QStringList {"Home", "Work"}));
        // Matches are counted apart from rows. Work is row 1 of this board but match 0, and ids()
        // lists just the matching lists.
        QCOMPARE(marking.matchCount(), 1);
        QCOMPARE(marking.ids(), QStringList {uuidText(work.id)});
        QCOMPARE(marking.data(marking.index(0), TaskListBoardModel::MatchesSearchRole).toBool(),
            false);
        QCOMPARE(marking.data(marking.index(1), TaskListBoardModel::MatchIndexRole).toInt(), 0);
        // Clearing the search should change only the marks on this board, while the filtered board
        // gets its Home row back.
        QSignalSpy removed(&marking, &QAbstractItemModel::rowsRemoved);
        lists.setSearchText("");
        QCOMPARE(marking.matchCount(), 2);
        QCOMPARE(board.count(), 2);
        QCOMPARE(removed.count(), 0);
    }
};

TOVRELA_TEST_MAIN(tst_TaskItemFilterModel)
#include "tst_TaskItemFilterModel.moc"
