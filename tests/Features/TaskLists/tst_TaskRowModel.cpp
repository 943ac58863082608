/*
 * Runs a TaskRowModel through the steps a row goes through: it is handed a task, cells are edited,
 * and the result is read back through current(), the getters or the updated signal. Cells are
 * addressed by the text form of a definition's id, while values sit in the task under the
 * definition's name, so tests that edit cells hand over the task list first. The clock is frozen
 * once for the whole run, which lets edit times be compared for equality.
 */
#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskRowModel.h"
#include "Utilities/Clock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>

// Data columns and QFETCH carry values through the meta-type system, and cellsStoreTheirKind uses
// both types as columns.
Q_DECLARE_METATYPE(PropertyValue)
Q_DECLARE_METATYPE(PropertyType)

namespace {

using RecordBuilders::definition;

// Reads the task from the first argument of the newest signal. Both the last() call and the
// dereference need something to be there, so check the spy's count before calling this.
TaskItem lastUpdate(const QSignalSpy &spy)
{
    return *TaskItemGadget::fromVariant(spy.last().at(0));
}

} // namespace

class tst_TaskRowModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With a running clock, the time stamped by an edit and the later Clock::now() in a check
    // could differ.
    void initTestCase() { Clock::setManual(Date::fromTimeIntervalSince1970(1700000000)); }

    void theCopyFollowsTheTablesTaskWithoutReporting()
    {
        const PropertyDefinition notes = definition("Notes", PropertyType::text);
        TaskList list;
        list.propertyDefinitions = {notes};
        TaskItem task;
        task.id = QUuid::createUuid();
        task.title = "Old";
        TaskRowModel row;
        row.setTaskList(list);
        row.setTask(task);
        // The spy is attached after the first setTask, so the counts below cover what follows the
        // initial load.
        QSignalSpy updates(&row, &TaskRowModel::updated);

        // Someone else renamed the task; the next cell edit must be made on that version.
        task.title = "Renamed elsewhere";
        task.status = TaskStatus::completed;
        row.setTask(task);
        // A signal here would send an outside change back out as if the row had made it.
        QCOMPARE(updates.count(), 0);
        QCOMPARE(row.title(), QStringLiteral("Renamed elsewhere"));

        // One commit must give one signal, and the signal carries the whole task rather than just
        // the changed cell.
        row.commitText(uuidText(notes.id), "hello");
        QCOMPARE(updates.count(), 1);
        const TaskItem reported = lastUpdate(updates);
        // Title and status come from the second setTask. A row still editing its first version
        // would report "Old" here and undo the rename.
        QCOMPARE(reported.title, QStringLiteral("Renamed elsewhere"));
        QCOMPARE(reported.status, TaskStatus::completed);
        QCOMPARE(reported.properties.value("Notes"), PropertyValue::text("hello"));
        QCOMPARE(reported.updatedAt, Clock::now());
    }

    // The typed text is the same in the four rows, so the kind of the stored value is what tells
    // them apart.
    void cellsStoreTheirKind_data()
    {
        QTest::addColumn<PropertyType>("type");
        QTest::addColumn<PropertyValue>("written");
        QTest::newRow("text") << PropertyType::text << PropertyValue::text("typed");
        QTest::newRow("url") << PropertyType::url << PropertyValue::url("typed");
        QTest::newRow("email") << PropertyType::email << PropertyValue::email("typed");
        QTest::newRow("phone") << PropertyType::phone << PropertyValue::phone("typed");
    }

    void cellsStoreTheirKind()
    {
        QFETCH(PropertyType, type);
        QFETCH(PropertyValue, written);
        const PropertyDefinition field = definition("Field", type);
        TaskList list;
        list.propertyDefinitions = {field};
        TaskItem task;
        task.id = QUuid::createUuid();
        // The old value is a url in every row, including the text, email and phone ones. The kind
        // stored after the commit must therefore come from the field's definition and not from the
        // value being replaced.
        task.properties.insert("Field", PropertyValue::url("https://stored.example"));
        TaskRowModel row;
        row.setTaskList(list);
        row.setTask(task);
        // The second argument differs from the stored text, which shows that a stored value wins
        // over it.
        QCOMPARE(row.textCellLoad(uuidText(field.id), "previous"),
            QStringLiteral("https://stored.example"));
        row.commitText(uuidText(field.id), "typed");
        const PropertyValue stored = row.current().properties.value("Field");
        QCOMPARE(stored, written);
        // Kinds are compared on their own too, so the check doesn't rest on what equality of two
        // values takes into account.
        QCOMPARE(stored.kind(), written.kind());
    }

    void numberCells()
    {
        const PropertyDefinition hours = definition("Estimated Time", PropertyType::number);
        TaskList list;
        list.propertyDefinitions = {hours};
        TaskItem task;
        task.id = QUuid::createUuid();
        task.properties.insert("Estimated Time", PropertyValue::number(3));
        TaskRowModel row;
        row.setTaskList(list);
        row.setTask(task);
        const QString id = uuidText(hours.id);
        QCOMPARE(row.cellDisplayText(id), QStringLiteral("3.00"));
        QCOMPARE(row.numberCellLoad(id, "x"), QStringLiteral("3.00"));
        // A decimal comma is refused, and so is "nan", which common number parsers accept. A
        // refused commit returns false and leaves the 3 in place, as the check after these two
        // shows.
        QVERIFY(!row.commitNumberText(id, "1,5"));
        QVERIFY(!row.commitNumberText(id, "nan"));
        QCOMPARE(row.current().properties.value("Estimated Time"), PropertyValue::number(3));
        // Exponent notation counts as a number: 2e3 is 2 times 1000, stored as 2000.
        QVERIFY(row.commitNumberText(id, "2e3"));
        QCOMPARE(row.current().properties.value("Estimated Time"), PropertyValue::number(2000));
    }

    void checkboxAndSelectCells()
    {
        const PropertyDefinition done = definition("Done", PropertyType::checkbox);
        const PropertyDefinition status = definition("Status", PropertyType::select, true);
        TaskList list;
        list.propertyDefinitions = {done, status};
        TaskItem task;
        task.id = QUuid::createUuid();
        TaskRowModel row;
        row.setTaskList(list);
        row.setTask(task);
        // The task has no "Done" value yet. A missing value counts as unchecked, so the first
        // toggle gives true and the second gives false.
        row.toggleCheckbox(uuidText(done.id));
        QVERIFY(row.checkboxChecked(uuidText(done.id)));
        row.toggleCheckbox(uuidText(done.id));
        QCOMPARE(row.current().properties.value("Done"), PropertyValue::boolean(false));
        // Choosing a value for "Status" must reach the task's own status field, which the symbol
        // is then derived from. The triangle is the table look of blocked; the list look is a
        // circle.
        row.chooseSelect(uuidText(status.id), "Blocked");
        QCOMPARE(row.current().status, TaskStatus::blocked);
        QCOMPARE(row.statusSymbol(), QStringLiteral("exclamationmark.triangle"));
    }

    void openingTheEditorWritesTheSystemProperties()
    {
        TaskItem task;
        task.id = QUuid::createUuid();
        task.priority = TaskPriority::urgent;
        TaskRowModel row;
        // No task list is set here, so filling in the properties can't depend on the list's
        // definitions.
        row.setTask(task);
        QSignalSpy updates(&row, &TaskRowModel::updated);
        // prepareEditor turns the priority field into a select value under "Priority", urgent
        // becoming "Urgent", and returns the task with it. Doing so counts as a change and is
        // signalled once, before anything is edited.
        const TaskItem seeded = *TaskItemGadget::fromVariant(row.prepareEditor());
        QCOMPARE(seeded.properties.value("Priority"), PropertyValue::select("Urgent"));
        QCOMPARE(updates.count(), 1);

        // The edited copy keeps the seeded task's id, which is what lets applyEdited accept it.
        TaskItem edited = seeded;
        edited.title = "Edited";
        row.applyEdited(TaskItemGadget::toVariant(edited));
        QCOMPARE(row.title(), QStringLiteral("Edited"));
        // A task of another row is never taken.
        TaskItem stranger = edited;
        stranger.id = QUuid::createUuid();
        stranger.title = "Stranger";
        row.applyEdited(TaskItemGadget::toVariant(stranger));
        QCOMPARE(row.title(), QStringLiteral("Edited"));
    }

    void titles()
    {
        TaskItem task;
        task.id = QUuid::createUuid();
        TaskRowModel row;
        row.setTask(task);
        row.setTitle("   ");
        QVERIFY(!row.hasTitle());
        row.setTitle("  Call  ");
        QVERIFY(row.hasTitle());
        // Blanks are ignored when deciding whether there is a title, but the text is stored as
        // typed, with its outer spaces.
        QCOMPARE(row.current().title, QStringLiteral("  Call  "));
        row.toggleImportant();
        QVERIFY(row.isImportant());
        QCOMPARE(row.current().updatedAt, Clock::now());
    }
};

// The class with Q_OBJECT lives in this .cpp, so the moc output has to be included after it or its
// meta-object code would not be linked.
TOVRELA_TEST_MAIN(tst_TaskRowModel)
#include "tst_TaskRowModel.moc"
