/*
 * Tests TaskPropertyEditorModel, which turns a task list's property definitions into editor rows
 * and holds edits to one task until they are taken. Most tests build a list in memory, hand it to
 * the model, set a task after it, and then edit through methods that take a property id as text.
 * Results are read back from localTask() or editedTask(). Slots with a matching _data slot run
 * once for each row of its table.
 */
#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskPropertyEditorModel.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>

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

// The model's methods identify a property by its id in text form, not by its name.
QString idOf(const PropertyDefinition &definition)
{
    return uuidText(definition.id);
}

} // namespace

class tst_TaskPropertyEditorModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void rowsAndDividers_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<bool>>("dividers");
        QTest::addColumn<bool>("descriptionDivider");
        QTest::newRow("no definitions")
            << QStringList {} << QStringList {} << QList<bool> {} << false;
        // The description divider follows from there being definitions at all, not from visible
        // rows: with Important alone no row is shown, but the divider is still expected.
        QTest::newRow("only Important")
            << QStringList {"Important"} << QStringList {} << QList<bool> {} << true;
        // Dividers go between visible rows. Priority is the last one shown, so it gets false
        // although Important follows it in the list.
        QTest::newRow("Important last")
            << QStringList {"Status", "Priority", "Important"} << QStringList {"Status", "Priority"}
            << QList<bool> {true, false} << true;
        // The hidden name is matched exactly: a lower-case letter or a blank before or after it
        // makes an ordinary row.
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
        TaskPropertyEditorModel model;
        model.setTaskList(listWith(definitions));
        QStringList shown;
        QList<bool> shownDividers;
        for (const QVariant &row : model.rows()) {
            shown.append(row.toMap().value("name").toString());
            shownDividers.append(row.toMap().value("showsDivider").toBool());
        }
        QCOMPARE(shown, rows);
        QCOMPARE(shownDividers, dividers);
        QCOMPARE(model.showsDescriptionDivider(), descriptionDivider);
    }

    void editorsPerType()
    {
        // The order matters, because the expected editors and the indexes 3 and 4 below refer to
        // positions in this list. Count and Estimated Time are both numbers and differ in name,
        // yet the second must get the hours editor.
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
        TaskPropertyEditorModel model;
        model.setTaskList(listWith(definitions));
        QStringList editors;
        QList<bool> withTime;
        for (const QVariant &row : model.rows()) {
            editors.append(row.toMap().value("editor").toString());
            withTime.append(row.toMap().value("includesTime").toBool());
        }
        QCOMPARE(editors,
            (QStringList {"text", "number", "hours", "date", "date", "select", "unsupported",
                "unsupported", "text", "text", "text", "checkbox", "unsupported"}));
        // Both rows are dates; Due Date was built with a third argument of true and Start without
        // it, and just the former includes a time.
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
        TaskPropertyEditorModel model;
        model.setTaskList(listWith({site, stage, status}));
        model.setTask(TaskItemGadget::toVariant(task));
        // Created after the setup, so signals from setTaskList() and setTask() are not counted.
        QSignalSpy revisions(&model, &TaskPropertyEditorModel::revisionChanged);

        QCOMPARE(model.textValue(idOf(site)), QStringLiteral("https://old.example"));
        model.setTextValue(idOf(site), "https://new.example");
        model.chooseSelectOption(idOf(status), "Completed");
        model.chooseSelectOption(idOf(stage), "Review");
        QVERIFY(revisions.count() >= 3);

        // The given task is untouched; the edited copy carries every change.
        QCOMPARE(TaskItemGadget::fromVariant(model.task())->properties, task.properties);
        const TaskItem edited = *TaskItemGadget::fromVariant(model.editedTask());
        QCOMPARE(edited.properties.value("Site"), PropertyValue::url("https://new.example"));
        QCOMPARE(edited.properties.value("Stage"), PropertyValue::select("Review"));
        // Choosing an option for Status changes the task's own status field, whereas Stage lands
        // in the property map.
        QCOMPARE(edited.status, TaskStatus::completed);
        // Editing the copy does not stamp a new modification time.
        QCOMPARE(edited.updatedAt, task.updatedAt);
    }

    void numberCommitsFollowTheLocale()
    {
        const PropertyDefinition count = definition("Count", PropertyType::number);
        TaskPropertyEditorModel model;
        model.setTaskList(listWith({count}));
        model.setTask(TaskItem {});
        // With no stored value the text is "0", and committing "0" below removes the key again, so
        // absent and zero look the same in this editor.
        QCOMPARE(model.numberText(idOf(count)), QStringLiteral("0"));
        QVERIFY(model.commitNumberText(idOf(count), "1,234.5"));
        QCOMPARE(model.numberText(idOf(count)), QStringLiteral("1,234.5"));
        // C-style number parsing accepts "inf", so it needs refusing separately from plain words.
        // A refused commit returns false and leaves 1234.5 in place.
        QVERIFY(!model.commitNumberText(idOf(count), "inf"));
        QVERIFY(!model.commitNumberText(idOf(count), "lots"));
        QCOMPARE(model.localTask().properties.value("Count"), PropertyValue::number(1234.5));
        QVERIFY(model.commitNumberText(idOf(count), "0"));
        QVERIFY(!model.localTask().properties.contains("Count"));
    }

    void description_data()
    {
        QTest::addColumn<QVariant>("stored"); // null: absent
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QVariant>("result");
        // An invalid QVariant stands for no description and a valid one holding "" for an empty
        // description; a plain string column could not tell the two apart.
        QTest::newRow("absent, untouched") << QVariant() << QStringList {} << QVariant();
        QTest::newRow("empty but present, untouched")
            << QVariant(QString("")) << QStringList {} << QVariant(QString(""));
        // Starting from none, typing "a" and erasing it must give none again, not an empty string.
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
        TaskPropertyEditorModel model;
        model.setTask(task);
        QCOMPARE(model.descriptionText(), stored.toString());
        for (const QString &text : typed)
            model.setDescriptionText(text);
        const auto description = model.localTask().description;
        QCOMPARE(description.has_value(), result.isValid());
        if (result.isValid())
            QCOMPARE(*description, result.toString());
    }

    void selectMenus()
    {
        PropertyDefinition stage = definition("Stage", PropertyType::select);
        PropertyOptions options;
        // Two options share the name Draft but have different colours, which brings out how a
        // stored name is matched to options.
        options.selectOptions
            = QList<SelectOption> {{QUuid::createUuid(), "Draft", QStringLiteral("#FF0000")},
                {QUuid::createUuid(), "Review", std::nullopt},
                {QUuid::createUuid(), "Draft", QStringLiteral("#00FF00")}};
        stage.options = options;
        const PropertyDefinition bare = definition("Bare", PropertyType::select);
        TaskPropertyEditorModel model;
        model.setTaskList(listWith({stage, bare}));
        model.setTask(TaskItem {});
        QVERIFY(!model.selectCurrentValue(idOf(stage)).isValid());
        QCOMPARE(model.selectLabel(idOf(stage)).value("matched").toBool(), false);
        model.chooseSelectOption(idOf(stage), "Draft");
        const QVariantMap label = model.selectLabel(idOf(stage));
        // The first option of that name gives the label its colour: #FF0000, not the later
        // #00FF00.
        QCOMPARE(label.value("color").toString(), QStringLiteral("#FF0000"));
        QList<bool> checked;
        for (const QVariant &item : model.selectOptions(idOf(stage)))
            checked.append(item.toMap().value("checked").toBool());
        // The menu ticks by name, so both Draft entries are checked.
        QCOMPARE(checked, (QList<bool> {true, false, true}));
        QVERIFY(model.hasSelectOptions(idOf(stage)));
        QVERIFY(!model.hasSelectOptions(idOf(bare)));
        // Clearing removes the key instead of storing an empty choice.
        model.clearSelectValue(idOf(stage));
        QVERIFY(!model.localTask().properties.contains("Stage"));
    }

    void systemRowsShowTheTasksFields()
    {
        const PropertyDefinition priority = definition("Priority", PropertyType::select, true);
        TaskItem task;
        task.priority = TaskPriority::high;
        // The map disagrees with the task's priority field on purpose. After the sync below the
        // row must show High, so the field wins.
        task.properties.insert("Priority", PropertyValue::select("Low"));
        TaskPropertyEditorModel model;
        model.setTaskList(listWith({priority}));
        model.setTask(task);
        model.syncSystemPropertyFromTask(idOf(priority));
        QCOMPARE(model.selectCurrentValue(idOf(priority)).toString(), QStringLiteral("High"));
    }
};

TOVRELA_TEST_MAIN(tst_TaskPropertyEditorModel)
#include "tst_TaskPropertyEditorModel.moc"
