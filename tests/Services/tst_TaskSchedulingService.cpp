/*
 * Checks how task blocks in a calendar are filled with tasks, first the static steps for packing,
 * duration and sorting, then the whole run from events to a day's stored entries. The whole-run
 * tests fill lists and tasks, call loadAndScheduleTasksForEvents and read the result back through
 * scheduledTasks with the same day value. Event times come from at(), so the results do not depend
 * on the machine's time zone. Console output goes to a member that is emptied before each test
 * function or data row, so a test sees just its own lines.
 */
#include "Services/LocalStorage.h"
#include "Services/TaskSchedulingService.h"
#include "Utilities/Console.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QtTest>

namespace {

// Times on one day, in UTC; the packing works on instants only.
Date at(int hour, int minute = 0)
{
    return TestDates::inZone(QTimeZone::utc(), 2026, 3, 9, hour, minute);
}

// Only the name varies. Tests tie tasks and events to a list through the id of the returned
// object, so that object has to be kept and reused.
TaskList list(const QString &name)
{
    return TaskList::create(name, std::nullopt, std::nullopt, QStringLiteral("#78B9E6"), 0,
        std::nullopt, std::nullopt, true);
}

TaskItem task(const TaskList &owner, const QString &title, std::optional<double> hours = {},
    TaskPriority priority = TaskPriority::medium, int ageDays = 0)
{
    TaskItem item;
    item.id = QUuid::createUuid();
    item.listId = owner.id;
    item.title = title;
    item.priority = priority;
    // Ages count back from a fixed instant, not from the current time, so a larger ageDays means
    // an earlier creation: 9 days gives 800000000 - 777600 = 799222400.
    item.createdAt = Date::fromTimeIntervalSinceReferenceDate(800000000.0 - ageDays * 86400.0);
    item.updatedAt = item.createdAt;
    // Without hours the property is left out altogether, which is a different case from an
    // estimate of zero.
    if (hours)
        item.properties.insert(QStringLiteral("Estimated Time"), PropertyValue::number(*hours));
    return item;
}

// With tagged false the listId is ignored and the event stays an ordinary one. With tagged true
// and no listId the event carries a tag that names no list.
CalendarEvent block(const QString &title, Date start, Date end, std::optional<QUuid> listId = {},
    bool tagged = true, const QString &calendarId = QStringLiteral("local"))
{
    CalendarEvent event;
    event.title = title;
    event.startTime = start;
    event.endTime = end;
    event.calendarId = calendarId;
    if (tagged)
        event.markAsTaskBlock(listId);
    return event;
}

using Stretch = QPair<QString, QString>; // "HH:mm" start and end of one entry

// Turns entries into text that a failed comparison can be read from. The conversion to UTC comes
// before formatting, since local hours would differ from the ones given to at(). Seconds are not
// shown.
QList<Stretch> stretches(const QList<ScheduledTask> &entries)
{
    QList<Stretch> result;
    for (const ScheduledTask &entry : entries)
        result.append({entry.startTime.toDateTime().toUTC().toString(u"HH:mm"_qs),
            entry.endTime.toDateTime().toUTC().toString(u"HH:mm"_qs)});
    return result;
}

} // namespace

// Test data columns are stored by meta type, so addColumn and QFETCH need this list type declared,
// and the declaration has to stand outside the namespace.
Q_DECLARE_METATYPE(QList<Stretch>)

class tst_TaskSchedulingService : public QObject
{
    Q_OBJECT

    QStringList m_console;

    // One service over in-memory lists, the calendar's rule for own events as given.
    struct Fixture
    {
        // The lambdas below capture this and read the members at call time, so a test can fill
        // them after the service exists. For the same reason a Fixture must stay where it was
        // built: a copy's service would still read the first object.
        QList<TaskList> lists;
        // An id without an entry gives an empty list through value(), and no entry is added.
        QHash<QUuid, QList<TaskItem>> tasks;
        // Left empty, the rule falls back to isLocalEvent, which accepts the "local" calendar id
        // that block() uses by default.
        std::function<bool(const CalendarEvent &)> isOwn;
        // Declared last, so it is built after the members its lambdas read and destroyed before
        // them.
        TaskSchedulingService service {TaskSchedulingService::Sources {
            [this] { return lists; }, [this](const QUuid &id) { return tasks.value(id); },
            [this](const CalendarEvent &event) {
                return isOwn ? isOwn(event) : TaskSchedulingService::isLocalEvent(event);
            }}};
    };

private Q_SLOTS:
    void initTestCase()
    {
        // The sink captures this, so it has to be taken out again in cleanupTestCase before the
        // test object goes away.
        Console::setSink([this](const QString &line) { m_console.append(line); });
    }
    void cleanupTestCase() { Console::setSink({}); }
    void init() { m_console.clear(); }

    // Blocks start at 09:00 in these rows, and the first two columns give the end.
    void packing_data()
    {
        QTest::addColumn<int>("endHour");
        QTest::addColumn<int>("endMinute");
        QTest::addColumn<QList<double>>("estimates"); // hours; NaN stands for no estimate
        QTest::addColumn<QList<Stretch>>("expected");
        const double none = qQNaN();
        // The first two tasks use 90 minutes of the two-hour block, so the third, estimated at an
        // hour, gets the remaining 30.
        QTest::newRow("last task cut short to a useful stretch")
            << 11 << 0 << QList<double> {1, 0.5, 1}
            << QList<Stretch> {{"09:00", "10:00"}, {"10:00", "10:30"}, {"10:30", "11:00"}};
        // After the first hour ten minutes are left. The quarter-hour task is dropped, not cut
        // down to ten.
        QTest::newRow("less than 15 minutes left stops the packing")
            << 10 << 10 << QList<double> {1, 0.25} << QList<Stretch> {{"09:00", "10:00"}};
        // Two hours are cut to the one the block has, which leaves nothing for the half-hour task.
        QTest::newRow("a long first task fills the block, the next is not tried")
            << 10 << 0 << QList<double> {2, 0.5} << QList<Stretch> {{"09:00", "10:00"}};
        // The limit itself is still accepted: 5 becomes 2 and ends at 11:00, while 4 stays 4 and
        // ends at 15:00.
        QTest::newRow("estimates above four hours count as two")
            << 17 << 0 << QList<double> {5, 4} << QList<Stretch> {{"09:00", "11:00"}, {"11:00", "15:00"}};
        QTest::newRow("no estimate counts as an hour")
            << 12 << 0 << QList<double> {none, none} << QList<Stretch> {{"09:00", "10:00"}, {"10:00", "11:00"}};
        // Each entry must move the time forward. A zero taken literally would give an empty entry,
        // and -3 would end before it starts.
        QTest::newRow("zero and negative estimates count as an hour")
            << 12 << 0 << QList<double> {0, -3, 1}
            << QList<Stretch> {{"09:00", "10:00"}, {"10:00", "11:00"}, {"11:00", "12:00"}};
        // The second task needs 30 minutes and exactly 30 are left, so it is kept whole.
        QTest::newRow("a task ending exactly at the block's end fits")
            << 10 << 30 << QList<double> {1, 0.5} << QList<Stretch> {{"09:00", "10:00"}, {"10:00", "10:30"}};
        QTest::newRow("no candidates") << 10 << 0 << QList<double> {} << QList<Stretch> {};
    }

    void packing()
    {
        QFETCH(int, endHour);
        QFETCH(int, endMinute);
        QFETCH(QList<double>, estimates);
        QFETCH(QList<Stretch>, expected);
        const TaskList work = list(u"Work"_qs);
        QList<TaskItem> tasks;
        // NaN never equals itself, so qIsNaN is the way to spot it. It becomes nullopt, and task()
        // then sets no estimate at all.
        for (double hours : estimates)
            tasks.append(task(work, u"t"_qs, qIsNaN(hours) ? std::nullopt : std::optional(hours)));
        const QUuid blockId = QUuid::createUuid();
        // The tasks are handed over without sorting, and the expected stretches follow the order
        // of the estimates.
        const QList<ScheduledTask> entries = TaskSchedulingService::packTasks(
            tasks, at(9), at(endHour, endMinute), work, blockId);
        QCOMPARE(stretches(entries), expected);
        // This loop checks nothing when the result is empty, so missing entries have to be caught
        // by the comparison above.
        for (const ScheduledTask &entry : entries) {
            QCOMPARE(entry.blockId, blockId);
            QCOMPARE(entry.taskList.id, work.id);
        }
    }

    void nonNumberEstimateCountsAsAnHour()
    {
        const TaskList work = list(u"Work"_qs);
        TaskItem text = task(work, u"t"_qs);
        // The text "2" is not parsed as a number. The duration falls back to 3600 seconds and not
        // to 7200.
        text.properties.insert(u"Estimated Time"_qs, PropertyValue::text(u"2"_qs));
        QCOMPARE(TaskSchedulingService::durationSeconds(text), 3600.0);
    }

    void ordering_data()
    {
        QTest::addColumn<QStringList>("expected");
        // Being important lifts a task but does not settle the order alone: important high beats
        // urgent, and urgent beats important low, which still beats plain high. Among the medium
        // ones a date one day ahead beats five days, any date beats none, and without dates the
        // 9-day-old task goes before the 1-day-old one.
        QTest::newRow("urgency, then due date, then age")
            << QStringList {u"important high"_qs, u"urgent"_qs, u"important low"_qs, u"high"_qs,
                   u"medium due soon"_qs, u"medium due later"_qs, u"medium old"_qs,
                   u"medium new"_qs, u"low"_qs};
    }

    void ordering()
    {
        QFETCH(QStringList, expected);
        const TaskList work = list(u"Work"_qs);
        // Due dates count in days from at(9) and stay unset unless given. The important low task
        // is older than both tasks expected before it, so sorting by age alone would give another
        // order.
        auto make = [&](const QString &title, TaskPriority priority, bool important = false,
                        std::optional<int> dueDays = {}, int ageDays = 0) {
            TaskItem item = task(work, title, {}, priority, ageDays);
            item.isImportant = important;
            if (dueDays)
                item.dueDate = at(9).addingTimeInterval(*dueDays * 86400.0);
            return item;
        };
        // Read in an order that has nothing to do with the expected one.
        const QList<TaskItem> tasks {make(u"low"_qs, TaskPriority::low),
            make(u"medium new"_qs, TaskPriority::medium, false, {}, 1),
            make(u"medium due later"_qs, TaskPriority::medium, false, 5),
            make(u"high"_qs, TaskPriority::high),
            make(u"medium old"_qs, TaskPriority::medium, false, {}, 9),
            make(u"important low"_qs, TaskPriority::low, true, {}, 4),
            make(u"urgent"_qs, TaskPriority::urgent, false, {}, 2),
            make(u"medium due soon"_qs, TaskPriority::medium, false, 1),
            make(u"important high"_qs, TaskPriority::high, true, {}, 3)};
        QStringList titles;
        for (const TaskItem &item : TaskSchedulingService::sortTasks(tasks))
            titles.append(item.title);
        QCOMPARE(titles, expected);
    }

    void blocksOfADay()
    {
        Fixture f;
        const TaskList work = list(u"Work"_qs);
        const TaskList home = list(u"Home"_qs);
        f.lists = {work, home};
        // Completed and blocked tasks are no candidates, while one in progress is. The started
        // task is stored last but has high priority, so finding it first shows that the list was
        // sorted before packing.
        TaskItem done = task(work, u"done"_qs);
        done.status = TaskStatus::completed;
        TaskItem blocked = task(work, u"blocked"_qs);
        blocked.status = TaskStatus::blocked;
        TaskItem started = task(work, u"started"_qs, 1, TaskPriority::high);
        started.status = TaskStatus::inProgress;
        f.tasks.insert(work.id, {done, task(work, u"write"_qs, 1), blocked, started});
        f.tasks.insert(home.id, {task(home, u"laundry"_qs, 0.5)});

        const QList<CalendarEvent> events {
            block(u"Deep work"_qs, at(9), at(11), work.id),
            // Found by title alone, no tag.
            block(u"Home"_qs, at(12), at(13), {}, false),
            // Overlapping the first block: it takes the list's tasks from the top again.
            block(u"Deep work 2"_qs, at(10), at(11), work.id),
            // Tagged for a deleted list: skipped, though another list carries a matching title.
            block(u"Home"_qs, at(14), at(15), QUuid::createUuid()),
            // Tagged without a list and no list named "Task Block": skipped.
            block(u"Task Block"_qs, at(16), at(17)),
            // An ordinary event.
            block(u"Lunch"_qs, at(13), at(14), {}, false),
        };
        f.service.loadAndScheduleTasksForEvents(at(0), events);
        // The lookup uses the same at(0) that was passed to the run.
        const QList<ScheduledTask> day = f.service.scheduledTasks(at(0));
        QStringList seen;
        for (const ScheduledTask &entry : day)
            seen.append(entry.task.title + u' ' + stretches({entry}).constFirst().first);
        // Entries follow the order of the events, not the clock, so laundry at 12:00 precedes the
        // second block's 10:00. That block lasts one hour, which "started" fills, so "write" does
        // not appear again.
        QCOMPARE(seen,
            QStringList({u"started 09:00"_qs, u"write 10:00"_qs, u"laundry 12:00"_qs,
                u"started 10:00"_qs}));
        // Three and not two: besides its own two entries, the range 09:00 to 11:00 also holds the
        // one the overlapping block placed at 10:00 for the same list.
        QCOMPARE(f.service.tasksInBlock(events[0], work.id, at(0)).size(), 3);
        // The load is complete when the call returns, so no event loop is needed before reading
        // results.
        QVERIFY(!f.service.isLoading());

        // A second run replaces the day's entries; equal tasks, new block identifiers.
        f.service.loadAndScheduleTasksForEvents(at(0), events);
        // An unchanged count shows that the second run did not append to the first.
        QCOMPARE(f.service.scheduledTasks(at(0)).size(), day.size());
        QVERIFY(f.service.scheduledTasks(at(0)) != day);

        // A day without blocks ends with an empty list under its key.
        f.service.loadAndScheduleTasksForEvents(at(23), {});
        // The key is checked as well as the list, because an empty result alone would not show
        // that the day was stored.
        QVERIFY(f.service.scheduledTasks().contains(at(23)));
        QVERIFY(f.service.scheduledTasks(at(23)).isEmpty());
    }

    void onlyTheUsersOwnEventsAreBlocks_data()
    {
        QTest::addColumn<QString>("calendarId");
        QTest::addColumn<bool>("packed");
        QTest::newRow("local event") << u"local"_qs << true;
        // This id is accepted by isLocalEvent itself, as the rule in the test adds just the
        // writable address.
        QTest::newRow("offline event") << u"local-offline-calendar"_qs << true;
        QTest::newRow("writable calendar") << u"me@example.com"_qs << true;
        QTest::newRow("invitation from a read-only calendar") << u"holidays@group"_qs << false;
    }

    void onlyTheUsersOwnEventsAreBlocks()
    {
        QFETCH(QString, calendarId);
        QFETCH(bool, packed);
        for (bool tagged : {true, false}) {
            // A new fixture for each pass keeps entries of the tagged run from being counted in
            // the untagged one.
            Fixture f;
            const TaskList work = list(u"Work"_qs);
            f.lists = {work};
            f.tasks.insert(work.id, {task(work, u"private"_qs)});
            f.isOwn = [](const CalendarEvent &event) {
                return TaskSchedulingService::isLocalEvent(event)
                    || event.calendarId == u"me@example.com";
            };
            // Tagged, or named like the list: neither makes someone else's event a block.
            f.service.loadAndScheduleTasksForEvents(at(0),
                {block(u"Work"_qs, at(9), at(10), work.id, tagged, calendarId)});
            // The single task has no estimate and so fills the one-hour block. The day is
            // therefore empty only when the event was refused as a block.
            QCOMPARE(!f.service.scheduledTasks(at(0)).isEmpty(), packed);
        }
    }

    // The list, the task and the event each get a telling name, so a line that printed one of them
    // would be caught.
    void consoleLinesCarryNoTitles()
    {
        Fixture f;
        const TaskList secret = list(u"Secret project"_qs);
        f.lists = {secret};
        f.tasks.insert(secret.id, {task(secret, u"Call the lawyer"_qs)});
        f.service.loadAndScheduleTasksForEvents(
            at(0), {block(u"Interview at Acme"_qs, at(9), at(10), secret.id)});
        // Has to come first, since constFirst() and constLast() must not be called on an empty
        // list.
        QVERIFY(!m_console.isEmpty());
        QCOMPARE(m_console.constFirst(),
            u"🔍 TaskSchedulingService: Loading tasks for 1 events on 2026-03-09 00:00:00 +0000"_qs);
        QCOMPARE(m_console.constLast(),
            u"🔍 TaskSchedulingService: Total scheduled tasks for 2026-03-09 00:00:00 +0000: 1"_qs);
        for (const QString &line : std::as_const(m_console)) {
            QVERIFY2(!line.contains(u"Secret"_qs) && !line.contains(u"lawyer"_qs)
                    && !line.contains(u"Acme"_qs),
                qPrintable(line));
        }
    }

    // Without given sources the service reads from LocalStorage, so the list and its tasks are
    // saved before the run. Tasks are stored under the id of their list.
    void defaultServiceReadsTheStoredLists()
    {
        LocalStorage storage;
        const TaskList work = list(u"Work"_qs);
        storage.saveTaskLists({work});
        storage.saveTaskItems({task(work, u"stored"_qs)}, work.id);
        TaskSchedulingService service;
        service.loadAndScheduleTasksForEvents(at(0), {block(u"Work"_qs, at(9), at(10), work.id)});
        QCOMPARE(service.scheduledTasks(at(0)).size(), 1);
        QCOMPARE(service.scheduledTasks(at(0)).constFirst().task.title, u"stored"_qs);
    }
};

// The class is defined in a source file, so its moc output is included after it.
TOVRELA_TEST_MAIN(tst_TaskSchedulingService)
#include "tst_TaskSchedulingService.moc"
