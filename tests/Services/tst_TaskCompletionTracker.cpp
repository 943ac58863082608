/*
 * Checks how completed tasks are logged by local day, and the daily count, streak and time saved
 * that are worked out from the log. The tracker is one shared object backed by one QSettings
 * value, so init() clears that value and reloads before each case. A manual Clock decides which
 * day a completion falls on. Cases add completions through trackCompletion() or plant earlier days
 * with storeDays(), then look at the log in memory or at the stored JSON.
 */
#include "Services/NotificationCenter.h"
#include "Services/TaskCompletionTracker.h"
#include "Utilities/Clock.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>

using namespace TaskStoreFixture;
using CompletedTask = TaskCompletionTracker::CompletedTask;

namespace {

TaskCompletionTracker &tracker()
{
    return TaskCompletionTracker::shared();
}

// Gives the key under which the log keeps a day. It counts from the day of the manual clock, and
// in calendar days, so a clock change in between does not move the key away from midnight. Lookups
// need exactly this value.
Date localMidnight(int daysFromToday)
{
    const QDate today = Clock::now().toDateTime().toLocalTime().date();
    return TestDates::localMidnight(today.addDays(daysFromToday));
}

// Both ids are new on each call, so records never share a task. The duration is in seconds.
CompletedTask record(const QString &title, Date at)
{
    CompletedTask completed;
    completed.id = QUuid::createUuid();
    completed.taskId = QUuid::createUuid();
    completed.title = title;
    completed.listName = QStringLiteral("Home");
    completed.completedAt = at;
    completed.estimatedDuration = 3600;
    return completed;
}

// Replaces the whole stored log with one record for each given day, at ten minutes past midnight.
// The tracker holds its log in memory, so without the reload it would not see the new value. An
// empty list stores an empty log.
void storeDays(const QList<int> &daysFromToday)
{
    TaskCompletionTracker::DailyCompletions log;
    for (int day : daysFromToday) {
        const Date key = localMidnight(day);
        log.insert(key, {record("Earlier", key.addingTimeInterval(600))});
    }
    QSettings().setValue(
        TaskCompletionTracker::storageKey(), TaskCompletionTracker::encodeCompletions(log));
    tracker().reloadForTesting();
}

// Reads the stored bytes without the tracker's own decoder, so the format itself is checked. A
// missing or unreadable value gives an empty array.
QJsonArray storedJson()
{
    return QJsonDocument::fromJson(
        QSettings().value(TaskCompletionTracker::storageKey()).toByteArray())
        .array();
}

} // namespace

class tst_TaskCompletionTracker : public QObject
{
    Q_OBJECT

    TaskList home = list("Home");

private Q_SLOTS:
    // The clock is set once and not before each case, so a case that advances it moves the day for
    // those after it. The one that does so is the last.
    void initTestCase()
    {
        // Midday, so a day earlier or later is another local date in any zone.
        Clock::setManual(Date::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0))));
    }

    // The value is removed first, because the reload takes over whatever is stored.
    void init()
    {
        QSettings().remove(TaskCompletionTracker::storageKey());
        tracker().reloadForTesting();
    }

    void estimateComesFromTheEstimatedTime_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("expected");
        // 1.5 hours times 3600 is 5400 seconds. Without a number in the property the estimate is
        // one hour, even when its text reads "1.5".
        QTest::newRow("1.5 hours") << "number" << 5400.0;
        QTest::newRow("no property") << "none" << 3600.0;
        QTest::newRow("text value") << "text" << 3600.0;
    }

    void estimateComesFromTheEstimatedTime()
    {
        QFETCH(QString, kind);
        QFETCH(double, expected);
        TaskItem item = task(home, "Write", 0);
        if (kind == "number")
            item.properties.insert("Estimated Time", PropertyValue::number(1.5));
        else if (kind == "text")
            item.properties.insert("Estimated Time", PropertyValue::text("1.5"));
        tracker().trackCompletion(item, home, std::nullopt);
        const CompletedTask logged = tracker().dailyCompletions().value(localMidnight(0)).last();
        QCOMPARE(logged.estimatedDuration, expected);
        // No actual duration was given, so there is nothing to compare with the estimate and no
        // time counts as saved.
        QCOMPARE(tracker().timeSavedToday(), 0.0);
    }

    void importanceRaisesThePriority_data()
    {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<bool>("important");
        QTest::addColumn<QString>("logged");
        // An important task is logged as High from both Low and Medium, and as Urgent from High.
        // Urgent has nothing above it and stays.
        QTest::newRow("important low") << "Low" << true << "High";
        QTest::newRow("important medium") << "Medium" << true << "High";
        QTest::newRow("important high") << "High" << true << "Urgent";
        QTest::newRow("important urgent") << "Urgent" << true << "Urgent";
        QTest::newRow("plain low") << "Low" << false << "Low";
        QTest::newRow("plain high") << "High" << false << "High";
    }

    void importanceRaisesThePriority()
    {
        QFETCH(QString, priority);
        QFETCH(bool, important);
        QFETCH(QString, logged);
        TaskItem item = task(home, "Write", 0);
        // The result is dereferenced without a check, so the word in each row has to be a valid
        // priority.
        item.priority = *fromRawValue<TaskPriority>(QStringView(priority));
        item.isImportant = important;
        tracker().trackCompletion(item, home, std::nullopt);
        const CompletedTask record = tracker().dailyCompletions().value(localMidnight(0)).last();
        QCOMPARE(rawValue(record.priority), logged);
        QCOMPARE(record.wasImportant, important);
    }

    void streakCountsDaysUpToToday_data()
    {
        QTest::addColumn<QList<int>>("storedDays");
        QTest::addColumn<bool>("completeToday");
        QTest::addColumn<int>("streak");
        QTest::newRow("today and yesterday") << QList<int> {-1} << true << 2;
        // Counting starts at today and goes back, so without a completion today the streak is 0
        // whatever came before.
        QTest::newRow("yesterday only") << QList<int> {-1} << false << 0;
        // Today and yesterday count, then the missing day before stops the count and the record
        // three days back is not reached.
        QTest::newRow("gap before yesterday") << QList<int> {-1, -3} << true << 2;
        QTest::newRow("three in a row") << QList<int> {-2, -1} << true << 3;
        QTest::newRow("nothing before") << QList<int> {} << true << 1;
    }

    void streakCountsDaysUpToToday()
    {
        QFETCH(QList<int>, storedDays);
        QFETCH(bool, completeToday);
        QFETCH(int, streak);
        // Must come before trackCompletion(), since it replaces the log and would drop today's
        // completion.
        storeDays(storedDays);
        if (completeToday)
            tracker().trackCompletion(task(home, "Today", 0), home, std::nullopt);
        QCOMPARE(tracker().currentStreak(), streak);
        QCOMPARE(tracker().totalCompletedToday(), completeToday ? 1 : 0);
    }

    void storedFormAlternatesDayKeysAndRecords()
    {
        TaskItem item = task(home, "Write", 0);
        tracker().trackCompletion(item, home, std::nullopt);
        tracker().trackCompletion(item, home, 1800.0);
        const QJsonArray stored = storedJson();
        // Two elements for one day, its key and its list of records, not one for each completion.
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].toDouble(), localMidnight(0).timeIntervalSinceReferenceDate());
        const QJsonArray records = stored[1].toArray();
        QCOMPARE(records.size(), 2);
        const QJsonObject first = records[0].toObject();
        // keys() returns the names sorted. actualDuration is not among them, because a completion
        // without one leaves the key out instead of writing null.
        QCOMPARE(first.keys(),
            (QStringList {"completedAt", "estimatedDuration", "id", "listName", "priority",
                "taskId", "title", "wasImportant"}));
        QCOMPARE(first["taskId"].toString(), uuidText(item.id));
        QCOMPARE(first["listName"].toString(), QString("Home"));
        QCOMPARE(first["priority"].toString(), QString("Medium"));
        QCOMPARE(first["completedAt"].toDouble(), Clock::now().timeIntervalSinceReferenceDate());
        QCOMPARE(records[1].toObject()["actualDuration"].toDouble(), 1800.0);
        // Completing the same task twice gives two records, each with its own id.
        QVERIFY(records[0].toObject()["id"] != records[1].toObject()["id"]);
        // Only the second completion has an actual time: 3600 estimated less 1800 taken leaves
        // 1800.
        QCOMPARE(tracker().timeSavedToday(), 1800.0);

        // Reading the value back shows that the tracker can decode what it wrote.
        tracker().reloadForTesting();
        QCOMPARE(tracker().totalCompletedToday(), 2);
    }

    void savesKeepThirtyDays()
    {
        storeDays({-40, -29});
        tracker().trackCompletion(task(home, "Today", 0), home, std::nullopt);
        const QJsonArray stored = storedJson();
        QList<double> keys;
        // Keys are at the even positions and the lists of records at the odd ones.
        for (qsizetype i = 0; i < stored.size(); i += 2)
            keys << stored[i].toDouble();
        // Sorted so that the check does not depend on the order in which days are stored.
        std::sort(keys.begin(), keys.end());
        // Day -29 to today is thirty days with both ends counted, so -29 is kept and -40 is
        // dropped.
        QCOMPARE(keys,
            (QList<double> {localMidnight(-29).timeIntervalSinceReferenceDate(),
                localMidnight(0).timeIntervalSinceReferenceDate()}));
        // Only the stored form is trimmed; the log in memory still has the old day.
        QVERIFY(tracker().dailyCompletions().contains(localMidnight(-40)));
    }

    void unreadableStoredValueIsAnEmptyLog()
    {
        // Valid JSON of the wrong shape: an object stands where the list of records for key 1
        // belongs.
        QSettings().setValue(TaskCompletionTracker::storageKey(), QByteArray("[1, {\"x\": 2}]"));
        tracker().reloadForTesting();
        QVERIFY(tracker().dailyCompletions().isEmpty());
        QCOMPARE(tracker().currentStreak(), 0);
    }

    void completionIsAnnouncedAsTaskCompleted()
    {
        QSignalSpy posted(&NotificationCenter::shared(), &NotificationCenter::posted);
        TaskItem item = task(home, "Announce", 0);
        tracker().trackCompletion(item, home, std::nullopt);
        // Checked without waiting, so the announcement has to be made before trackCompletion()
        // returns.
        QCOMPARE(posted.count(), 1);
        QCOMPARE(posted[0][0].toString(), QString("taskCompleted"));
        const QVariantMap userInfo = posted[0][1].toMap();
        QCOMPARE(userInfo.keys(), QStringList {"completion"});
        const CompletedTask completion = userInfo["completion"].value<CompletedTask>();
        QCOMPARE(completion.taskId, item.id);
        QCOMPARE(completion.title, QString("Announce"));
        QCOMPARE(tracker().totalCompletedToday(), 1);
    }

    void todayKeepsItsCountUntilTheNextCompletion()
    {
        tracker().trackCompletion(task(home, "Late", 0), home, std::nullopt);
        Clock::advance(86400);
        // The clock is a day further, but nothing has been completed since, so the count is still
        // the one from the day before.
        QCOMPARE(tracker().totalCompletedToday(), 1);
        tracker().trackCompletion(task(home, "Next day", 0), home, std::nullopt);
        // The new completion begins a new day: 1, not 2. The streak sees both days and becomes 2.
        QCOMPARE(tracker().totalCompletedToday(), 1);
        QCOMPARE(tracker().currentStreak(), 2);
    }
};

TOVRELA_TEST_MAIN(tst_TaskCompletionTracker)
#include "tst_TaskCompletionTracker.moc"
