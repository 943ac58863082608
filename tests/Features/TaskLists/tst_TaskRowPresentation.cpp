/*
 * Checks the texts a task row shows, by passing hand-built tasks, lists and flags to PropertyChips
 * and TaskRowPresentation and comparing the strings that come back. Property and tag chips need
 * both the task's values and the matching definitions, while the badge and the background depend
 * on plain fields and flags. Time zone and locale are fixed before the first test because date
 * chips are formatted with them.
 */
#include "Features/TaskLists/PropertyChips.h"
#include "Features/TaskLists/TaskRowPresentation.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestEnvironment.h"

Q_DECLARE_METATYPE(TaskStatus)
Q_DECLARE_METATYPE(TaskPriority)

namespace {

using RecordBuilders::definition;

// Pads n with zeros to the twelve digits of the last group, so tagId(9) ends in 000000000009. Ids
// made this way differ in that group alone and sort in the order of n, which the expected tag
// chips rely on.
QUuid tagId(int n)
{
    return QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

} // namespace

class tst_TaskRowPresentation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        // The C library may have read the zone already; tzset makes it take the new TZ value.
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void chips()
    {
        // Chips follow the order of this list. "Notes" has a definition but no value and gives no
        // chip; "Important" has both and is still left out.
        const QList<PropertyDefinition> definitions {definition("Status", PropertyType::select),
            definition("Important", PropertyType::checkbox),
            definition("Estimated Time", PropertyType::number),
            definition("Notes", PropertyType::text), definition("Done", PropertyType::checkbox),
            definition("Start", PropertyType::date)};
        TaskItem task;
        task.properties.insert("Status", PropertyValue::select("In Progress"));
        task.properties.insert("Important", PropertyValue::boolean(true));
        task.properties.insert("Estimated Time", PropertyValue::number(2.5));
        task.properties.insert("Done", PropertyValue::boolean(false));
        // This is 14:30 UTC on March 5, 2024. In a zone ten hours ahead the chip would read Mar 6.
        task.properties.insert(
            "Start", PropertyValue::date(Date::fromTimeIntervalSince1970(1709649000)));
        // An unchecked box still gets a chip, marked with a cross, and 2.5 is padded to two
        // decimals.
        QCOMPARE(PropertyChips::chipTexts(definitions, task),
            (QStringList {"Status: In Progress", "Estimated Time: 2.50", "Done: \u2717",
                "Start: Mar 5, 2024"}));
        // Values without a definition give no chips, however many the task holds.
        QVERIFY(PropertyChips::chipTexts(QList<PropertyDefinition> {}, task).isEmpty());
    }

    void rowChipsSkipValuesThatSayNothing()
    {
        // All four are text fields, so "Important" can be dropped for its name but not for its
        // type.
        const QList<PropertyDefinition> definitions {definition("A", PropertyType::text),
            definition("B", PropertyType::text), definition("C", PropertyType::text),
            definition("Important", PropertyType::text)};
        TaskItem task;
        task.properties.insert("A", PropertyValue::text(""));
        task.properties.insert("B", PropertyValue::text("-"));
        task.properties.insert("C", PropertyValue::text("kept"));
        task.properties.insert("Important", PropertyValue::text("yes"));
        const auto shown = PropertyChips::displayedProperties(definitions, task);
        // A failed QCOMPARE returns from the test, so first() below is not reached on an empty
        // list.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().name, QStringLiteral("C"));
    }

    // The badge needs an important task whose priority is not urgent. Urgent gives an empty text
    // even when important, and high gives one when the task is not important.
    void priorityBadge_data()
    {
        QTest::addColumn<bool>("important");
        QTest::addColumn<TaskPriority>("priority");
        QTest::addColumn<QString>("badge");
        QTest::newRow("important low") << true << TaskPriority::low << "Low";
        QTest::newRow("important medium") << true << TaskPriority::medium << "Medium";
        QTest::newRow("important high") << true << TaskPriority::high << "High";
        QTest::newRow("important urgent") << true << TaskPriority::urgent << "";
        QTest::newRow("unimportant high") << false << TaskPriority::high << "";
    }

    void priorityBadge()
    {
        QFETCH(bool, important);
        QFETCH(TaskPriority, priority);
        QFETCH(QString, badge);
        TaskItem task;
        task.isImportant = important;
        task.priority = priority;
        QCOMPARE(TaskRowPresentation::priorityBadge(task), badge);
    }

    // The numbers stand for tagId(n). Definitions exist for 1 to 4, so 0 and 9 are tags the list
    // doesn't know.
    void tags_data()
    {
        QTest::addColumn<QList<int>>("taskTags");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("overflow");
        QTest::newRow("none") << QList<int> {} << QStringList {} << "";
        QTest::newRow("two") << QList<int> {1, 2} << QStringList {"one", "two"} << "";
        QTest::newRow("three") << QList<int> {1, 2, 3} << QStringList {"one", "two"} << "+1";
        // Tag 9 is inserted second but sorts last by id, so the two places go to 1 and 2. The
        // overflow counts the unknown tag as well: five tags less two places is +3.
        QTest::newRow("undefined among the first two")
            << QList<int> {1, 9, 2, 3, 4} << QStringList {"one", "two"} << "+3";
        // Tag 0 sorts first and uses up a place without giving a chip. "three" does not move up
        // into it, so one chip is shown and the overflow is 3 - 2 = 1.
        QTest::newRow("undefined first") << QList<int> {0, 2, 3} << QStringList {"two"} << "+1";
    }

    void tags()
    {
        QFETCH(QList<int>, taskTags);
        QFETCH(QStringList, chips);
        QFETCH(QString, overflow);
        TaskList list;
        const QStringList names {"zero", "one", "two", "three", "four"};
        // Starts at 1 to leave tag 0 undefined; names keeps an entry for it so that the index
        // equals the tag number.
        for (int n = 1; n <= 4; ++n)
            list.tagDefinitions.append(TagDefinition {tagId(n), names[n], "#FF0000", {}});
        TaskItem task;
        for (int n : taskTags)
            task.tags.insert(tagId(n));
        const auto tags = TaskRowPresentation::tags(task, list);
        QStringList shown;
        for (const TagDefinition &tag : tags.chips)
            shown.append(tag.name);
        QCOMPARE(shown, chips);
        QCOMPARE(tags.overflowText, overflow);
    }

    void background()
    {
        // Several flags can be set at once, and one role wins: selected before hovered before
        // important. Each call here clears the strongest flag of the call before, and with none
        // left the role is empty.
        QCOMPARE(TaskRowPresentation::backgroundRole(true, true, true), QStringLiteral("selected"));
        QCOMPARE(TaskRowPresentation::backgroundRole(false, true, true), QStringLiteral("hovered"));
        QCOMPARE(
            TaskRowPresentation::backgroundRole(false, false, true), QStringLiteral("important"));
        QCOMPARE(TaskRowPresentation::backgroundRole(false, false, false), QString());
    }
};

TOVRELA_TEST_MAIN(tst_TaskRowPresentation)
#include "tst_TaskRowPresentation.moc"
