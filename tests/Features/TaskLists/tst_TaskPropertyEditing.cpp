#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskPropertyEditorModel.h"
#include "Services/LocalStorage.h"
#include "tests/fakes/TaskFixtures.h"
#include "tests/support/TestEnvironment.h"

// What a user does in the editor, end to end: one property of every type edited, "Done", the
// task stored, the file read again by a new storage owner (as after a restart).
class tst_TaskPropertyEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void everyEditedValueSurvivesAReload()
    {
        const TaskList list = TaskFixtures::everyTypeList();
        TaskItem task = TaskFixtures::everyTypeTask();
        task.properties.clear();
        task.description.reset();
        {
            LocalStorage storage;
            storage.saveTaskItems({task}, list.id);
        }

        TaskPropertyEditorModel editor;
        editor.setTaskList(list);
        editor.setTask(task);
        TaskFixtures fixtures;
        const auto id = [&](const char *name) {
            return fixtures.definitionId(name);
        };
        const QDateTime due(QDate(2027, 1, 8), QTime(16, 45), Qt::UTC);
        editor.chooseSelectOption(id("Status"), "Blocked");
        editor.chooseSelectOption(id("Priority"), "Urgent");
        editor.setDateValue(id("Due Date"), due);
        QVERIFY(editor.commitNumberText(id("Estimated Time"), "1.75"));
        editor.setTextValue(id("Notes"), "Ask legal first");
        editor.setTextValue(id("Website"), "https://launch.example");
        editor.setTextValue(id("Email"), "team@launch.example");
        editor.setTextValue(id("Phone"), "+1 555 0199");
        editor.setBooleanValue(id("Reviewed"), false);
        editor.setDescriptionText("See https://launch.example/plan");
        const TaskItem edited = *TaskItemGadget::fromVariant(editor.editedTask());

        {
            LocalStorage storage;
            storage.saveTaskItem(edited);
        }
        LocalStorage afterRestart;
        const QList<TaskItem> loaded = afterRestart.loadTaskItems(list.id);
        QCOMPARE(loaded.size(), 1);
        const TaskItem &reloaded = loaded.first();
        QCOMPARE(reloaded.status, TaskStatus::blocked);
        QCOMPARE(reloaded.priority, TaskPriority::urgent);
        QCOMPARE(reloaded.dueDate->toDateTime(), due);
        QCOMPARE(reloaded.properties.value("Status"), PropertyValue::select("Blocked"));
        QCOMPARE(reloaded.properties.value("Estimated Time"), PropertyValue::number(1.75));
        QCOMPARE(reloaded.properties.value("Notes"), PropertyValue::text("Ask legal first"));
        QCOMPARE(
            reloaded.properties.value("Website"), PropertyValue::url("https://launch.example"));
        QCOMPARE(reloaded.properties.value("Email"), PropertyValue::email("team@launch.example"));
        QCOMPARE(reloaded.properties.value("Phone"), PropertyValue::phone("+1 555 0199"));
        QCOMPARE(reloaded.properties.value("Reviewed"), PropertyValue::boolean(false));
        QCOMPARE(reloaded.description, std::optional<QString>("See https://launch.example/plan"));
        QCOMPARE(reloaded, edited);
    }
};

TOVRELA_TEST_MAIN(tst_TaskPropertyEditing)
#include "tst_TaskPropertyEditing.moc"
