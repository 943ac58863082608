/*
 * Follows an event being created by dragging, from the press through pointer updates to the
 * finished event, for plain events and for task blocks. A manager holds the state of one creation:
 * startCreating() opens it with a default length, updateCreating() moves the end and replaces the
 * preview, and finishCreating() hands out the result and clears everything. Outside such a
 * sequence, updating has no effect and finishing returns nothing. The times are written and
 * compared in the process's local zone, which is fixed for the whole run.
 */
#include "Features/Calendar/Timeline/EventCreationManager.h"
#include "Features/Calendar/Timeline/TaskListEventCreationManager.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>

namespace {

using TestDates::at;

// Seconds are included so that any left over from the press or the pointer would make a comparison
// fail.
QString shown(Date date)
{
    return date.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

class tst_EventCreationManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the other slots. shown() formats in local time, so without a fixed zone its text
    // would depend on the machine.
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }
    void cleanupTestCase() { qunsetenv("TZ"); }

    // A start, then a sequence of pointer times; the end after each update.
    void updates_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("pointer");
        QTest::addColumn<QStringList>("ends");
        // The press at 10:07:45 snaps down to 10:00. The end snaps up: 10:52 gives 11:00 although
        // 10:45 is nearer. 09:00 and 10:05 are held at the minimum of start plus 15 minutes. In
        // 10:15:30 the seconds are dropped first, otherwise it would go up to 10:30.
        QTest::newRow("part example") << "2025-03-04 10:07:45"
            << QStringList{"2025-03-04 10:52:00", "2025-03-04 09:00:00", "2025-03-04 10:05:00",
                   "2025-03-04 10:15:30"}
            << QStringList{"2025-03-04 11:00:00", "2025-03-04 10:15:00", "2025-03-04 10:15:00",
                   "2025-03-04 10:15:00"};
        // The first update replaces the default end of 10:30 outright, so a small movement can
        // shorten the event.
        QTest::newRow("10:09 drops the default end") << "2025-03-04 10:07:00"
            << QStringList{"2025-03-04 10:09:00"} << QStringList{"2025-03-04 10:15:00"};
    }

    void updates()
    {
        QFETCH(QString, press);
        QFETCH(QStringList, pointer);
        QFETCH(QStringList, ends);
        EventCreationManager manager;
        QSignalSpy previews(&manager, &EventCreationManager::previewEventChanged);
        manager.startCreating(at(press));
        QVERIFY(manager.isCreating());
        // Going back 30 minutes from the end must reach the start, which fixes the default length
        // before any pointer update.
        QCOMPARE(shown(manager.creationEndDate()->addingTimeInterval(-30 * 60.0)),
            shown(*manager.creationStartDate()));
        QCOMPARE(manager.previewEvent()->title, QStringLiteral("New Event"));
        for (qsizetype i = 0; i < pointer.size(); ++i) {
            const QUuid before = manager.previewEvent()->id;
            manager.updateCreating(at(pointer[i]));
            QCOMPARE(shown(*manager.creationEndDate()), ends[i]);
            // Each update makes a preview with a new id, even when the snapped end stays the same,
            // as in the last steps of the first row. Code that keeps a preview's id across updates
            // would lose track of it.
            QVERIFY(manager.previewEvent()->id != before);
        }
        // One signal comes from startCreating() and one from each update, including those that
        // leave the end unchanged.
        QCOMPARE(previews.size(), pointer.size() + 1);
    }

    void startSnapsDownAndLateStartCrossesMidnight()
    {
        EventCreationManager manager;
        manager.startCreating(at(QStringLiteral("2025-03-04 23:50:00")));
        QCOMPARE(shown(*manager.creationStartDate()), QStringLiteral("2025-03-04 23:45:00"));
        // The default length is added to the snapped start and is not clipped at midnight: 23:45
        // plus 30 minutes falls on the next day.
        QCOMPARE(shown(*manager.creationEndDate()), QStringLiteral("2025-03-05 00:15:00"));
    }

    void finishReturnsTheEventOnceAndGoesIdle()
    {
        EventCreationManager manager;
        // An idle manager must tolerate all of this: finishing gives an empty result, and the
        // update that follows creates neither a preview nor an end.
        QVERIFY(!manager.finishCreating());
        manager.updateCreating(at(QStringLiteral("2025-03-04 10:00:00")));
        QVERIFY(!manager.previewEvent());
        QVERIFY(!manager.creationEndDate());

        manager.startCreating(at(QStringLiteral("2025-03-04 10:07:45")));
        manager.updateCreating(at(QStringLiteral("2025-03-04 10:05:00")));
        const auto event = manager.finishCreating();
        QVERIFY(event);
        QCOMPARE(event->title, QStringLiteral("New Event"));
        QCOMPARE(shown(event->startTime), QStringLiteral("2025-03-04 10:00:00"));
        QCOMPARE(shown(event->endTime), QStringLiteral("2025-03-04 10:15:00"));
        QCOMPARE(event->color, std::optional<QString>(QStringLiteral("#78B9E6")));
        QCOMPARE(event->status, EventStatus::confirmed);
        QCOMPARE(event->visibility, EventVisibility::default_);
        QVERIFY(!event->calendarId);
        QVERIFY(!event->metadata);
        QVERIFY(!event->isAllDay);
        QVERIFY(!manager.isCreating());
        QVERIFY(!manager.previewEvent());
        QVERIFY(!manager.creationStartDate());
        // The first finish has taken the event, so a second one must not return it again.
        QVERIFY(!manager.finishCreating());
    }

    void taskBlockIsAnHourTaggedWithItsList()
    {
        TaskListEventCreationManager manager;
        const QUuid list = QUuid::createUuid();
        manager.startCreating(at(QStringLiteral("2025-03-04 10:07:00")), list,
            QStringLiteral("#5FBF4E"), QStringLiteral("Work"));
        // The default length here is an hour from the snapped start of 10:00, against 30 minutes
        // for a plain event.
        QCOMPARE(shown(*manager.creationEndDate()), QStringLiteral("2025-03-04 11:00:00"));
        QCOMPARE(manager.previewEvent()->title, QStringLiteral("Work"));
        manager.updateCreating(at(QStringLiteral("2025-03-04 08:00:00")));
        // The minimum is still a quarter hour: a pointer before the start gives 10:15, not a
        // reversed span.
        QCOMPARE(shown(*manager.creationEndDate()), QStringLiteral("2025-03-04 10:15:00"));
        const auto result = manager.finishCreating();
        QVERIFY(result);
        // The result is a pair of the event and the list's id. The id is also stored in the event
        // itself, and the two must agree.
        QCOMPARE(result->second, std::optional<QUuid>(list));
        QVERIFY(result->first.isTaskBlock());
        QCOMPARE(result->first.taskListId(), std::optional<QUuid>(list));
        QCOMPARE(result->first.color, std::optional<QString>(QStringLiteral("#5FBF4E")));
        QVERIFY(!manager.isCreating());
        // The selection is cleared along with the creation, so the list and colour of this block
        // cannot leak into the next one, which uses the same manager.
        QVERIFY(!manager.selectedTaskListId());
        QVERIFY(!manager.selectedColor());

        // Without a list or colour: "Task Block" in the default colour, tagged without a list.
        manager.startCreating(at(QStringLiteral("2025-03-04 10:00:00")), std::nullopt, std::nullopt);
        const auto bare = manager.finishCreating();
        QCOMPARE(bare->first.title, QStringLiteral("Task Block"));
        QCOMPARE(bare->first.color, std::optional<QString>(QStringLiteral("#78B9E6")));
        QVERIFY(bare->first.isTaskBlock());
        QVERIFY(!bare->first.taskListId());
        QVERIFY(!bare->second);
    }
};

TOVRELA_TEST_MAIN(tst_EventCreationManager)
#include "tst_EventCreationManager.moc"
