/*
 * Checks the ideal week's view model and its drag helper against real local storage. Most tests
 * first save task lists or blocks, then construct a view model, which loads them and repairs
 * shared colours while it is being constructed. They then read the result back through getters,
 * through Qt properties looked up by name, or from storage. Storage and the captured console lines
 * outlive a single test, so both are emptied before each test function and each data row.
 */
#include "Features/IdealWeek/IdealWeekViewModel.h"
#include "Models/JSONCoding.h"
#include "Services/LocalStorage.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/Console.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds a list in which only the name and colour matter to a test. The id is not passed in, so a
// test that needs it keeps the returned list and reads it there, as with work.id.
TaskList list(const QString &name, const QString &color)
{
    return TaskList::create(name, std::nullopt, std::nullopt, color, 0, std::nullopt,
        std::nullopt, true);
}

} // namespace

class tst_IdealWeekViewModel : public QObject
{
    Q_OBJECT

    QStringList m_console;

private Q_SLOTS:
    void initTestCase()
    {
        Console::setSink([this](const QString &line) { m_console.append(line); });
    }
    // The sink's lambda captures this, so it is replaced before the test object goes away.
    void cleanupTestCase() { Console::setSink({}); }
    void init()
    {
        // Runs before each data row too. Blocks left by an earlier test would break the exact
        // block counts below, and leftover lists would occupy colours that rows expect to be free.
        m_console.clear();
        LocalStorage().saveTaskLists({});
        QSettings().remove(u"idealBlocks"_qs);
    }

    // Lists sharing a colour: the first keeps it, later ones take free palette colours in
    // order and are saved; with no colour left a duplicate keeps its own and stays unmapped.
    void sharedColoursAreRepaired_data()
    {
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<QStringList>("expectedColors");
        const QStringList palette = ColorTheme::categoryColorHexes();
        // The second list moves to the first palette colour that is not taken. The next row calls
        // that same colour free[0], so the literal here has to match the palette's order.
        QTest::newRow("two lists, one colour")
            << QStringList {u"#5FBF4E"_qs, u"#5FBF4E"_qs}
            << QStringList {u"#5FBF4E"_qs, u"#78B9E6"_qs};
        QStringList free = palette;
        free.removeAll(u"#5FBF4E"_qs);
        // The first list keeps its colour, the second takes free[0] and the third free[1]: a
        // colour handed out during the repair counts as taken for the lists after it.
        QTest::newRow("three lists, one colour")
            << QStringList {u"#5FBF4E"_qs, u"#5FBF4E"_qs, u"#5FBF4E"_qs}
            << QStringList {u"#5FBF4E"_qs, free[0], free[1]};
        // The lower-case spelling is saved back as it was, not rewritten to the palette's
        // upper-case form.
        QTest::newRow("lower-case digits are another colour")
            << QStringList {u"#78b9e6"_qs} << QStringList {u"#78b9e6"_qs};
        QStringList all = palette;
        QStringList allPlusOne = palette;
        // With n palette colours this makes n + 1 lists. The last repeats palette[3] and finds
        // nothing free, so the expected colours equal the input.
        allPlusOne.append(palette[3]);
        QTest::newRow("every colour used and one more")
            << allPlusOne << allPlusOne;
        QTest::newRow("every colour used") << all << all;
    }

    void sharedColoursAreRepaired()
    {
        QFETCH(QStringList, colors);
        QFETCH(QStringList, expectedColors);
        QList<TaskList> lists;
        // The names all begin with "List ", which is the text the console check at the end of this
        // test looks for.
        for (qsizetype i = 0; i < colors.size(); ++i)
            lists.append(list(u"List %1"_qs.arg(i), colors[i]));
        // Must come before the view model is constructed, because the repair works on the lists it
        // finds in storage at that moment.
        LocalStorage().saveTaskLists(lists);

        IdealWeekViewModel viewModel;
        QStringList stored;
        // Reads from storage instead of asking the view model, which shows that the repaired
        // colours were saved and not just held in memory.
        for (const TaskList &each : LocalStorage().loadTaskLists())
            stored.append(each.color);
        QCOMPARE(stored, expectedColors);
        // The repair chooses nothing for the user.
        QVERIFY(!viewModel.selectedColor());
        // Each entry pairs a colour with the list that owns it. An owned colour must match its
        // list's own colour and must not be offered as available.
        for (const auto &[color, owner] : viewModel.taskListColors()) {
            QCOMPARE(owner.color, color);
            QVERIFY(!viewModel.availableColors().contains(color));
        }
        // Expected count of the notice for n palette colours: n + 1 lists log it twice, exactly n
        // lists log it once, and fewer lists do not log it.
        const bool full = colors.size() > ColorTheme::categoryColorHexes().size();
        QCOMPARE(m_console.count(u"All colors are in use, but colors can be reused"_qs),
            full ? 2 : colors.size() == ColorTheme::categoryColorHexes().size() ? 1 : 0);
        // n + 1 lists give only n entries, since the map holds one owner for each colour.
        if (full)
            QCOMPARE(viewModel.taskListColors().size(), ColorTheme::categoryColorHexes().size());
        // No list name in an ordinary line.
        for (const QString &line : std::as_const(m_console))
            QVERIFY2(!line.contains(u"List "_qs), qPrintable(line));
    }

    // Follows the chosen colour and the chosen list id through two reloads. The colour is checked
    // against the palette and the stored lists, while the id is kept as it is.
    void selectionSurvivesAReloadWhileUsable()
    {
        const TaskList work = list(u"Work"_qs, u"#5FBF4E"_qs);
        LocalStorage().saveTaskLists({work});
        IdealWeekViewModel viewModel;
        viewModel.setSelectedColor(std::optional<QString>(u"#5FBF4E"_qs));
        // An id that belongs to no stored list. It differs from work.id, so the checks below can
        // tell the chosen id from the id looked up by colour.
        const QUuid gone = QUuid::createUuid();
        viewModel.setSelectedTaskListId(gone);
        viewModel.loadTaskListInfo();
        QCOMPARE(viewModel.selectedColor(), std::optional<QString>(u"#5FBF4E"_qs));
        // This property follows the selected colour to the list that owns it, so it gives work's
        // id even though another id is selected.
        QCOMPARE(viewModel.property("taskListIdForSelectedColor").toString(), uuidText(work.id));
        // The list is deleted: its colour is free again and stays chosen; a colour that is
        // neither free nor a list's is dropped, not replaced by one the user never chose.
        LocalStorage().saveTaskLists({});
        viewModel.setSelectedColor(std::optional<QString>(u"#123456"_qs));
        viewModel.loadTaskListInfo();
        QVERIFY(!viewModel.selectedColor());
        // The id survives both reloads although no stored list has it. Only the colour was
        // dropped, and without a colour the lookup below gives an empty text.
        QCOMPARE(viewModel.selectedTaskListId(), std::optional<QUuid>(gone));
        QCOMPARE(viewModel.property("taskListIdForSelectedColor").toString(), QString());
    }

    void pickerListsExistingListsByName()
    {
        // Saved as beta, alpha, Alpha, so the expected order cannot come from storage order. The
        // three colours differ, which leaves the repair nothing to change.
        LocalStorage().saveTaskLists({list(u"beta"_qs, u"#5FBF4E"_qs),
            list(u"alpha"_qs, u"#8CD97B"_qs), list(u"Alpha"_qs, u"#9B7BC4"_qs)});
        IdealWeekViewModel viewModel;
        QStringList names;
        for (const QVariant &entry : viewModel.property("existingTaskListColors").toList())
            names.append(entry.toMap().value(u"name"_qs).toString());
        QCOMPARE(names, QStringList({u"Alpha"_qs, u"alpha"_qs, u"beta"_qs}));
    }

    // Drives the drag helper without a view model: start, a series of moves, finish, then calls
    // made after the drag has ended.
    void blockCreationByDrag()
    {
        IdealBlockCreationManager manager;
        const auto at = [](int h, int m, int s = 0) {
            return Date::fromDateTime(QDateTime(QDate(2026, 3, 9), QTime(h, m, s)));
        };
        // The start goes down to the quarter hour: 10:07:45 becomes 10:00, although 10:15 is
        // nearer. Until the first move the end is 30 minutes after that start.
        manager.startCreating(at(10, 7, 45), u"#9B7BC4"_qs);
        QVERIFY(manager.isCreating());
        QCOMPARE(manager.creationStartDate(), std::optional<Date>(at(10, 0)));
        QCOMPARE(manager.creationEndDate(), std::optional<Date>(at(10, 30)));
        QVERIFY(manager.previewBlock());
        QCOMPARE(manager.previewBlock()->title, u"New Block"_qs);
        const QUuid firstPreview = manager.previewBlock()->id;
        // Pairs of pointer time and expected end. The end goes up to the next quarter hour, so
        // 10:20 gives 10:30 and 10:52 gives 11:00. It stays at least 15 minutes after the start,
        // so 9:40 gives 10:15. Seconds are ignored, so 10:15:30 stays at 10:15 and does not jump
        // to 10:30.
        const QList<QPair<Date, Date>> updates {{at(10, 20), at(10, 30)}, {at(10, 5), at(10, 15)},
            {at(9, 40), at(10, 15)}, {at(10, 52), at(11, 0)}, {at(10, 15, 30), at(10, 15)}};
        for (const auto &[to, end] : updates) {
            manager.updateCreating(to);
            QCOMPARE(manager.creationEndDate(), std::optional<Date>(end));
        }
        // Moving the pointer gives the preview a new id, so code must not hold on to a preview's
        // id during a drag.
        QVERIFY(manager.previewBlock()->id != firstPreview);
        // The tuple holds start, end and colour. The end is 10:15 from the last move, not the
        // latest time reached.
        const auto result = manager.finishCreating();
        QVERIFY(result);
        QCOMPARE(std::get<0>(*result), at(10, 0));
        QCOMPARE(std::get<1>(*result), at(10, 15));
        QCOMPARE(std::get<2>(*result), u"#9B7BC4"_qs);
        // Finishing ends the drag but keeps the colour chosen. A second finish returns nothing,
        // and a later move is ignored and leaves no end date.
        QVERIFY(!manager.isCreating());
        QCOMPARE(manager.selectedColor(), std::optional<QString>(u"#9B7BC4"_qs));
        QVERIFY(!manager.finishCreating());
        manager.updateCreating(at(12, 0));
        QVERIFY(!manager.creationEndDate());
    }

    // A block dragged into the ideal week is stored and read back by a new view model.
    void draggedBlocksPersist()
    {
        const TaskList work = list(u"Work"_qs, u"#5FBF4E"_qs);
        LocalStorage().saveTaskLists({work});
        {
            // The inner scope destroys this view model before the next one is constructed, so the
            // block can reach the second one only through storage.
            IdealWeekViewModel viewModel;
            const QDateTime start(QDate(2026, 3, 9), QTime(9, 5));
            viewModel.startBlockCreation(start, u"#5FBF4E"_qs);
            // The drag runs from 9:05 to 10:05. Snapping the start down and the end up stores 9:00
            // to 10:15, which is longer than the hour dragged.
            viewModel.updateBlockCreation(start.addSecs(3600));
            QCOMPARE(viewModel.blockPreview().value(u"title"_qs).toString(), u"New Block"_qs);
            QVERIFY(viewModel.finishBlockCreation());
            // The second call has no drag to finish and returns false, so one drag stores one
            // block.
            QVERIFY(!viewModel.finishBlockCreation());
        }
        IdealWeekViewModel reopened;
        QCOMPARE(reopened.blockCount(), 1);
        const IdealBlock &block = reopened.idealBlocks().constFirst();
        QCOMPARE(block.startTime.toDateTime(), QDateTime(QDate(2026, 3, 9), QTime(9, 0)));
        QCOMPARE(block.endTime.toDateTime(), QDateTime(QDate(2026, 3, 9), QTime(10, 15)));
        // The drag was given only a colour. The list owning that colour supplies the block's list
        // id, and its name replaces the preview's "New Block" title.
        QCOMPARE(block.taskListId, std::optional<QUuid>(work.id));
        QCOMPARE(block.title, u"Work"_qs);
        QVERIFY(reopened.deleteIdealBlock(uuidText(block.id)));
        // A fresh view model counts the blocks, so the deletion must have reached storage.
        QCOMPARE(IdealWeekViewModel().blockCount(), 0);
    }

    void loadsTheStoredBlocks()
    {
        // The block carries a random second UUID while no lists are stored, yet it must come back
        // equal in every compared field.
        const Date start = Date::fromTimeIntervalSince1970(1'800'000'000);
        const IdealBlock block {QUuid::createUuid(), QStringLiteral("Deep work"), start,
            start.addingTimeInterval(3600), QStringLiteral("#78B9E6"), QUuid::createUuid(), start,
            start};
        LocalStorage().saveIdealBlock(block);

        // No load call follows: construction alone has to read the blocks.
        const IdealWeekViewModel viewModel;
        QCOMPARE(viewModel.idealBlocks(), QList<IdealBlock>({block}));
        // With no lists every palette colour is free, and none is chosen until the user picks
        // one: a chosen colour would make every drag a task block.
        QVERIFY(!viewModel.selectedColor());
        QCOMPARE(viewModel.availableColors(), ColorTheme::categoryColorHexes());
        QVERIFY(viewModel.taskListColors().isEmpty());
        QVERIFY(!viewModel.selectedTaskListId().has_value());
    }

    // The task column writes the chosen list as texts; anything but a UUID clears the choice.
    void selectedListFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        const QUuid id = QUuid::createUuid();
        QTest::newRow("upper case") << uuidText(id) << true;
        QTest::newRow("lower case") << uuidText(id).toLower() << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("not a UUID") << QStringLiteral("list-1") << false;
    }

    void selectedListFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        IdealWeekViewModel viewModel;
        // Starts with a valid choice, so the rows with unusable text must clear it. Without this
        // line they would pass even if the text were simply ignored.
        viewModel.setSelectedTaskListId(QUuid::createUuid());
        // Setting by name goes through the property's text form. It returns true for rejected text
        // as well, because that result only says that the property exists and accepts the value's
        // type.
        QVERIFY(viewModel.setProperty("selectedTaskListId", text));
        QCOMPARE(viewModel.selectedTaskListId().has_value(), kept);
        // An id is read back in upper case whichever case was written, so the lower-case row
        // expects text.toUpper().
        if (kept)
            QCOMPARE(viewModel.property("selectedTaskListId").toString(), text.toUpper());
        QVERIFY(viewModel.setProperty("selectedColor", QStringLiteral("#5FBF4E")));
        QCOMPARE(viewModel.selectedColor(), std::optional<QString>(QStringLiteral("#5FBF4E")));
    }
};

TOVRELA_TEST_MAIN(tst_IdealWeekViewModel)
#include "tst_IdealWeekViewModel.moc"
