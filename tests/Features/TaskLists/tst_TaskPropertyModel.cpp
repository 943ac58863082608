/*
 * Tests TaskPropertyModel in its two uses: as an editor whose edits are held in a draft until
 * commit() or until the edited copy is taken, and as a table's cells, where an edit applies at
 * once. The first tests give the model a list and a task directly. Those built on StoredList
 * connect it to a live TaskListDetailViewModel backed by task files, so that edits by several
 * models, reloading and undo can be checked. Properties are read and written by id and role
 * through value() and setValue().
 */
#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskPropertyModel.h"
#include "Features/TaskLists/TaskStore.h"
#include "Services/AppUndoManager.h"
#include "Services/LocalStorage.h"
#include "Utilities/Clock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

// QTest::addColumn and QFETCH carry values in QVariant, so the two types used as columns in
// cellsStoreTheirKind_data() must be known to the meta-type system.
Q_DECLARE_METATYPE(PropertyValue)
Q_DECLARE_METATYPE(PropertyType)

namespace {

using RecordBuilders::definition;

TaskList listWith(const QList<PropertyDefinition> &definitions)
{
    TaskList list;
    list.id = QUuid::createUuid();
    list.name = "List";
    list.propertyDefinitions = definitions;
    return list;
}

// value() and setValue() take the property id as text.
QString idOf(const PropertyDefinition &definition)
{
    return uuidText(definition.id);
}

using Role = TaskPropertyModel::Role;

// The property editor's model: edits held until "Done", no "Important" row.
void makeEditor(TaskPropertyModel &model)
{
    // A model without these two calls acts as the table's cells: setValue() then changes the task
    // straight away.
    model.setDraft(true);
    model.setIncludesImportant(false);
}

// Reads one role for all rows through data() and index(), the way a view does, and not through
// value(). Values are turned into strings, so lists and maps would come out empty; those are read
// singly with toMap() or toList().
QStringList column(const TaskPropertyModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.data(model.index(row), role).toString());
    return values;
}

// One list with tasks in the task files, its live model from a task store, as the application
// has it: the table's cells and the editor bind to that one model.
struct StoredList
{
    TaskList list;
    PropertyDefinition notes;
    PropertyDefinition status;
    PropertyDefinition done;
    // The store is built over this object, which therefore has to be made first and kept for as
    // long as the store is used.
    std::unique_ptr<TaskListsViewModel> lists;
    TaskStore *store = nullptr;
    TaskListDetailViewModel *model = nullptr;
    // The task as first written. Edits do not update it, so tests use its id and get the present
    // state from stored() or live().
    TaskItem task;

    // Files come first, models second: the list must have its definitions before storeLists()
    // writes it, and both lists and tasks must be on file before loadTaskLists() reads them.
    StoredList()
    {
        TaskStoreFixture::resetStore();
        list = TaskStoreFixture::list("Launch");
        notes = definition("Notes", PropertyType::text);
        status = definition("Status", PropertyType::select, true);
        done = definition("Reviewed", PropertyType::checkbox);
        list.propertyDefinitions = {status, notes, done};
        task = TaskStoreFixture::task(list, "Book the venue", 0);
        TaskStoreFixture::storeLists({list});
        TaskStoreFixture::storeTasks(list, {task, TaskStoreFixture::task(list, "Print", 1)});
        lists = std::make_unique<TaskListsViewModel>();
        store = new TaskStore(lists.get(), lists.get());
        // waitFor() runs an event loop until the coroutine has finished, so the list is loaded
        // when its detail model is asked for.
        QCoro::waitFor(lists->loadTaskLists());
        model = store->detailViewModel(list.id);
    }

    // Reads the stored tasks again on each call, so it shows what has been written, not what a
    // model holds. If the id is not found it returns a default TaskItem.
    TaskItem stored() const
    {
        for (const TaskItem &item : TaskStoreFixture::storedTasks(list.id)) {
            if (item.id == task.id)
                return item;
        }
        return {};
    }

    // A copy of the task as the shared live model holds it now. The id must be present in that
    // model, since the result is dereferenced.
    TaskItem live() const { return *model->taskItem(task.id); }
};

} // namespace

class tst_TaskPropertyModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With the clock under the test's control, checkboxSelectAndDateCells() can compare a time
    // stamp exactly and cellEditSurvivesAReloadAndUndoes() can step past the cache interval
    // without waiting. The locale fixes the number and date texts.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TaskStoreFixture::startManualClock();
    }

    void rowsAndDividers_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<bool>>("dividers");
        QTest::addColumn<bool>("descriptionDivider");
        QTest::newRow("no definitions")
            << QStringList {} << QStringList {} << QList<bool> {} << false;
        // Important is hidden by setIncludesImportant(false), but it still counts as a definition,
        // so the description keeps its divider.
        QTest::newRow("only Important")
            << QStringList {"Important"} << QStringList {} << QList<bool> {} << true;
        // Dividers follow the visible rows: in {true, false} the last shown row has none even
        // though the hidden definition comes after it.
        QTest::newRow("Important last")
            << QStringList {"Status", "Priority", "Important"} << QStringList {"Status", "Priority"}
            << QList<bool> {true, false} << true;
        QTest::newRow("near misses get rows")
            << QStringList {"important", " Important", "Important "}
            << QStringList {"important", " Important", "Important "}
            << QList<bool> {true, true, false} << true;
    }

    void rowsAndDividers()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, rows);
        QFETCH(QList<bool>, dividers);
        QFETCH(bool, descriptionDivider);
        QList<PropertyDefinition> definitions;
        for (const QString &name : names)
            definitions.append(definition(name, PropertyType::text));
        TaskPropertyModel model;
        // The mode is set before the list, so that the rows are built with Important already left
        // out.
        makeEditor(model);
        model.setTaskList(listWith(definitions));
        const QStringList shown = column(model, Role::NameRole);
        QList<bool> shownDividers;
        for (int row = 0; row < model.rowCount(); ++row)
            shownDividers.append(model.data(model.index(row), Role::ShowsDividerRole).toBool());
        QCOMPARE(shown, rows);
        QCOMPARE(shownDividers, dividers);
        QCOMPARE(model.showsDescriptionDivider(), descriptionDivider);
    }

    void editorsPerType()
    {
        const QList<PropertyDefinition> definitions {definition("Notes", PropertyType::text),
            definition("Count", PropertyType::number),
            definition("Estimated Time", PropertyType::number),
            definition("Due Date", PropertyType::date, true),
            definition("Start", PropertyType::date), definition("Stage", PropertyType::select),
            definition("Labels", PropertyType::multiSelect),
            definition("Owner", PropertyType::person), definition("Site", PropertyType::url),
            definition("Mail", PropertyType::email), definition("Phone", PropertyType::phone),
            definition("Done", PropertyType::checkbox),
            definition("Parent", PropertyType::relation)};
        TaskPropertyModel model;
        makeEditor(model);
        model.setTaskList(listWith(definitions));
        const QStringList editors = column(model, Role::EditorRole);
        QList<bool> withTime;
        for (int row = 0; row < model.rowCount(); ++row)
            withTime.append(model.data(model.index(row), Role::IncludesTimeRole).toBool());
        // A cell and an editor may differ for one property: Estimated Time is a number in the
        // table but hours in the editor, and multi-select, person and relation give "none" in a
        // cell against "unsupported" in the editor.
        QCOMPARE(column(model, Role::CellRole),
            (QStringList {"text", "number", "number", "date", "date", "select", "none", "none",
                "text", "text", "text", "checkbox", "none"}));
        QCOMPARE(editors,
            (QStringList {"text", "number", "hours", "date", "date", "select", "unsupported",
                "unsupported", "text", "text", "text", "checkbox", "unsupported"}));
        QCOMPARE(withTime.at(3), true);
        QCOMPARE(withTime.at(4), false);
    }

    void editsStayInTheCopyUntilTaken()
    {
        const PropertyDefinition site = definition("Site", PropertyType::url);
        const PropertyDefinition stage = definition("Stage", PropertyType::select);
        const PropertyDefinition status = definition("Status", PropertyType::select, true);
        TaskItem task;
        task.id = QUuid::createUuid();
        task.title = "Write report";
        task.properties.insert("Site", PropertyValue::url("https://old.example"));
        TaskPropertyModel model;
        // The tester listens to the model's signals and checks its rows and indexes as they
        // arrive. Attached before the setup, it also covers the changes made by setTaskList() and
        // setTask().
        QAbstractItemModelTester tester(&model);
        makeEditor(model);
        model.setTaskList(listWith({site, stage, status}));
        model.setTask(TaskItemGadget::toVariant(task));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        QCOMPARE(model.value(idOf(site), Role::TextRole).toString(),
            QStringLiteral("https://old.example"));
        QVERIFY(model.setValue(idOf(site), "https://new.example", Role::TextRole));
        QVERIFY(model.setValue(idOf(status), "Completed", Role::SelectValueRole));
        QVERIFY(model.setValue(idOf(stage), "Review", Role::SelectValueRole));
        // Views read the rows again because the model says they changed.
        QCOMPARE(changes.count(), 3);
        QCOMPARE(model.value(idOf(site), Role::TextRole).toString(),
            QStringLiteral("https://new.example"));
        QVERIFY(model.isEdited());

        // The edited copy shows where values go: Site keeps the url kind though it was set as
        // text, Stage is stored in the map, and Status reaches the status field.
        const TaskItem edited = *TaskItemGadget::fromVariant(model.editedTask());
        QCOMPARE(edited.properties.value("Site"), PropertyValue::url("https://new.example"));
        QCOMPARE(edited.properties.value("Stage"), PropertyValue::select("Review"));
        QCOMPARE(edited.status, TaskStatus::completed);
        // A draft leaves the time stamp alone, whereas a cell edit sets it to the clock's time, as
        // checkboxSelectAndDateCells() checks.
        QCOMPARE(edited.updatedAt, task.updatedAt);
    }

    void numberCommitsFollowTheLocale()
    {
        const PropertyDefinition count = definition("Count", PropertyType::number);
        TaskPropertyModel model;
        makeEditor(model);
        model.setTaskList(listWith({count}));
        model.setTask(TaskItem {});
        const auto numberText = [&] {
            return model.value(idOf(count), Role::NumberTextRole).toString();
        };
        QCOMPARE(numberText(), QStringLiteral("0"));
        QVERIFY(model.setValue(idOf(count), "1,234.5", Role::NumberTextRole));
        QCOMPARE(numberText(), QStringLiteral("1,234.5"));
        QVERIFY(!model.setValue(idOf(count), "inf", Role::NumberTextRole));
        QVERIFY(!model.setValue(idOf(count), "lots", Role::NumberTextRole));
        QCOMPARE(model.current().properties.value("Count"), PropertyValue::number(1234.5));
        // In the editor zero means no value, so the key is removed. A table cell stores number(0)
        // for the same text; see numberCells().
        QVERIFY(model.setValue(idOf(count), "0", Role::NumberTextRole));
        QVERIFY(!model.current().properties.contains("Count"));
    }

    void description_data()
    {
        QTest::addColumn<QVariant>("stored"); // null: absent
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QVariant>("result");
        QTest::newRow("absent, untouched") << QVariant() << QStringList {} << QVariant();
        QTest::newRow("empty but present, untouched")
            << QVariant(QString("")) << QStringList {} << QVariant(QString(""));
        // With nothing stored, "a" followed by "" ends as absent, not as an empty string.
        QTest::newRow("typed then erased") << QVariant() << QStringList {"a", ""} << QVariant();
        QTest::newRow("blanks kept")
            << QVariant() << QStringList {"   "} << QVariant(QString("   "));
        QTest::newRow("same text again")
            << QVariant(QString("x")) << QStringList {"x"} << QVariant(QString("x"));
    }

    void description()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, typed);
        QFETCH(QVariant, result);
        TaskItem task;
        if (stored.isValid())
            task.description = stored.toString();
        TaskPropertyModel model;
        makeEditor(model);
        model.setTask(task);
        QCOMPARE(model.descriptionText(), stored.toString());
        for (const QString &text : typed)
            model.setDescriptionText(text);
        const auto description = model.editedTaskItem().description;
        // Presence is compared before the text. If it differs, QCOMPARE leaves the function here,
        // so an empty optional is not dereferenced below.
        QCOMPARE(description.has_value(), result.isValid());
        if (result.isValid())
            QCOMPARE(*description, result.toString());
    }

    void selectMenus()
    {
        PropertyDefinition stage = definition("Stage", PropertyType::select);
        PropertyOptions options;
        // The name Draft occurs twice with different colours. The choice is made by name, so the
        // label takes the first match's colour and the menu checks both.
        options.selectOptions
            = QList<SelectOption> {{QUuid::createUuid(), "Draft", QStringLiteral("#FF0000")},
                {QUuid::createUuid(), "Review", std::nullopt},
                {QUuid::createUuid(), "Draft", QStringLiteral("#00FF00")}};
        stage.options = options;
        const PropertyDefinition bare = definition("Bare", PropertyType::select);
        TaskPropertyModel model;
        makeEditor(model);
        model.setTaskList(listWith({stage, bare}));
        model.setTask(TaskItem {});
        QVERIFY(!model.value(idOf(stage), Role::SelectValueRole).isValid());
        QCOMPARE(model.value(idOf(stage), Role::SelectLabelRole).toMap().value("matched").toBool(),
            false);
        QVERIFY(model.setValue(idOf(stage), "Draft", Role::SelectValueRole));
        const QVariantMap label = model.value(idOf(stage), Role::SelectLabelRole).toMap();
        QCOMPARE(label.value("color").toString(), QStringLiteral("#FF0000"));
        QList<bool> checked;
        for (const QVariant &item : model.value(idOf(stage), Role::SelectOptionsRole).toList())
            checked.append(item.toMap().value("checked").toBool());
        QCOMPARE(checked, (QList<bool> {true, false, true}));
        QVERIFY(model.value(idOf(stage), Role::HasSelectOptionsRole).toBool());
        QVERIFY(!model.value(idOf(bare), Role::HasSelectOptionsRole).toBool());
        // In the editor an invalid QVariant clears the choice and counts as success;
        // checkboxSelectAndDateCells() expects a cell to refuse it.
        QVERIFY(model.setValue(idOf(stage), QVariant(), Role::SelectValueRole));
        QVERIFY(!model.current().properties.contains("Stage"));
    }

    void systemRowsShowTheTasksFields()
    {
        const PropertyDefinition priority = definition("Priority", PropertyType::select, true);
        TaskItem task;
        task.priority = TaskPriority::high;
        // The map says Low while the task's field says high. The field must win as soon as the
        // task is set, with no separate sync call.
        task.properties.insert("Priority", PropertyValue::select("Low"));
        TaskPropertyModel model;
        makeEditor(model);
        model.setTaskList(listWith({priority}));
        model.setTask(task);
        QCOMPARE(
            model.value(idOf(priority), Role::SelectValueRole).toString(), QStringLiteral("High"));
    }
    // --- the table's cells ------------------------------------------------------------------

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
        TaskItem task;
        task.id = QUuid::createUuid();
        // The stored value is a url whatever the property's type, so the cell has to show text of
        // another kind and then replace it with a value of its own kind.
        task.properties.insert("Field", PropertyValue::url("https://stored.example"));
        TaskPropertyModel cells;
        cells.setTaskList(listWith({field}));
        cells.setTask(task);
        QSignalSpy edits(&cells, &TaskPropertyModel::edited);
        QVERIFY(cells.value(idOf(field), Role::HasTextRole).toBool());
        QCOMPARE(cells.value(idOf(field), Role::TextRole).toString(),
            QStringLiteral("https://stored.example"));
        QVERIFY(cells.setValue(idOf(field), "typed", Role::TextRole));
        const PropertyValue stored = cells.current().properties.value("Field");
        QCOMPARE(stored, written);
        QCOMPARE(stored.kind(), written.kind());
        QCOMPARE(edits.count(), 1);
        // An emptied cell stores an empty value of its kind, not "no value".
        QVERIFY(cells.setValue(idOf(field), "", Role::TextRole));
        QVERIFY(cells.current().properties.contains("Field"));
        QCOMPARE(cells.value(idOf(field), Role::DisplayTextRole).toString(), QString());
    }

    void numberCells()
    {
        const PropertyDefinition hours = definition("Estimated Time", PropertyType::number);
        TaskItem task;
        task.id = QUuid::createUuid();
        task.properties.insert("Estimated Time", PropertyValue::number(3));
        TaskPropertyModel cells;
        cells.setTaskList(listWith({hours}));
        cells.setTask(task);
        const QString id = idOf(hours);
        // Hours show two decimals, 3 as "3.00", both for display and as the text to edit.
        QCOMPARE(cells.value(id, Role::DisplayTextRole).toString(), QStringLiteral("3.00"));
        QCOMPARE(cells.value(id, Role::NumberTextRole).toString(), QStringLiteral("3.00"));
        // In US English a comma groups thousands, so "1,5" is neither 1.5 nor 15 here. Like "nan"
        // and the text with a leading blank it is refused, and the check after them finds 3
        // unchanged.
        QVERIFY(!cells.setValue(id, "1,5", Role::NumberTextRole));
        QVERIFY(!cells.setValue(id, "nan", Role::NumberTextRole));
        QVERIFY(!cells.setValue(id, " 2", Role::NumberTextRole));
        QCOMPARE(cells.current().properties.value("Estimated Time"), PropertyValue::number(3));
        // Exponents are accepted: "2e3" is 2 times 1000, stored as 2000.
        QVERIFY(cells.setValue(id, "2e3", Role::NumberTextRole));
        QCOMPARE(cells.current().properties.value("Estimated Time"), PropertyValue::number(2000));
        // A cell keeps zero as a value, where the editor would remove the key.
        QVERIFY(cells.setValue(id, "0", Role::NumberTextRole));
        QCOMPARE(cells.current().properties.value("Estimated Time"), PropertyValue::number(0));
    }

    void checkboxSelectAndDateCells()
    {
        const PropertyDefinition done = definition("Done", PropertyType::checkbox);
        PropertyDefinition status = definition("Status", PropertyType::select, true);
        PropertyOptions options;
        // The first option has an empty name on purpose: it is what a cell without a value matches
        // below.
        options.selectOptions = QList<SelectOption> {{QUuid::createUuid(), "", std::nullopt},
            {QUuid::createUuid(), "Blocked", QStringLiteral("#F9A825")}};
        status.options = options;
        const PropertyDefinition due = definition("Due Date", PropertyType::date, true);
        TaskItem task;
        task.id = QUuid::createUuid();
        TaskPropertyModel cells;
        cells.setTaskList(listWith({done, status, due}));
        cells.setTask(task);
        QVERIFY(!cells.value(idOf(done), Role::CheckedRole).toBool());
        // A missing date shows as a dash; HasValueRole says separately that there is no value
        // behind that text.
        QCOMPARE(cells.value(idOf(due), Role::DisplayTextRole).toString(), QStringLiteral("-"));
        QVERIFY(!cells.value(idOf(due), Role::HasValueRole).toBool());
        QVERIFY(cells.setValue(idOf(done), true, Role::CheckedRole));
        QVERIFY(cells.value(idOf(done), Role::CheckedRole).toBool());
        // Unchecking stores false; it does not take the value away.
        QVERIFY(cells.setValue(idOf(done), false, Role::CheckedRole));
        QCOMPARE(cells.current().properties.value("Done"), PropertyValue::boolean(false));
        // Without a value a cell's label shows the option named "", as the menu's check does.
        QCOMPARE(cells.value(idOf(status), Role::SelectLabelRole).toMap().value("matched"), true);
        QVERIFY(!cells.setValue(idOf(status), QVariant(), Role::SelectValueRole));
        QVERIFY(cells.setValue(idOf(status), "Blocked", Role::SelectValueRole));
        QCOMPARE(cells.current().status, TaskStatus::blocked);
        // No time zone is given, so this is local time. QDateTime compares points in time, so the
        // check against UTC holds whatever zone the test runs in.
        const QDateTime day(QDate(2027, 3, 4), QTime(9, 30));
        QVERIFY(cells.setValue(idOf(due), day, Role::DateRole));
        QCOMPARE(cells.current().dueDate->toDateTime(), day.toUTC());
        QCOMPARE(cells.current().updatedAt, Clock::now());
        QVERIFY(!cells.setValue(idOf(due), QDateTime(), Role::DateRole));
    }

    void editorDatesShowNoSeconds_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                               << "Jan 8, 2027, 4:45 PM";
        // The C locale's short time has seconds of its own.
        QTest::newRow("C") << QLocale::c() << "8 Jan 2027, 16:45";
    }

    void editorDatesShowNoSeconds()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, shown);
        QLocale::setDefault(locale);
        const PropertyDefinition due = definition("Due Date", PropertyType::date, true);
        TaskItem task;
        task.id = QUuid::createUuid();
        task.dueDate = Date::fromDateTime(QDateTime(QDate(2027, 1, 8), QTime(16, 45, 30)));
        TaskPropertyModel editor;
        makeEditor(editor);
        editor.setTaskList(listWith({due}));
        editor.setTask(task);
        const QString text = editor.value(idOf(due), Role::DateDisplayRole).toString();
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and later tests would run with the wrong locale. The text is already formatted by then.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(text, shown);
    }

    // --- one model over the list's live model ------------------------------------------------

    // The table's cell and an open editor read the same live task: an edit in either shows in
    // the other, told by the model's own change signals.
    void tableAndEditorSeeEachOthersEdits()
    {
        // Both models get the same detail model and task id. They have no other link, so what one
        // shows of the other's edits has come through it.
        StoredList stored;
        TaskPropertyModel cells;
        QAbstractItemModelTester cellTester(&cells);
        cells.setViewModel(stored.model);
        cells.setTaskId(stored.task.id);
        TaskPropertyModel editor;
        QAbstractItemModelTester editorTester(&editor);
        makeEditor(editor);
        editor.setViewModel(stored.model);
        editor.setTaskId(stored.task.id);
        QCOMPARE(editor.title(), QStringLiteral("Book the venue"));

        QSignalSpy editorChanges(&editor, &QAbstractItemModel::dataChanged);
        // The cells model is not a draft, so this write reaches the live task at once, and the
        // editor must report a change although it was not touched itself.
        QVERIFY(cells.setValue(idOf(stored.notes), "Call first", Role::TextRole));
        QVERIFY(editorChanges.count() >= 1);
        QCOMPARE(editor.value(idOf(stored.notes), Role::TextRole).toString(),
            QStringLiteral("Call first"));

        // Started after the cell's own edit, so a count of 0 means that the editor's held edit
        // caused no signal in the table.
        QSignalSpy cellChanges(&cells, &QAbstractItemModel::dataChanged);
        QVERIFY(editor.setValue(idOf(stored.done), true, Role::CheckedRole));
        // Held until "Done".
        QCOMPARE(cellChanges.count(), 0);
        QVERIFY(!cells.value(idOf(stored.done), Role::CheckedRole).toBool());
        // commit() moves the held edit to the live task; the cells then signal and show it, and
        // the earlier notes edit is still there. Afterwards the editor has nothing pending.
        QVERIFY(editor.commit());
        QVERIFY(cellChanges.count() >= 1);
        QVERIFY(cells.value(idOf(stored.done), Role::CheckedRole).toBool());
        QCOMPARE(cells.value(idOf(stored.notes), Role::DisplayTextRole).toString(),
            QStringLiteral("Call first"));
        QVERIFY(!editor.isEdited());
    }

    // While the editor is open another view completes the task; "Done" after editing the
    // notes keeps that completion instead of writing back the task as it was at opening.
    void doneNeverWritesBackAStaleCopy()
    {
        StoredList stored;
        TaskPropertyModel editor;
        makeEditor(editor);
        editor.setViewModel(stored.model);
        editor.setTaskId(stored.task.id);
        QVERIFY(editor.setValue(idOf(stored.notes), "Ask legal", Role::TextRole));

        // A copy of the live task is changed and handed back, standing for the other view. It
        // touches status and title but not Notes, which the editor has edited.
        TaskItem elsewhere = stored.live();
        elsewhere.status = TaskStatus::completed;
        elsewhere.title = "Book the big venue";
        stored.model->updateTaskItem(elsewhere);
        // Holding an edit does not freeze the rest: title and status, which were not edited here,
        // follow the live task.
        QCOMPARE(editor.title(), QStringLiteral("Book the big venue"));
        QCOMPARE(editor.value(idOf(stored.status), Role::SelectValueRole).toString(),
            QStringLiteral("Completed"));

        // commit() has to merge: Notes from the draft, title and status from the live task.
        // Writing the whole opening copy would bring back the old title and status.
        QVERIFY(editor.commit());
        const TaskItem saved = stored.stored();
        QCOMPARE(saved.title, QStringLiteral("Book the big venue"));
        QCOMPARE(saved.status, TaskStatus::completed);
        QCOMPARE(saved.properties.value("Notes"), PropertyValue::text("Ask legal"));
        // The other view set just the status field, yet the stored property map must be in step
        // with it.
        QCOMPARE(saved.properties.value("Status"), PropertyValue::select("Completed"));
    }

    // A cell edit is in the task file at once, survives a new start and is undone like any
    // other change of the list.
    void cellEditSurvivesAReloadAndUndoes()
    {
        StoredList stored;
        TaskPropertyModel cells;
        cells.setViewModel(stored.model);
        cells.setTaskId(stored.task.id);
        // Without draft mode no commit() is needed: the next line already reads the new status
        // from the stored tasks.
        QVERIFY(cells.setValue(idOf(stored.status), "Blocked", Role::SelectValueRole));
        QCOMPARE(stored.stored().status, TaskStatus::blocked);
        QCOMPARE(stored.stored().properties.value("Status"), PropertyValue::select("Blocked"));

        {
            // Another start: a new store reads the files.
            Clock::advance(LocalStorage::cacheExpirationInterval + 1);
            // The clock has just been moved one past the cache interval, and these are new
            // objects, so the value must come from storage and not from the models above.
            TaskListsViewModel lists;
            TaskStore store(&lists);
            QCoro::waitFor(lists.loadTaskLists());
            QCOMPARE(store.task(stored.list.id, stored.task.id)->status, TaskStatus::blocked);
        }

        // The cell edit must have left an undo step. undo() is a coroutine, so it has to be waited
        // for before the stored task is read again.
        QVERIFY(AppUndoManager::shared().canUndo());
        QCoro::waitFor(AppUndoManager::shared().undo());
        QCOMPARE(stored.stored().status, TaskStatus::pending);
        // Undo may leave the Status property out or hold "Pending"; either agrees with the status
        // field, so both are accepted.
        QVERIFY(!stored.stored().properties.contains("Status")
            || stored.stored().properties.value("Status") == PropertyValue::select("Pending"));
        // The cell follows whichever of the two happened: its value is valid exactly when the live
        // task has the property.
        QCOMPARE(cells.value(idOf(stored.status), Role::SelectValueRole).isValid(),
            stored.live().properties.contains("Status"));
        QVERIFY(cells.value(idOf(stored.status), Role::SelectValueRole).toString() != "Blocked");
    }
};

// The Q_OBJECT class is defined in a .cpp file, so moc's output for it is included below, after
// the class.
TOVRELA_TEST_MAIN(tst_TaskPropertyModel)
#include "tst_TaskPropertyModel.moc"
