/*
 * Checks the rules behind the task board: what a status or priority looks like, which content the
 * screen shows, how nesting is drawn and walked, and what edits from columns and rows do. The rule
 * tests pass values in and compare what comes back. The edit tests first write lists and tasks
 * through `LocalStorage`, then build view models that load them, so saving has to come first. An
 * edit goes through `TaskBoardRules` to the view model, and the result is checked both in the view
 * model's held copy and in storage, in some tests also against the shared `AppUndoManager`.
 */
#include "Features/TaskLists/TaskBoardRules.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Services/AppUndoManager.h"
#include "Services/LocalStorage.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorTheme.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// An empty description is stored as no description at all, so lists made with a name only have
// nothing there for a search to match.
TaskList makeList(const QString &name, const std::optional<QUuid> &parent = std::nullopt,
    const QString &description = QString())
{
    return TaskList::create(name,
        description.isEmpty() ? std::nullopt : std::optional<QString>(description),
        QStringLiteral("checklist"), QStringLiteral("#78B9E6"), 0, parent, std::nullopt, false);
}

// The status and the other fields are set, but the property map is not filled from them; a test
// that looks at properties calls `syncTaskFieldsToProperties` itself. The caller chooses
// positions, which have to differ for the stored order to mean anything.
TaskItem makeTask(const TaskList &list, const QString &title, qint64 position,
    TaskStatus status = TaskStatus::pending)
{
    TaskItem task;
    task.id = QUuid::createUuid();
    task.listId = list.id;
    task.title = title;
    task.status = status;
    task.position = position;
    task.createdAt = Clock::now();
    task.updatedAt = Clock::now();
    return task;
}

QStringList titles(const TaskListDetailViewModel &viewModel)
{
    QStringList result;
    for (const TaskItem &task : viewModel.taskItems())
        result << task.title;
    return result;
}

// The tasks as stored in the list's file, in position order.
QStringList storedTitles(const QUuid &listId)
{
    // Storage is read anew and sorted here, so the result does not depend on the order of entries
    // in the file. The sort is stable: tasks with equal positions keep the order in which they
    // were loaded.
    QList<TaskItem> tasks = LocalStorage().loadTaskItems(listId);
    std::stable_sort(tasks.begin(), tasks.end(),
        [](const TaskItem &a, const TaskItem &b) { return a.position < b.position; });
    QStringList result;
    for (const TaskItem &task : tasks)
        result << task.title;
    return result;
}

} // namespace

class tst_TaskBoardRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row. The clock stands still until a test
    // advances it, so dates computed from `Clock::now()` at different moments of a test agree
    // exactly.
    void init()
    {
        Clock::setManual(Date::fromTimeIntervalSinceReferenceDate(800000000));
        TaskStoreFixture::resetStore();
    }

    // Qt Test calls this after a failed test too, so the stopped clock does not reach the next
    // one.
    void cleanup() { Clock::reset(); }

    // Only three statuses form the cycle: Pending, In Progress, Completed, and back to Pending.
    // Cancelled and Blocked are not reached by clicking, but a click on either leads into the
    // cycle at Pending.
    void statusCycle_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("color");
        QTest::newRow("pending") << "Pending"
                                 << "In Progress"
                                 << "circle" << ColorTheme::secondaryText();
        QTest::newRow("in progress") << "In Progress"
                                     << "Completed"
                                     << "arrow.clockwise.circle" << ColorTheme::info();
        QTest::newRow("completed") << "Completed"
                                   << "Pending"
                                   << "checkmark.circle.fill" << ColorTheme::success();
        QTest::newRow("cancelled") << "Cancelled"
                                   << "Pending"
                                   << "xmark.circle" << ColorTheme::secondaryText();
        QTest::newRow("blocked") << "Blocked"
                                 << "Pending"
                                 << "exclamationmark.circle" << ColorTheme::warning();
    }

    void statusCycle()
    {
        QFETCH(QString, status);
        QFETCH(QString, next);
        QFETCH(QString, symbol);
        QFETCH(QColor, color);
        QCOMPARE(TaskBoardRules::nextStatus(status), next);
        QCOMPARE(TaskBoardRules::statusSymbol(status), symbol);
        QCOMPARE(TaskBoardRules::statusColor(status), color);
    }

    // An empty symbol means that no icon is drawn. Urgent is expected to have none, although High
    // has one.
    void priorityIndicator_data()
    {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("low") << "Low"
                             << "arrow.down.circle";
        QTest::newRow("medium") << "Medium"
                                << "";
        QTest::newRow("high") << "High"
                              << "exclamationmark.circle.fill";
        QTest::newRow("urgent draws nothing") << "Urgent"
                                              << "";
    }

    void priorityIndicator()
    {
        QFETCH(QString, priority);
        QFETCH(QString, symbol);
        QCOMPARE(TaskBoardRules::prioritySymbol(priority), symbol);
    }

    // The alphas fit 255 times (1 - 0.1 per level), not below 0.3, with the fraction dropped:
    // depth 1 gives 229.5 and so 229, depth 7 gives 76.5 and so 76, and depth 20 stays at 76.
    // Depth 6 expects 101 and not 102, which is what dropping the fraction gives when 1 - 6 * 0.1
    // comes out just below 0.4 in doubles.
    void depthShadeFadesTheListColour_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("alpha");
        QTest::newRow("0") << 0 << 255;
        QTest::newRow("1") << 1 << 229;
        QTest::newRow("3") << 3 << 178;
        QTest::newRow("6") << 6 << 101;
        QTest::newRow("7") << 7 << 76;
        QTest::newRow("20") << 20 << 76;
    }

    void depthShadeFadesTheListColour()
    {
        QFETCH(int, depth);
        QFETCH(int, alpha);
        const QColor shade = TaskBoardRules::depthShadeColor(QStringLiteral("#78B9E6"), depth);
        // The colour stays the list's own; only its opacity falls.
        QCOMPARE(shade.red(), 0x78);
        QCOMPARE(shade.green(), 0xB9);
        QCOMPARE(shade.blue(), 0xE6);
        QCOMPARE(shade.alpha(), alpha);
    }

    // The two values stop growing at different depths: there are at most six marks, while the
    // opacity rises by a tenth per level up to 1.0. At depth 7 the marks have already stopped at
    // 6, but the bar still gets darker.
    void depthMarks_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("marks");
        QTest::addColumn<double>("opacity");
        QTest::newRow("0") << 0 << 0 << 0.0;
        QTest::newRow("3") << 3 << 3 << 0.3;
        QTest::newRow("7") << 7 << 6 << 0.7;
        QTest::newRow("12") << 12 << 6 << 1.0;
    }

    void depthMarks()
    {
        QFETCH(int, depth);
        QFETCH(int, marks);
        QFETCH(double, opacity);
        QCOMPARE(TaskBoardRules::depthMarkCount(depth), marks);
        // qFuzzyCompare works relative to the size of its arguments and is of no use when one of
        // them is 0, as at depth 0. Adding 1 to both sides moves the comparison away from zero.
        QVERIFY(qFuzzyCompare(TaskBoardRules::depthBarOpacity(depth) + 1, opacity + 1));
    }

    // Loading is shown only while there are no lists; with lists in hand a reload leaves the
    // current content in place. A search at the top looks at names and descriptions of top-level
    // lists, and under a root at that root's children, not at the root itself. A root that no
    // longer exists gives a content of its own instead of falling back to the top.
    void screenContent_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("root"); // "" none, "top", "child", "gone"
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("noLists");
        QTest::addColumn<QString>("content");
        QTest::newRow("loading, nothing loaded yet") << true << ""
                                                     << "" << true << "loading";
        QTest::newRow("reloading keeps the presentation") << true << ""
                                                          << "" << false << "presentation";
        QTest::newRow("reloading keeps the rooted list") << true << "child"
                                                         << "" << false << "rooted";
        QTest::newRow("lists") << false << ""
                               << "" << false << "presentation";
        QTest::newRow("no lists") << false << ""
                                  << "" << true << "empty";
        QTest::newRow("no lists, a search") << false << ""
                                            << "x" << true << "noResults";
        QTest::newRow("search matches a description") << false << ""
                                                      << "errands" << false << "presentation";
        QTest::newRow("search is case-insensitive") << false << ""
                                                    << "HOME" << false << "presentation";
        QTest::newRow("search matches nothing") << false << ""
                                                << "zzz" << false << "noResults";
        // The search text is used as typed. A single blank is therefore a real search, and as
        // neither "Home" nor "Errands" contains one, nothing matches.
        QTest::newRow("search untrimmed") << false << ""
                                          << " " << false << "noResults";
        QTest::newRow("nested names are not searched at the top")
            << false << ""
            << "Garden" << false << "noResults";
        QTest::newRow("rooted") << false << "top"
                                << "" << false << "rooted";
        QTest::newRow("rooted search looks at children") << false << "top"
                                                         << "Gar" << false << "rooted";
        QTest::newRow("rooted search without a match") << false << "top"
                                                       << "Home" << false << "noResults";
        // A list without children still shows as rooted, because an empty result counts as
        // "noResults" only when a search is active.
        QTest::newRow("rooted at a leaf, no search") << false << "child"
                                                     << "" << false << "rooted";
        QTest::newRow("root gone") << false << "gone"
                                   << "" << false << "missingRoot";
    }

    void screenContent()
    {
        QFETCH(bool, loading);
        QFETCH(QString, root);
        QFETCH(QString, search);
        QFETCH(bool, noLists);
        QFETCH(QString, content);
        const TaskList home
            = makeList(QStringLiteral("Home"), std::nullopt, QStringLiteral("Errands"));
        const TaskList garden = makeList(QStringLiteral("Garden"), home.id);
        const QList<TaskList> lists = noLists ? QList<TaskList> {} : QList<TaskList> {home, garden};
        // The lists get new ids in each run, so a row names its root by a word that is turned into
        // an id here. "gone" gets an id that belongs to neither list.
        std::optional<QUuid> rootId;
        if (root == QLatin1String("top"))
            rootId = home.id;
        else if (root == QLatin1String("child"))
            rootId = garden.id;
        else if (root == QLatin1String("gone"))
            rootId = QUuid::createUuid();
        QCOMPARE(TaskBoardRules::screenContent(loading, rootId, lists, search), content);
    }

    void breadcrumbIsOutermostFirstAndEndsAtALoop()
    {
        TaskList a = makeList(QStringLiteral("A"));
        TaskList b = makeList(QStringLiteral("B"), a.id);
        TaskList c = makeList(QStringLiteral("C"), b.id);
        QStringList names;
        // The lists are passed innermost first, so the expected order can only come from following
        // the parent links. C itself is not part of its own ancestors.
        for (const TaskList &list : TaskBoardRules::breadcrumbAncestors({c, b, a}, c.id))
            names << list.name;
        QCOMPARE(names, (QStringList {QStringLiteral("A"), QStringLiteral("B")}));

        // A damaged file whose chain loops: finite, and the list is not its own ancestor.
        a.parentListId = c.id;
        names.clear();
        // The chain is now C, B, A and C again. The walk has to stop on meeting the starting list,
        // which leaves the same two ancestors as before the loop; without that stop it would not
        // end.
        for (const TaskList &list : TaskBoardRules::breadcrumbAncestors({a, b, c}, c.id))
            names << list.name;
        QCOMPARE(names, (QStringList {QStringLiteral("A"), QStringLiteral("B")}));
        // An id that is not among the lists has no ancestors, and asking for it is not an error.
        QVERIFY(TaskBoardRules::breadcrumbAncestors({a}, QUuid::createUuid()).isEmpty());
    }

    // The level is the index of a column in the path, counted from 0 at the root. Picking in a
    // column keeps the path up to and including that column, drops what was open to its right and
    // appends the pick: level 1 of R, C, D with X gives R, C, X. `pathUpTo` does the same without
    // the append, so it keeps level + 1 entries.
    void nestedPath_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QStringList>("upTo");
        const QStringList rcd {QStringLiteral("R"), QStringLiteral("C"), QStringLiteral("D")};
        QTest::newRow("pick in the root's column")
            << rcd << 0 << QStringList {"R", "X"} << QStringList {"R"};
        QTest::newRow("pick at the deepest column")
            << rcd << 2 << QStringList {"R", "C", "D", "X"} << QStringList {"R", "C", "D"};
        QTest::newRow("crumb in the middle")
            << rcd << 1 << QStringList {"R", "C", "X"} << QStringList {"R", "C"};
    }

    void nestedPath()
    {
        QFETCH(QStringList, path);
        QFETCH(int, level);
        QFETCH(QStringList, picked);
        QFETCH(QStringList, upTo);
        QCOMPARE(TaskBoardRules::pathAfterPicking(path, level, QStringLiteral("X")), picked);
        QCOMPARE(TaskBoardRules::pathUpTo(path, level), upTo);
    }

    void openCountCountsEverythingButCompleted()
    {
        const TaskList list = makeList(QStringLiteral("L"));
        // Cancelled and blocked tasks count as open, so three tasks with one completed give 2.
        QCOMPARE(TaskBoardRules::openCount({makeTask(list, "a", 0, TaskStatus::completed),
                     makeTask(list, "b", 1, TaskStatus::cancelled),
                     makeTask(list, "c", 2, TaskStatus::blocked)}),
            2);
        QCOMPARE(TaskBoardRules::openCount({}), 0);
    }

    void displayedPropertiesSkipImportantEmptyAndDash()
    {
        TaskList list = makeList(QStringLiteral("L"));
        // A copy of an existing definition supplies the remaining fields; the new id and name make
        // it a separate property. It needs a definition of its own, or its absence from the chips
        // would prove nothing about the name being skipped.
        PropertyDefinition important = list.propertyDefinitions.first();
        important.id = QUuid::createUuid();
        important.name = QStringLiteral("Important");
        list.propertyDefinitions << important;
        TaskItem task = makeTask(list, QStringLiteral("t"), 0);
        // This writes Status and Priority from the task's fields into the property map, and those
        // are the two chips expected below. The dash set for Estimated Time afterwards stands for
        // no value, so that property is left out just as an unset one is.
        task.syncTaskFieldsToProperties();
        task.properties.insert(
            QStringLiteral("Important"), PropertyValue::text(QStringLiteral("x")));
        task.properties.insert(
            QStringLiteral("Estimated Time"), PropertyValue::text(QStringLiteral("-")));
        QStringList names;
        for (const QVariant &chip : TaskBoardRules::displayedProperties(list, task))
            names << chip.toMap().value(QStringLiteral("name")).toString();
        QCOMPARE(names, (QStringList {QStringLiteral("Status"), QStringLiteral("Priority")}));
    }

    void listEditsKeepWhatIsLeftEmpty()
    {
        TaskList list = makeList(QStringLiteral("Work"), std::nullopt, QStringLiteral("Old"));
        list.icon.reset();
        // Empty arguments do not all mean the same: an empty name or colour keeps the old value,
        // while an empty description removes it. The icon was cleared beforehand, so finding
        // "checklist" shows that the argument was applied.
        const TaskList unchanged = TaskBoardRules::editedList(
            list, QString(), QString(), QStringLiteral("checklist"), QString());
        QCOMPARE(unchanged.name, QStringLiteral("Work"));
        QVERIFY(!unchanged.description);
        QCOMPARE(unchanged.icon, std::optional<QString>(QStringLiteral("checklist")));
        QCOMPARE(unchanged.color, list.color);
        QCOMPARE(unchanged.updatedAt, list.updatedAt);
        const TaskList edited = TaskBoardRules::editedList(list, QStringLiteral("  Spaces  "),
            QStringLiteral("New"), QStringLiteral("cart"), QStringLiteral("#C7513A"));
        // The name is taken with its blanks here, unlike in `renameList`, which trims.
        QCOMPARE(edited.name, QStringLiteral("  Spaces  "));
        QCOMPARE(edited.description, std::optional<QString>(QStringLiteral("New")));
        QCOMPARE(edited.color, QStringLiteral("#C7513A"));
    }

    // Trimming comes before the comparison with the old name, so " Work " counts as the same name
    // and changes nothing.
    void renameListTrimsAndIgnoresBlankOrSame_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("changed");
        QTest::newRow("trimmed") << "  Errands \n"
                                 << "Errands" << true;
        QTest::newRow("blank keeps the name") << "   "
                                              << "Work" << false;
        QTest::newRow("same name") << " Work "
                                   << "Work" << false;
    }

    void renameListTrimsAndIgnoresBlankOrSame()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, changed);
        LocalStorage().saveTaskLists({makeList(QStringLiteral("Work"))});
        TaskListsViewModel lists;
        // Loading is a coroutine; waitFor runs an event loop until it has finished, so the list
        // can be read on the next line.
        QCoro::waitFor(lists.loadTaskLists());
        const QString id = uuidText(lists.taskLists().first().id);
        QCOMPARE(TaskBoardRules().renameList(&lists, id, typed), changed);
        QCOMPARE(lists.taskLists().first().name, stored);
        QCOMPARE(LocalStorage().loadTaskLists().first().name, stored);
        // A rename that changes nothing must not leave an undo step behind either, or the user's
        // next Undo would appear to do nothing. The check relies on the history being empty when
        // the row starts.
        QCOMPARE(AppUndoManager::shared().canUndo(), changed);
    }

    void rowEditsStartFromTheHeldTask()
    {
        const TaskList list = makeList(QStringLiteral("L"));
        LocalStorage().saveTaskLists({list});
        LocalStorage().saveTaskItems({makeTask(list, QStringLiteral("One"), 0)}, list.id);
        // The view model has its tasks as soon as it is constructed, so both saves above must
        // already have been made.
        TaskListDetailViewModel detail(list);
        const QString id = uuidText(detail.taskItems().first().id);
        const TaskBoardRules rules;

        // Three presses bring a pending task back to pending; the time stamp is the bus's.
        QVERIFY(rules.cycleStatus(&detail, id));
        QCOMPARE(detail.taskItems().first().status, TaskStatus::inProgress);
        // A star press made after another edit keeps that edit (no stale copy).
        Clock::advance(60);
        QVERIFY(rules.toggleImportance(&detail, id));
        // Toggling the star starts from the task as held now. Had it started from a copy taken
        // before the status click, the task would be back at pending here.
        QCOMPARE(detail.taskItems().first().status, TaskStatus::inProgress);
        QVERIFY(detail.taskItems().first().isImportant);
        QVERIFY(rules.cycleStatus(&detail, id));
        // The second and third presses go from In Progress to Completed and on to Pending. The
        // star set in between has to survive them.
        QVERIFY(rules.cycleStatus(&detail, id));
        QCOMPARE(detail.taskItems().first().status, TaskStatus::pending);
        QVERIFY(detail.taskItems().first().isImportant);

        // A blank title keeps the old one, in memory and in the file.
        QVERIFY(!rules.renameTask(&detail, id, QStringLiteral("   ")));
        // The file below must contain this title alone, which also shows that the blank attempt
        // before it wrote nothing.
        QVERIFY(rules.renameTask(&detail, id, QStringLiteral("Renamed")));
        QCOMPARE(storedTitles(list.id), (QStringList {QStringLiteral("Renamed")}));
        const TaskItem stored = LocalStorage().loadTaskItems(list.id).first();
        QVERIFY(stored.isImportant);
        QCOMPARE(stored.status, TaskStatus::pending);
        // An id that matches no task returns false and leaves the tasks alone.
        QVERIFY(!rules.cycleStatus(&detail, uuidText(QUuid::createUuid())));
    }

    // Every field edit a row makes leaves the held task's Status, Priority and Due Date
    // properties saying what its fields say: the chips show the new value, and a later save of
    // the held task (a reorder writes them all) never writes the old one back.
    void rowEditsKeepTheSystemPropertiesInStep_data()
    {
        // Each word selects an edit in the test body. The chip is compared as a prefix, so the due
        // date row does not depend on how a date is written. The star has no chip of its own here;
        // its row checks that the status chip is still right afterwards.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("chip"); // the chip that must be shown afterwards, "" none
        QTest::newRow("status click") << "cycle"
                                      << "Status: In Progress";
        QTest::newRow("status from the keyboard") << "status"
                                                  << "Status: Blocked";
        QTest::newRow("star") << "star"
                              << "Status: Pending";
        QTest::newRow("priority") << "priority"
                                  << "Priority: Urgent";
        QTest::newRow("due date set") << "due"
                                      << "Due Date: ";
        QTest::newRow("due date cleared") << "undue"
                                          << "";
    }

    void rowEditsKeepTheSystemPropertiesInStep()
    {
        QFETCH(QString, edit);
        QFETCH(QString, chip);
        const TaskList list = makeList(QStringLiteral("L"));
        LocalStorage().saveTaskLists({list});
        // Both tasks are stored with fields and properties already in agreement, so a mismatch
        // found later was caused by the edit. The first one has a due date from the start, which
        // gives the clearing row something to clear.
        TaskItem first = makeTask(list, QStringLiteral("One"), 0);
        first.dueDate = Clock::now().addingTimeInterval(86400);
        first.syncTaskFieldsToProperties();
        TaskItem second = makeTask(list, QStringLiteral("Two"), 1);
        second.syncTaskFieldsToProperties();
        LocalStorage().saveTaskItems({first, second}, list.id);
        TaskListDetailViewModel detail(list);
        const QString id = uuidText(first.id);
        const TaskBoardRules rules;

        // This is a copy, so changing its due date does not touch the view model until
        // `updateTaskItem` hands it back. The first four edits do not use it.
        TaskItem held = *detail.taskItem(first.id);
        if (edit == u"cycle") {
            QVERIFY(rules.cycleStatus(&detail, id));
        } else if (edit == u"status") {
            QVERIFY(detail.setTaskStatus(id, QStringLiteral("Blocked")));
        } else if (edit == u"star") {
            QVERIFY(rules.toggleImportance(&detail, id));
        } else if (edit == u"priority") {
            QVERIFY(detail.setTaskPriority(id, QStringLiteral("Urgent")));
        } else if (edit == u"due") {
            // Three days ahead instead of the stored one day, so an old date left in the
            // properties would be noticed.
            held.dueDate = Clock::now().addingTimeInterval(3 * 86400);
            detail.updateTaskItem(held);
        } else {
            held.dueDate.reset();
            detail.updateTaskItem(held);
        }

        // A task is in step when Status and Priority hold the raw values of its fields and Due
        // Date matches its field. Without a due date the key must be missing altogether; a key
        // with an empty value counts as a mismatch.
        const auto inStep = [](const TaskItem &task) {
            if (task.properties.value(QStringLiteral("Status"))
                != PropertyValue::select(rawValue(task.status)))
                return false;
            if (task.properties.value(QStringLiteral("Priority"))
                != PropertyValue::select(rawValue(task.priority)))
                return false;
            const auto due = task.properties.constFind(QStringLiteral("Due Date"));
            if (!task.dueDate)
                return due == task.properties.cend();
            // The end check comes first, because the iterator may be dereferenced only if the key
            // was found.
            return due != task.properties.cend() && *due == PropertyValue::date(*task.dueDate);
        };
        QVERIFY(inStep(*detail.taskItem(first.id)));
        const QStringList chips = rules.chipTexts(&detail, id, {}, {});
        if (chip.isEmpty()) {
            // Joining the chips lets one search cover them all; no chip may mention the due date
            // once it has been cleared.
            QVERIFY(!chips.join(u'|').contains(QStringLiteral("Due Date")));
        } else {
            QVERIFY2(std::any_of(chips.cbegin(), chips.cend(),
                         [&](const QString &text) { return text.startsWith(chip); }),
                qPrintable(chips.join(u'|')));
        }

        // A reorder saves the held tasks as they are.
        QVERIFY(detail.moveTaskItem(id, 2));
        // The move took the first of two tasks to index 2, the place after the last one. Both
        // tasks are checked in storage, since the reorder writes the untouched one as well.
        const QList<TaskItem> stored = LocalStorage().loadTaskItems(list.id);
        QCOMPARE(stored.size(), 2);
        for (const TaskItem &task : stored)
            QVERIFY2(inStep(task), qPrintable(task.title));
        // The move has changed the order, so the task is found by its id and not by its place.
        const auto storedFirst = std::find_if(stored.cbegin(), stored.cend(),
            [&](const TaskItem &task) { return task.id == first.id; });
        QCOMPARE(storedFirst->status, detail.taskItem(first.id)->status);
        QCOMPARE(storedFirst->priority, detail.taskItem(first.id)->priority);
        QCOMPARE(storedFirst->dueDate, detail.taskItem(first.id)->dueDate);
    }

    void duplicateLandsJustAfterItsSource()
    {
        const TaskList list = makeList(QStringLiteral("L"));
        LocalStorage().saveTaskLists({list});
        LocalStorage().saveTaskItems(
            {makeTask(list, QStringLiteral("A"), 0), makeTask(list, QStringLiteral("B"), 1),
                makeTask(list, QStringLiteral("C"), 2)},
            list.id);
        TaskListDetailViewModel detail(list);
        const TaskBoardRules rules;
        QVERIFY(rules.duplicateTask(&detail, uuidText(detail.taskItems().at(0).id)));
        // A, B and C start at 0, 1 and 2. The copy of A takes 1, and B and C move on to 2 and 3.
        // The same order is expected in memory and in storage, where it is derived from the
        // positions, so a copy sharing a position with its neighbour could come out in the wrong
        // place.
        const QStringList expected {QStringLiteral("A"), QStringLiteral("A (Copy)"),
            QStringLiteral("B"), QStringLiteral("C")};
        QCOMPARE(titles(detail), expected);
        QCOMPARE(storedTitles(list.id), expected);
        // Positions equal the indices again after the insertion, without gaps or duplicates.
        for (int i = 0; i < int(detail.taskItems().size()); ++i)
            QCOMPARE(detail.taskItems().at(i).position, qint64(i));
        // The last task's copy stays last.
        QVERIFY(rules.duplicateTask(&detail, uuidText(detail.taskItems().constLast().id)));
        QCOMPARE(titles(detail).constLast(), QStringLiteral("C (Copy)"));
    }

    // What the screen does from its columns and rows goes on the app-wide history, and one
    // Undo after another walks it back, on disk as well.
    void screenChangesUndoInTurn()
    {
        // The list is saved and loaded first, so the name and colour compared after the last undos
        // are those that storage held at the start.
        LocalStorage().saveTaskLists({makeList(QStringLiteral("Work"))});
        TaskListsViewModel lists;
        QCoro::waitFor(lists.loadTaskLists());
        const TaskList work = lists.taskLists().first();
        const QString listId = uuidText(work.id);
        TaskListDetailViewModel detail(work);
        const TaskBoardRules rules;
        AppUndoManager &undo = AppUndoManager::shared();
        // The history is shared by the whole process, so it is emptied here to make the count of
        // steps below exact.
        undo.resetForTesting();

        QVERIFY(rules.renameList(&lists, listId, QStringLiteral("Office")));
        // The name passed is the one the list already has, so this step is about icon and colour.
        // Undoing it must bring the old colour back but leave "Office", which belongs to the step
        // before.
        QVERIFY(rules
                     .saveListEdits(&lists, listId, QStringLiteral("Office"), QString(),
                         QStringLiteral("cart"), QStringLiteral("#C7513A"))
                     .value<TaskListGadget>()
                     .isValid());
        const QString taskId = detail.createTaskItem(QStringLiteral("Draft"));
        QVERIFY(rules.cycleStatus(&detail, taskId));
        QVERIFY(rules.toggleImportance(&detail, taskId));
        QVERIFY(rules.renameTask(&detail, taskId, QStringLiteral("Final")));
        // One step for each action: list rename, list edit, task creation, status, star and task
        // rename.
        QCOMPARE(undo.undoStackNames().size(), 6);

        // Reads storage anew on every call, so each check sees what the undo wrote and not what
        // the view model holds. It needs at least one stored task, and so it is not used once the
        // creation has been undone.
        const auto storedTask = [&] {
            return LocalStorage().loadTaskItems(work.id).first();
        };
        // Steps come off in reverse order: title, star, status, then the task itself, the list's
        // colour and finally its name. Undo is asynchronous, so each one is waited for before
        // storage is read.
        QCoro::waitFor(undo.undo());
        QCOMPARE(storedTask().title, QStringLiteral("Draft"));
        QCoro::waitFor(undo.undo());
        QVERIFY(!storedTask().isImportant);
        QCoro::waitFor(undo.undo());
        QCOMPARE(storedTask().status, TaskStatus::pending);
        QCoro::waitFor(undo.undo());
        QVERIFY(LocalStorage().loadTaskItems(work.id).isEmpty());
        QCoro::waitFor(undo.undo());
        QCOMPARE(LocalStorage().loadTaskLists().first().color, work.color);
        QCOMPARE(LocalStorage().loadTaskLists().first().name, QStringLiteral("Office"));
        QCoro::waitFor(undo.undo());
        QCOMPARE(LocalStorage().loadTaskLists().first().name, QStringLiteral("Work"));
        QVERIFY(!undo.canUndo());
        // A single redo replays the oldest step, the rename to "Office", which shows that undoing
        // everything kept the steps for redo.
        QCoro::waitFor(undo.redo());
        QCOMPARE(LocalStorage().loadTaskLists().first().name, QStringLiteral("Office"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output is included below, after the class
// definition it refers to.
TOVRELA_TEST_MAIN(tst_TaskBoardRules)
#include "tst_TaskBoardRules.moc"
