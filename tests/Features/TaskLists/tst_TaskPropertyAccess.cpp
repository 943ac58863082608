/*
 * Checks the TaskPropertyAccess functions that read, write and format the values in a task's
 * properties map, each looked up through a property definition. A second group covers the system
 * properties Status, Priority and Due Date, which exist both in the map and as fields of the task
 * and are copied between the two. The tasks are built in memory, without a store. Expected date
 * texts depend on the time zone and locale, so both are fixed before the first test.
 */
#include "Features/TaskLists/TaskPropertyAccess.h"
#include "Utilities/Clock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestEnvironment.h"

#include <cmath>
#include <limits>

namespace {

using RecordBuilders::definition;

// 2024-03-05 14:30:00 UTC
const Date march5 = Date::fromTimeIntervalSince1970(1709649000);

} // namespace

// QFETCH and addColumn pass values through Qt's meta-type system, so these types have to be
// declared to it. The macro must stand at global scope, which is why it follows the anonymous
// namespace.
Q_DECLARE_METATYPE(PropertyValue)
Q_DECLARE_METATYPE(PropertyType)

class tst_TaskPropertyAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts assume UTC; in another zone 14:30 would become a different hour. Setting
    // TZ is not enough by itself, since tzset() makes the C library read it again.
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Runs after each test and data row, even a failed one, so the manual clock set by the picker
    // test does not leak into later tests.
    void cleanup() { Clock::reset(); }

    // The type decides the editor, with one exception by name: a number called exactly "Estimated
    // Time" gets the hours editor. "Estimated time" stays a plain number, and a text property with
    // the special name stays text. Multi-select, person and relation have no editor.
    void editorChoice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<PropertyType>("type");
        QTest::addColumn<int>("editor");
        using E = TaskPropertyAccess::Editor;
        QTest::newRow("text") << "Notes" << PropertyType::text << int(E::text);
        QTest::newRow("url") << "Website" << PropertyType::url << int(E::text);
        QTest::newRow("email") << "Mail" << PropertyType::email << int(E::text);
        QTest::newRow("phone") << "Phone" << PropertyType::phone << int(E::text);
        QTest::newRow("hours") << "Estimated Time" << PropertyType::number << int(E::hours);
        QTest::newRow("hours, other case")
            << "Estimated time" << PropertyType::number << int(E::number);
        QTest::newRow("text named like hours")
            << "Estimated Time" << PropertyType::text << int(E::text);
        QTest::newRow("date") << "Deadline" << PropertyType::date << int(E::date);
        QTest::newRow("select") << "Stage" << PropertyType::select << int(E::select);
        QTest::newRow("checkbox") << "Done" << PropertyType::checkbox << int(E::checkbox);
        QTest::newRow("multi-select")
            << "Labels" << PropertyType::multiSelect << int(E::unsupported);
        QTest::newRow("person") << "Owner" << PropertyType::person << int(E::unsupported);
        QTest::newRow("relation") << "Parent" << PropertyType::relation << int(E::unsupported);
    }

    void editorChoice()
    {
        QFETCH(QString, name);
        QFETCH(PropertyType, type);
        QFETCH(int, editor);
        QCOMPARE(int(TaskPropertyAccess::editorFor(definition(name, type))), editor);
    }

    void placeholders()
    {
        QCOMPARE(TaskPropertyAccess::textPlaceholder(definition("Website", PropertyType::url)),
            QStringLiteral("Enter website"));
        // The whole name is lower-cased, not just its first letter, so "URL" turns into "url".
        QCOMPARE(TaskPropertyAccess::textPlaceholder(definition("URL", PropertyType::url)),
            QStringLiteral("Enter url"));
    }

    // Text-like values load whatever string case they hold and are written back as the case
    // of the definition's type.
    void textKeepsTheDefinitionsCase_data()
    {
        QTest::addColumn<PropertyType>("type");
        QTest::addColumn<PropertyValue>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<PropertyValue>("written");
        QTest::newRow("url") << PropertyType::url << PropertyValue::url("https://a.example")
                             << "https://a.example" << PropertyValue::url("typed");
        QTest::newRow("email") << PropertyType::email << PropertyValue::email("a@b.example")
                               << "a@b.example" << PropertyValue::email("typed");
        QTest::newRow("phone") << PropertyType::phone << PropertyValue::phone("+49 30 1234")
                               << "+49 30 1234" << PropertyValue::phone("typed");
        // An older plain text value in a url property is still shown, and the next edit stores it
        // as a url.
        QTest::newRow("url holding old text") << PropertyType::url << PropertyValue::text("x.org")
                                              << "x.org" << PropertyValue::url("typed");
        // Spaces at the ends belong to the value and are not trimmed when it is read.
        QTest::newRow("text") << PropertyType::text << PropertyValue::text("  padded ")
                              << "  padded " << PropertyValue::text("typed");
        // A value that is not text-like reads as empty, and writing text replaces it.
        QTest::newRow("text over a number")
            << PropertyType::text << PropertyValue::number(3) << "" << PropertyValue::text("typed");
    }

    void textKeepsTheDefinitionsCase()
    {
        QFETCH(PropertyType, type);
        QFETCH(PropertyValue, stored);
        QFETCH(QString, shown);
        QFETCH(PropertyValue, written);
        const PropertyDefinition field = definition("Field", type);
        TaskItem task;
        task.properties.insert("Field", stored);
        QCOMPARE(TaskPropertyAccess::text(task, field), shown);
        TaskPropertyAccess::setText(task, field, "typed");
        QCOMPARE(task.properties.value("Field"), written);
        // The kind is checked as well as the value, because the case that gets stored is the point
        // of this test.
        QCOMPARE(task.properties.value("Field").kind(), written.kind());
        // Empty text removes the entry, so the map does not collect blank values.
        TaskPropertyAccess::setText(task, field, QString());
        QVERIFY(!task.properties.contains("Field"));
    }

    // accepted is the return value of setNumber, and stored tells whether the map still has an
    // entry afterwards. Zero is accepted but removes the entry, and negative zero does the same
    // since it compares equal to zero. Infinity and NaN are refused, so the entry that was there
    // remains.
    void numbers_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("stored");
        QTest::newRow("value") << 2.5 << true << true;
        QTest::newRow("zero removes") << 0.0 << true << false;
        QTest::newRow("negative zero removes") << -0.0 << true << false;
        QTest::newRow("infinity refused")
            << std::numeric_limits<double>::infinity() << false << true;
        QTest::newRow("nan refused") << std::numeric_limits<double>::quiet_NaN() << false << true;
    }

    void numbers()
    {
        QFETCH(double, input);
        QFETCH(bool, accepted);
        QFETCH(bool, stored);
        const PropertyDefinition field = definition("Count", PropertyType::number);
        TaskItem task;
        task.properties.insert("Count", PropertyValue::number(7));
        QCOMPARE(TaskPropertyAccess::setNumber(task, field, input), accepted);
        QCOMPARE(task.properties.contains("Count"), stored);
        // A refused input leaves the 7 set above. An accepted one reads back as itself, or as 0
        // once the entry has been removed: 2.5 gives 2.5, 0 gives 0 and NaN gives 7.
        const double expected = !accepted ? 7.0 : stored ? input : 0.0;
        QCOMPARE(TaskPropertyAccess::number(task, field), expected);
    }

    // A missing checkbox reads as false, yet setting false stores an entry. This differs from
    // numbers and text, where zero and empty input remove it.
    void booleansAlwaysStore()
    {
        const PropertyDefinition field = definition("Done", PropertyType::checkbox);
        TaskItem task;
        QCOMPARE(TaskPropertyAccess::boolean(task, field), false);
        TaskPropertyAccess::setBoolean(task, field, false);
        QCOMPARE(task.properties.value("Done"), PropertyValue::boolean(false));
        TaskPropertyAccess::setBoolean(task, field, true);
        QVERIFY(TaskPropertyAccess::boolean(task, field));
    }

    // The time of day appears just for a property named exactly "Due Date"; "Deadline" and "due
    // date" show the day alone. The locale decides the order, the month name and the clock format.
    // Without a date the text is a prompt.
    void dateTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("hasDate");
        QTest::addColumn<QString>("expected");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        QTest::newRow("due date with time")
            << "Due Date" << us << true << "Mar 5, 2024, 2:30\u202fPM";
        QTest::newRow("other date, day only") << "Deadline" << us << true << "Mar 5, 2024";
        QTest::newRow("lower-case due date is day only")
            << "due date" << us << true << "Mar 5, 2024";
        QTest::newRow("german") << "Deadline" << de << true << "5. M\u00e4rz 2024";
        QTest::newRow("no date") << "Deadline" << us << false << "Select date...";
        // The C locale's short time has seconds; a due time shows to the minute.
        QTest::newRow("due date, C locale")
            << "Due Date" << QLocale::c() << true << "5 Mar 2024, 14:30";
        QTest::newRow("due date, german") << "Due Date" << de << true << "5. M\u00e4rz 2024, 14:30";
    }

    void dateTexts()
    {
        QFETCH(QString, name);
        QFETCH(QLocale, locale);
        QFETCH(bool, hasDate);
        QFETCH(QString, expected);
        const PropertyDefinition field = definition(name, PropertyType::date);
        TaskItem task;
        // The rows without a date still store a value, but of the text kind. That must count as
        // having no date, just like a missing entry.
        if (hasDate)
            task.properties.insert(name, PropertyValue::date(march5));
        else
            task.properties.insert(name, PropertyValue::text("not a date"));
        QCOMPARE(TaskPropertyAccess::hasDateValue(task, field), hasDate);
        QString text = TaskPropertyAccess::dateDisplayValue(task, field, locale);
        // ICU versions differ in the space before "PM"; the words are what matters.
        text.replace(u' ', u'\u202f');
        // The expected text gets the same replacement, since its ordinary spaces would otherwise
        // no longer match those of the result.
        expected.replace(u' ', u'\u202f');
        QCOMPARE(text, expected);
    }

    void pickerStartsAtTheStoredDateElseNow()
    {
        // Stops the clock at a known moment, so the fallback to the current time can be compared
        // exactly.
        Clock::setManual(Date::fromTimeIntervalSince1970(1700000000));
        const PropertyDefinition field = definition("Deadline", PropertyType::date);
        TaskItem task;
        QCOMPARE(TaskPropertyAccess::pickerStartDate(task, field).toSecsSinceEpoch(), 1700000000);
        // A stored value that is not a date is treated like a missing one, and the picker starts
        // at the current time again.
        task.properties.insert("Deadline", PropertyValue::text("x"));
        QCOMPARE(TaskPropertyAccess::pickerStartDate(task, field).toSecsSinceEpoch(), 1700000000);
        task.properties.insert("Deadline", PropertyValue::date(march5));
        QCOMPARE(TaskPropertyAccess::pickerStartDate(task, field).toSecsSinceEpoch(), 1709649000);
    }

    // Covers the direction from the task's fields to the map. A due date that is not set leaves
    // the old entry alone and does not remove it. A definition without the system flag is ignored
    // even if it is named Status, and Estimated Time is ignored despite the flag.
    void syncFromTask_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isSystem");
        QTest::addColumn<bool>("hasDueDate");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<PropertyValue>("expected");
        QTest::newRow("status") << "Status" << true << false << true
                                << PropertyValue::select("In Progress");
        QTest::newRow("priority replaces a stale value")
            << "Priority" << true << false << true << PropertyValue::select("High");
        QTest::newRow("due date set")
            << "Due Date" << true << true << true << PropertyValue::date(march5);
        QTest::newRow("due date unset keeps the value")
            << "Due Date" << true << false << false << PropertyValue::text("old");
        QTest::newRow("not a system definition")
            << "Status" << false << false << false << PropertyValue::text("old");
        QTest::newRow("estimated time")
            << "Estimated Time" << true << false << false << PropertyValue::text("old");
    }

    void syncFromTask()
    {
        QFETCH(QString, name);
        QFETCH(bool, isSystem);
        QFETCH(bool, hasDueDate);
        QFETCH(bool, changes);
        QFETCH(PropertyValue, expected);
        TaskItem task;
        task.status = TaskStatus::inProgress;
        task.priority = TaskPriority::high;
        if (hasDueDate)
            task.dueDate = march5;
        // Rows that expect a change start from a stale "Low". The others start with the expected
        // value itself, which must come through untouched.
        task.properties.insert(name, changes ? PropertyValue::select("Low") : expected);
        // Kept to show that the sync does not count as an edit: updatedAt must stay the same even
        // when the map changes.
        const Date stamp = task.updatedAt;
        // The definition has the select type in all rows, even for Due Date, so it is the name
        // that picks the field of the task.
        TaskPropertyAccess::syncSystemPropertyFromTask(
            task, definition(name, PropertyType::select, isSystem));
        QCOMPARE(task.properties.value(name), expected);
        QCOMPARE(task.updatedAt, stamp);
    }

    // Covers the direction from the map to the task's fields. A status is taken over just when it
    // is a select value with exactly the right spelling; "Done", "blocked", plain text and a
    // missing entry all end at Pending, which a new task has anyway. Due Date is stricter:
    // anything but a date clears the field, and so does a missing entry.
    void syncToTask_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isSystem");
        QTest::addColumn<bool>("present");
        QTest::addColumn<PropertyValue>("value");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<bool>("hasDueDate");
        QTest::newRow("valid status")
            << "Status" << true << true << PropertyValue::select("Blocked") << "Blocked"
            << "Medium" << true;
        QTest::newRow("unknown status")
            << "Status" << true << true << PropertyValue::select("Done") << "Pending"
            << "Medium" << true;
        QTest::newRow("status in other case")
            << "Status" << true << true << PropertyValue::select("blocked") << "Pending"
            << "Medium" << true;
        QTest::newRow("status as text")
            << "Status" << true << true << PropertyValue::text("Blocked") << "Pending"
            << "Medium" << true;
        QTest::newRow("missing status") << "Status" << true << false << PropertyValue() << "Pending"
                                        << "Medium" << true;
        QTest::newRow("valid priority")
            << "Priority" << true << true << PropertyValue::select("Urgent") << "Pending"
            << "Urgent" << true;
        QTest::newRow("due date as text clears")
            << "Due Date" << true << true << PropertyValue::text("soon") << "Pending"
            << "Medium" << false;
        QTest::newRow("missing due date clears")
            << "Due Date" << true << false << PropertyValue() << "Pending"
            << "Medium" << false;
        QTest::newRow("not system")
            << "Status" << false << true << PropertyValue::select("Blocked") << "Pending"
            << "Medium" << true;
    }

    void syncToTask()
    {
        QFETCH(QString, name);
        QFETCH(bool, isSystem);
        QFETCH(bool, present);
        QFETCH(PropertyValue, value);
        QFETCH(QString, status);
        QFETCH(QString, priority);
        QFETCH(bool, hasDueDate);
        TaskItem task;
        // Each row starts with a due date, so the rows that expect it to be cleared cannot pass by
        // accident.
        task.dueDate = march5;
        if (present)
            task.properties.insert(name, value);
        // The copy shows that this direction reads the map without changing it, even when the
        // value in it is not valid.
        const auto properties = task.properties;
        TaskPropertyAccess::syncSystemPropertyToTask(
            task, definition(name, PropertyType::select, isSystem));
        QCOMPARE(rawValue(task.status), status);
        QCOMPARE(rawValue(task.priority), priority);
        QCOMPARE(task.dueDate.has_value(), hasDueDate);
        QCOMPARE(task.properties, properties);
    }

    // For the system Due Date, setting and clearing through the property also changes the field of
    // the task, so no separate sync call is needed.
    void dateSetAndClearMirrorTheDueDate()
    {
        const PropertyDefinition due = definition("Due Date", PropertyType::date, true);
        TaskItem task;
        TaskPropertyAccess::setDateValue(task, due, march5);
        QCOMPARE(task.dueDate, std::optional<Date>(march5));
        TaskPropertyAccess::clearDateValue(task, due);
        QVERIFY(!task.dueDate);
        QVERIFY(!task.properties.contains("Due Date"));
        // Clearing with nothing stored is harmless.
        TaskPropertyAccess::clearDateValue(task, due);
        QVERIFY(!task.dueDate);
    }

    void selectChoiceMirrorsStatus()
    {
        const PropertyDefinition status = definition("Status", PropertyType::select, true);
        TaskItem task;
        // Without an entry the current choice is empty, even though the task itself already has a
        // status.
        QVERIFY(!TaskPropertyAccess::selectCurrentValue(task, status));
        TaskPropertyAccess::chooseSelectValue(task, status, "Completed");
        QCOMPARE(task.status, TaskStatus::completed);
        QCOMPARE(TaskPropertyAccess::selectCurrentValue(task, status),
            std::optional<QString>("Completed"));
        // Clearing the choice removes the entry but leaves the task completed. This is unlike Due
        // Date, where clearing also empties the field.
        TaskPropertyAccess::clearSelectValue(task, status);
        QVERIFY(!task.properties.contains("Status"));
        QCOMPARE(task.status, TaskStatus::completed);
    }
};

TOVRELA_TEST_MAIN(tst_TaskPropertyAccess)
#include "tst_TaskPropertyAccess.moc"
