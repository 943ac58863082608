/*
 * Checks which task lists the sidebar shows and where the user stands among them. The static
 * functions work out children, breadcrumbs and paths from a flat collection of lists linked by
 * parentListId. A navigator object holds the changing state: a root for the standard view and an
 * expanded path for the nested view, with a mode switch that clears both. The mode is also written
 * to the settings, so these are emptied before each test to start in the standard view.
 */
#include "Features/EdgeToggle/SidebarSettings.h"
#include "Features/EdgeToggle/SidebarTaskListNavigator.h"
#include "Models/JSONCoding.h"
#include "tests/support/StorageFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>
#include <QtTest>

using StorageFixtures::makeList;

namespace {

// Links the new list by the parent's id alone and leaves the parent untouched, so the parent must
// have its final id before this is called.
TaskList child(const QString &name, const TaskList &parent, qint64 sortOrder)
{
    TaskList list = makeList(name);
    list.parentListId = parent.id;
    list.sortOrder = sortOrder;
    return list;
}

// Keeps the order of the lists, so comparing the names checks the order as well as the content.
QStringList names(const QList<TaskList> &lists)
{
    QStringList result;
    for (const TaskList &list : lists)
        result << list.name;
    return result;
}

} // namespace

class tst_SidebarTaskListNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QSettings().clear(); }

    void aRootShowsItselfThenItsChildrenBySortOrder()
    {
        const TaskList root = makeList(QStringLiteral("Root"));
        const TaskList other = makeList(QStringLiteral("Other"));
        const TaskList three = child(QStringLiteral("three"), root, 3);
        const TaskList oneFirst = child(QStringLiteral("one first"), root, 1);
        const TaskList oneSecond = child(QStringLiteral("one second"), root, 1);
        const TaskList grandchild = child(QStringLiteral("grandchild"), oneFirst, 0);
        // Deliberately out of order, with "three" ahead of the lists that sort before it. "one
        // first" and "one second" share sort order 1, so their position here decides which comes
        // first: the sort must be stable.
        const QList<TaskList> lists {other, three, root, oneFirst, grandchild, oneSecond};

        // The grandchild is missing from the result because only direct children are shown.
        QCOMPARE(names(SidebarTaskListNavigator::listsForStandardView(lists, {other, root}, root.id)),
            (QStringList {"Root", "one first", "one second", "three"}));
        // No root: the top-level lists as given.
        QCOMPARE(names(SidebarTaskListNavigator::listsForStandardView(lists, {other, root}, std::nullopt)),
            (QStringList {"Other", "Root"}));
        // A root that was deleted: only the children still pointing at it.
        QList<TaskList> withoutRoot = lists;
        withoutRoot.removeIf([&root](const TaskList &list) { return list.id == root.id; });
        // "Other" does not appear, so a missing root does not fall back to the top-level lists.
        QCOMPARE(names(SidebarTaskListNavigator::listsForStandardView(withoutRoot, {other}, root.id)),
            (QStringList {"one first", "one second", "three"}));
    }

    void breadcrumbsRunFromTheOutermostAncestor()
    {
        const TaskList top = makeList(QStringLiteral("Top"));
        const TaskList middle = child(QStringLiteral("Middle"), top, 0);
        const TaskList chosen = child(QStringLiteral("Chosen"), middle, 0);
        // Given from the inside out, so the expected order can come only from the parent links.
        const QList<TaskList> lists {chosen, middle, top};
        QCOMPARE(names(SidebarTaskListNavigator::ancestorsOutermostFirst(lists, chosen.id)),
            (QStringList {"Top", "Middle"}));
        // This order differs from the breadcrumbs: ancestors run from the nearest outwards, and
        // the chosen list itself comes last.
        QCOMPARE(SidebarTaskListNavigator::navigationPathFor(lists, chosen.id),
            (QList<QUuid> {middle.id, top.id, chosen.id}));
        // An unknown id gives an empty path, not a path holding just that id.
        QVERIFY(SidebarTaskListNavigator::navigationPathFor(lists, QUuid::createUuid()).isEmpty());
    }

    // Parent links that loop (A under B under C under A) end at the first repeat.
    void aLoopingParentChainEndsAtTheFirstRepeat()
    {
        TaskList a = makeList(QStringLiteral("A"));
        TaskList b = makeList(QStringLiteral("B"));
        TaskList c = makeList(QStringLiteral("C"));
        // The links are set after all three lists exist, because a loop needs the id of a list
        // made later.
        a.parentListId = b.id;
        b.parentListId = c.id;
        c.parentListId = a.id;
        const QList<TaskList> lists {a, b, c};
        // From A the walk meets B, then C, then A again, where it stops. A is left out of its own
        // ancestors.
        QCOMPARE(names(SidebarTaskListNavigator::ancestorsOutermostFirst(lists, a.id)),
            (QStringList {"C", "B"}));
        QCOMPARE(SidebarTaskListNavigator::navigationPathFor(lists, a.id),
            (QList<QUuid> {b.id, c.id, a.id}));
        // A list that is its own parent has no ancestors.
        TaskList self = makeList(QStringLiteral("Self"));
        // The starting list counts as visited from the beginning, otherwise it would be listed
        // once as its own ancestor.
        self.parentListId = self.id;
        QVERIFY(SidebarTaskListNavigator::ancestorsOutermostFirst({self}, self.id).isEmpty());
    }

    void nestedNavigation()
    {
        SidebarTaskListNavigator navigator;
        const QString a = uuidText(QUuid::createUuid());
        const QString b = uuidText(QUuid::createUuid());
        const QString c = uuidText(QUuid::createUuid());
        // Starts a new path with this one entry; a later call replaces the whole path instead of
        // adding to it.
        navigator.selectTopLevel(a);
        QCOMPARE(navigator.expandedPath(), QStringList {a});
        QCOMPARE(navigator.nestedCardDepth(), 1);
        navigator.navigateToChild(b);
        navigator.navigateToChild(c);
        QCOMPARE(navigator.expandedPath(), (QStringList {a, b, c}));
        QCOMPARE(navigator.nestedCardDepth(), 3);
        // The argument is the index of the last entry to keep, not a length: 2 keeps three entries
        // and 0 keeps one. An index past the end, such as 5, changes nothing.
        navigator.truncatePath(2); // the last entry: unchanged
        QCOMPARE(navigator.expandedPath().size(), 3);
        navigator.truncatePath(0);
        QCOMPARE(navigator.expandedPath(), QStringList {a});
        navigator.truncatePath(5);
        QCOMPARE(navigator.expandedPath(), QStringList {a});
        navigator.selectTopLevel(b);
        QCOMPARE(navigator.expandedPath(), QStringList {b});
        navigator.goHome();
        QVERIFY(navigator.expandedPath().isEmpty());
        // Text that is no list id is ignored.
        navigator.navigateToChild(QStringLiteral("not an id"));
        QVERIFY(navigator.expandedPath().isEmpty());
    }

    void leavingAPresentationClearsItsNavigation()
    {
        SidebarTaskListNavigator navigator;
        const QUuid root = QUuid::createUuid();
        navigator.setRoot(root);
        QCOMPARE(navigator.currentRootListId(), uuidText(root));
        QVERIFY(!navigator.useNestedView());
        // In the standard view a new list goes under the current root; after the switch to the
        // nested view it goes under the selected list.
        QCOMPARE(navigator.newListParentId(), uuidText(root));

        navigator.toggleViewMode();
        QVERIFY(navigator.useNestedView());
        // The switch is stored at once and not only held in the navigator.
        QVERIFY(SidebarSettings::useNestedView());
        QVERIFY(navigator.currentRootListId().isEmpty());
        QVERIFY(navigator.navigationPath().isEmpty());
        // With nothing selected in the nested view, a new list has no parent.
        QVERIFY(navigator.newListParentId().isEmpty());

        const QString a = uuidText(QUuid::createUuid());
        navigator.selectTopLevel(a);
        QCOMPARE(navigator.newListParentId(), a);
        navigator.toggleViewMode();
        QVERIFY(!navigator.useNestedView());
        // Switching back clears the nested path, and the root set before the first switch does not
        // return.
        QVERIFY(navigator.expandedPath().isEmpty());
        QVERIFY(navigator.currentRootListId().isEmpty());
    }
};

TOVRELA_TEST_MAIN(tst_SidebarTaskListNavigator)
#include "tst_SidebarTaskListNavigator.moc"
