/*
 * Checks how dropping one list or task onto another becomes a move, from the plain index
 * arithmetic up to the stored order and the rows a board shows. The index tests call
 * dropDestination directly. The others save records through LocalStorage, load a view model from
 * them, drop by id text and read the new order back from the view model, from the store or from a
 * board on top of it. Records have to be saved before the view model loads, because it works on
 * what it loaded.
 */
#include "Features/TaskLists/TaskDropDecision.h"
#include "Features/TaskLists/TaskListBoardModel.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Services/AppUndoManager.h"
#include "Services/LocalStorage.h"
#include "Utilities/Clock.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

// The ids are random, so a test can refer to them only by their place in the returned list.
QList<QUuid> ids(int count)
{
    QList<QUuid> result;
    for (int i = 0; i < count; ++i)
        result << QUuid::createUuid();
    return result;
}

// The parent decides the role of a list: without one it is a column of the board, with one it is
// nested and is left out of the columns.
TaskList makeList(const QString &name, qint64 sortOrder, const std::optional<QUuid> &parent = {})
{
    return TaskList::create(name, std::nullopt, QStringLiteral("checklist"),
        QStringLiteral("#78B9E6"), sortOrder, parent, std::nullopt, false);
}

using TaskStoreFixture::names;
using TaskStoreFixture::titles;

} // namespace

class tst_TaskDropDecision : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The clock is fixed before the store is reset, so whatever reads it from here on gets the
        // same time.
        Clock::setManual(Date::fromTimeIntervalSinceReferenceDate(800000000));
        TaskStoreFixture::resetStore();
    }

    void cleanup() { Clock::reset(); }

    // The destination is an insertion index counted before the dragged row is taken out. Dragging
    // down gives the target's index plus one, dragging up gives the target's index. With row 0
    // dropped onto row 2 the result is 3: once row 0 is gone the target stands at 1 and the
    // dragged row lands right after it. A drop that moves nothing gives -1.
    void destination_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("onto");
        QTest::addColumn<int>("destination");
        QTest::newRow("down lands after the target") << 0 << 2 << 3;
        QTest::newRow("down onto the next one") << 0 << 1 << 2;
        QTest::newRow("down to the last place") << 1 << 3 << 4;
        QTest::newRow("up lands before the target") << 3 << 1 << 1;
        QTest::newRow("up to the first place") << 2 << 0 << 0;
        QTest::newRow("onto itself") << 2 << 2 << -1;
    }

    void destination()
    {
        QFETCH(int, from);
        QFETCH(int, onto);
        QFETCH(int, destination);
        const QList<QUuid> order = ids(4);
        QCOMPARE(TaskDropDecision::dropDestination(order, order[from], order[onto]), destination);
    }

    // An id missing on either side gives the same -1 as a drop onto itself, so one check covers
    // both cases.
    void unknownIdsMoveNothing()
    {
        const QList<QUuid> order = ids(3);
        QCOMPARE(TaskDropDecision::dropDestination(order, QUuid::createUuid(), order[0]), -1);
        QCOMPARE(TaskDropDecision::dropDestination(order, order[0], QUuid::createUuid()), -1);
    }

    // Nested lists stored between the board's columns must not shift where a column lands.
    void listDropsFollowIdentityInTheStoredOrder()
    {
        // The stored order is A, a1, B, b1, C. Dropping A onto C goes from 0 onto 2 among the
        // columns but from 0 onto 4 in the stored order, so an index of one order is wrong in the
        // other.
        TaskList a = makeList(QStringLiteral("A"), 0);
        TaskList b = makeList(QStringLiteral("B"), 2);
        TaskList c = makeList(QStringLiteral("C"), 4);
        TaskList childOfA = makeList(QStringLiteral("a1"), 1, a.id);
        TaskList childOfB = makeList(QStringLiteral("b1"), 3, b.id);
        LocalStorage().saveTaskLists({a, childOfA, b, childOfB, c});
        TaskListsViewModel lists;
        // Loading is a coroutine, and the drops need the lists to be held, so the test waits for
        // its end.
        QCoro::waitFor(lists.loadTaskLists());
        const TaskDropDecision decision;

        QVERIFY(decision.moveListOnto(&lists, uuidText(a.id), uuidText(c.id)));
        QCOMPARE(names(lists.filteredTaskLists()),
            (QStringList {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
        // The columns now read B, C, A, so this drag goes up and A lands before B.
        QVERIFY(decision.moveListOnto(&lists, uuidText(a.id), uuidText(b.id)));
        QCOMPARE(names(lists.filteredTaskLists()),
            (QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        // Onto itself, or with an id of no list: nothing moves and nothing is reported.
        QVERIFY(!decision.moveListOnto(&lists, uuidText(a.id), uuidText(a.id)));
        QVERIFY(!decision.moveListOnto(&lists, uuidText(QUuid::createUuid()), uuidText(a.id)));
        QVERIFY(!decision.moveListOnto(&lists, QStringLiteral("not an id"), uuidText(a.id)));

        // The new order is what a fresh load sees.
        TaskListsViewModel reloaded;
        QCoro::waitFor(reloaded.loadTaskLists());
        QCOMPARE(names(reloaded.filteredTaskLists()),
            (QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    }

    void taskDropsReachTheFirstAndTheLastPlace()
    {
        const TaskList list = makeList(QStringLiteral("L"), 0);
        LocalStorage().saveTaskLists({list});
        QList<TaskItem> tasks;
        for (int i = 0; i < 4; ++i) {
            TaskItem task;
            task.id = QUuid::createUuid();
            task.listId = list.id;
            task.title = QString(QChar(u'a' + i));
            task.position = i * 10; // positions need not be dense
            tasks << task;
        }
        // The tasks are saved before the view model is built, because its constructor already
        // loads them.
        LocalStorage().saveTaskItems(tasks, list.id);
        TaskListDetailViewModel detail(list);
        const TaskDropDecision decision;
        // Looks the row up at each call, so after a move the same row number gives the id of
        // another task.
        const auto id = [&](int row) {
            return uuidText(detail.taskItems().at(row).id);
        };

        QVERIFY(decision.moveTaskOnto(&detail, id(0), id(3)));
        QCOMPARE(titles(detail.taskItems()), (QStringList {"b", "c", "d", "a"}));
        // Row 3 is task a again after the first move, so this drop onto b restores the starting
        // order.
        QVERIFY(decision.moveTaskOnto(&detail, id(3), id(0)));
        QCOMPARE(titles(detail.taskItems()), (QStringList {"a", "b", "c", "d"}));
        QVERIFY(decision.moveTaskOnto(&detail, id(0), id(1)));
        QCOMPARE(titles(detail.taskItems()), (QStringList {"b", "a", "c", "d"}));
        QVERIFY(!decision.moveTaskOnto(&detail, id(1), id(1)));
        // A task of another list is not this column's to move.
        QVERIFY(!decision.moveTaskOnto(&detail, uuidText(QUuid::createUuid()), id(0)));

        QList<TaskItem> stored = LocalStorage().loadTaskItems(list.id);
        // Position decides the order, not the place in the stored array, so the array is sorted
        // before comparing.
        std::stable_sort(stored.begin(), stored.end(),
            [](const TaskItem &x, const TaskItem &y) { return x.position < y.position; });
        QCOMPARE(titles(stored), (QStringList {"b", "a", "c", "d"}));
    }

    void boardRowsFollowAReorderAsMoves()
    {
        TaskList a = makeList(QStringLiteral("A"), 0);
        TaskList b = makeList(QStringLiteral("B"), 1);
        TaskList c = makeList(QStringLiteral("C"), 2);
        TaskList nested = makeList(QStringLiteral("n"), 3, a.id);
        LocalStorage().saveTaskLists({a, b, c, nested});
        TaskListsViewModel lists;
        QCoro::waitFor(lists.loadTaskLists());
        TaskListBoardModel board;
        // Attached before the board has rows, so the filling and each later change are checked for
        // signals that disagree with the row count.
        QAbstractItemModelTester tester(
            &board, QAbstractItemModelTester::FailureReportingMode::QtTest);
        board.setViewModel(&lists);
        QCOMPARE(board.count(), 3);

        // The spies are made after the board is filled, so they count just what the drop causes. A
        // reset or a removal would make views rebuild their delegates, which a move avoids.
        QSignalSpy moved(&board, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&board, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&board, &QAbstractItemModel::rowsRemoved);
        TaskDropDecision().moveListOnto(&lists, uuidText(a.id), uuidText(c.id));
        QCOMPARE(names(board.rows()),
            (QStringList {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
        QVERIFY(moved.count() >= 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removed.count(), 0);

        // A rename is a row change; a new list an insertion.
        TaskList renamed = lists.taskList(b.id).value();
        renamed.name = QStringLiteral("Bee");
        lists.updateTaskList(renamed);
        QCOMPARE(board.data(board.index(0), TaskListListModel::NameRole).toString(),
            QStringLiteral("Bee"));
        lists.createQuickTaskList(std::nullopt);
        QCOMPARE(board.count(), 4);
        // A still stands at row 2, so the new list was added behind it. Its single child is n.
        QCOMPARE(board.data(board.index(2), TaskListBoardModel::ChildCountRole).toInt(), 1);

        // The children of one list, and one chosen list.
        TaskListBoardModel children;
        children.setViewModel(&lists);
        children.setParentListId(uuidText(a.id));
        QCOMPARE(names(children.rows()), (QStringList {QStringLiteral("n")}));
        TaskListBoardModel single;
        single.setViewModel(&lists);
        // A specific id picks its list even when that list is nested, and one deletion then
        // empties both boards.
        single.setSpecificListId(uuidText(nested.id));
        QCOMPARE(names(single.rows()), (QStringList {QStringLiteral("n")}));
        lists.deleteTaskList(nested);
        QCOMPARE(single.count(), 0);
        QCOMPARE(children.count(), 0);
    }
};

TOVRELA_TEST_MAIN(tst_TaskDropDecision)
#include "tst_TaskDropDecision.moc"
