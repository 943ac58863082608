/*
 * Runs a task through storage, a draft TaskPropertyModel and storage again, and checks that the
 * edits come back unchanged. A bare task is saved first, the model is given its list and then the
 * task, values are set by property id and role, and the edited copy is saved over the first. A
 * fresh LocalStorage then loads the list, so the comparison covers writing and reading as well as
 * editing.
 */
#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskPropertyModel.h"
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
        // Properties and description start out empty, so whatever the reload finds must have come
        // from the edits below.
        task.properties.clear();
        task.description.reset();
        {
            LocalStorage storage;
            storage.saveTaskItems({task}, list.id);
        }

        TaskPropertyModel editor;
        editor.setDraft(true);
        editor.setIncludesImportant(false);
        editor.setTaskList(list);
        editor.setTask(task);
        TaskFixtures fixtures;
        // QVERIFY returns from the function it stands in, here the lambda, so a refused value is
        // recorded as a failure while the edits after it still run.
        const auto set = [&](const char *name, const QVariant &value, int role) {
            QVERIFY(editor.setValue(fixtures.definitionId(name), value, role));
        };
        using Role = TaskPropertyModel::Role;
        const QDateTime due(QDate(2027, 1, 8), QTime(16, 45), Qt::UTC);
        set("Status", "Blocked", Role::SelectValueRole);
        set("Priority", "Urgent", Role::SelectValueRole);
        set("Due Date", due, Role::DateRole);
        set("Estimated Time", "1.75", Role::NumberTextRole);
        set("Notes", "Ask legal first", Role::TextRole);
        set("Website", "https://launch.example", Role::TextRole);
        set("Email", "team@launch.example", Role::TextRole);
        set("Phone", "+1 555 0199", Role::TextRole);
        set("Reviewed", false, Role::CheckedRole);
        editor.setDescriptionText("See https://launch.example/plan");
        const TaskItem edited = *TaskItemGadget::fromVariant(editor.editedTask());

        {
            LocalStorage storage;
            storage.saveTaskItem(edited);
        }
        LocalStorage afterRestart;
        const QList<TaskItem> loaded = afterRestart.loadTaskItems(list.id);
        // The second save carries the same task, so it must replace the first one; two entries
        // here would mean it was appended.
        QCOMPARE(loaded.size(), 1);
        const TaskItem &reloaded = loaded.first();
        // Status was set as a select property, yet it has to arrive both in the status field and
        // in the property map.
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
        // Whole-task equality comes last: it catches fields not named above, while the earlier
        // checks say which value differs.
        QCOMPARE(reloaded, edited);
    }
};

TOVRELA_TEST_MAIN(tst_TaskPropertyEditing)
#include "tst_TaskPropertyEditing.moc"
