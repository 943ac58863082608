/*
 * These tests drive the JSON store for offline calendar events, and the service on top of it,
 * against a temporary folder, a clock that moves by hand and a captured console. A typical test
 * saves through one store object and reads back through a second one on the same folder, because
 * each object keeps its own copy of the list and a fresh one has to go to the file. Time matters
 * in two places: the kept copy expires after sixty seconds, and the name given to an unreadable
 * file carries the current second. The service stamps events and then hands them to the store, so
 * its tests check the returned value, the stored list and the console lines together.
 */
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "Services/Persistence/StorageStatus.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace {

// The literals further down depend on this instant: the stored "2026-01-01T10:00:00Z" and the
// aside names ending in 20260101T100000Z, or 20260101T100130Z after 90 seconds. Change it and they
// have to change too.
const Date startOfTest = Date::fromTimeIntervalSince1970(1767261600); // 2026-01-01T10:00:00Z

// Builds a one-hour event and leaves the other fields as a new CalendarEvent has them. The tests
// count on two events made here having different ids, since the store matches by id, and on
// needsMigration not being set.
CalendarEvent makeEvent(const QString &title, Date start)
{
    CalendarEvent event;
    event.title = title;
    event.startTime = start;
    event.endTime = start.addingTimeInterval(3600);
    return event;
}

// A file that cannot be opened gives the same empty array as an empty file. Comparing the result
// with non-empty bytes therefore also proves that the file is there.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. A failed QVERIFY returns from this helper only: the test is
// marked as failed, but its next line still runs. The data reaches the disk when the QFile goes
// out of scope, before the caller goes on.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

using RecordBuilders::titles;

QList<QUuid> ids(const QList<CalendarEvent> &events)
{
    QList<QUuid> result;
    for (const CalendarEvent &event : events)
        result.append(event.id);
    return result;
}

} // namespace

// Qt Test runs init before and cleanup after each test slot, and again for each row that a slot
// ending in _data supplies, so no test sees another's folder or kept list.
class tst_LocalCalendarStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The clock is set before the store exists, so whatever time the store takes note of is the
    // manual one. The service is built on the store object and comes after it, and the sink is set
    // last, on an already emptied list.
    void init()
    {
        Clock::setManual(startOfTest);
        m_dir = std::make_unique<QTemporaryDir>();
        m_storage = std::make_unique<LocalCalendarStorage>(m_dir->path());
        m_offline = std::make_unique<LocalCalendarServiceOffline>(*m_storage);
        m_lines.clear();
        Console::setSink([this](const QString &line) { m_lines.append(line); });
    }

    // Runs after a failed test as well. The service goes before the store it was built on, and the
    // store before its folder. The sink has to be taken away because its lambda holds this object,
    // and the clock goes back to real time.
    void cleanup()
    {
        m_offline.reset();
        m_storage.reset();
        m_dir.reset();
        Console::setSink({});
        Clock::reset();
    }

    // Unlike the other tests, this one writes to the Documents folder that AppPaths gives, not to
    // the temporary folder. The addresses are compared because the service must work on the same
    // store object: two objects on one file would each keep a list of their own.
    void theSharedStoreLivesInDocuments()
    {
        LocalCalendarStorage &shared = LocalCalendarStorage::shared();
        QVERIFY(&shared == &LocalCalendarServiceOffline::shared().storage());
        QVERIFY(shared.addLocalEvent(makeEvent(u"Shared"_qs, startOfTest)));
        QVERIFY(QFile::exists(AppPaths::documentsDirectory() + u"/localCalendarEvents.json"_qs));
        QVERIFY(QDir(AppPaths::documentsDirectory()).absolutePath().startsWith(QDir::homePath()));
    }

    void aMissingFileIsAnEmptyListEveryTime()
    {
        QVERIFY(m_storage->loadLocalEvents().isEmpty());
        // A second read of a missing file is empty again but adds no line, which is why the
        // expected list has exactly one entry.
        QVERIFY(m_storage->loadLocalEvents().isEmpty());
        // Said once while it stays missing, and again once it has been there and gone.
        QCOMPARE(m_lines, QStringList(1, u"📁 No local events file found"_qs));
        QVERIFY(m_storage->saveLocalEvents({makeEvent(u"Standup"_qs, startOfTest)}));
        QVERIFY(QFile::remove(m_dir->filePath(u"localCalendarEvents.json"_qs)));
        // Without this step the list kept by the save would still answer, and the removal of the
        // file would go unnoticed.
        Clock::advance(LocalCalendarStorage::cacheValidityDuration);
        QVERIFY(m_storage->loadLocalEvents().isEmpty());
        QCOMPARE(m_lines.count(u"📁 No local events file found"_qs), 2);
    }

    void theFileHoldsISODatesInWholeSeconds()
    {
        // The start is 10:00:00.75. The file holds 10:00:00Z, so the fraction is dropped, not
        // rounded up, and the event read back starts at startOfTest itself.
        CalendarEvent event = makeEvent(u"Standup"_qs, startOfTest.addingTimeInterval(0.75));
        QVERIFY(m_storage->saveLocalEvents({event}));
        const QByteArray stored = contents(m_dir->filePath(u"localCalendarEvents.json"_qs));
        QVERIFY(stored.startsWith("[{"));
        QVERIFY(stored.contains(R"("startTime":"2026-01-01T10:00:00Z")"));
        QVERIFY(!stored.contains('\n'));

        // A second store object has no kept list, so this load must decode the file. Reading
        // through m_storage could return the event with its fraction still in place.
        LocalCalendarStorage reader(m_dir->path());
        const QList<CalendarEvent> events = reader.loadLocalEvents();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].startTime, startOfTest);
        QVERIFY(m_lines.contains(u"✅ Loaded 1 local events from storage"_qs));
    }

    // The kept list is valid while its age is below sixty seconds. At 59 s the store still answers
    // A although the file already holds B; at exactly 60 s it reads the file and finds B.
    void theCacheAnswersForSixtySeconds()
    {
        QVERIFY(m_storage->saveLocalEvents({makeEvent(u"A"_qs, startOfTest)}));
        const QString path = m_dir->filePath(u"localCalendarEvents.json"_qs);
        LocalCalendarStorage other(m_dir->path());
        QVERIFY(other.saveLocalEvents({makeEvent(u"B"_qs, startOfTest)}));

        Clock::advance(59);
        QCOMPARE(titles(m_storage->loadLocalEvents()), QStringList {u"A"_qs});
        Clock::advance(1);
        QCOMPARE(titles(m_storage->loadLocalEvents()), QStringList {u"B"_qs});
        // The load just before read the file and started a new sixty seconds, so B is still the
        // answer with the file gone.
        QFile::remove(path);
        QCOMPARE(titles(m_storage->loadLocalEvents()), QStringList {u"B"_qs});
    }

    // An empty id list removes no event, yet the store still writes. Its own list, A, goes over
    // the B that the other object saved, and the next load then takes A from the file.
    void clearingMigratedEventsDropsTheCache()
    {
        QVERIFY(m_storage->saveLocalEvents({makeEvent(u"A"_qs, startOfTest)}));
        LocalCalendarStorage other(m_dir->path());
        QVERIFY(other.saveLocalEvents({makeEvent(u"B"_qs, startOfTest)}));
        QVERIFY(m_storage->clearMigratedEvents({}));
        // The store wrote its own cached list back before dropping the cache.
        QCOMPARE(titles(m_storage->loadLocalEvents()), QStringList {u"A"_qs});
        QVERIFY(m_lines.contains(u"✅ Loaded 1 local events from storage"_qs));
    }

    // The offset is the event's start in seconds after the beginning of a 7200-second range. Each
    // event lasts an hour, so the one at -1 reaches 3599 s into the range and is still left out:
    // the start decides, not the overlap. The one at 7200 begins as the range ends and is kept.
    void rangeIncludesBothEnds_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("kept");
        QTest::newRow("at from") << 0.0 << true;
        QTest::newRow("at to") << 7200.0 << true;
        QTest::newRow("a second before from") << -1.0 << false;
        QTest::newRow("a second after to") << 7201.0 << false;
    }

    void rangeIncludesBothEnds()
    {
        QFETCH(double, offset);
        QFETCH(bool, kept);
        QVERIFY(m_storage->saveLocalEvents(
            {makeEvent(u"E"_qs, startOfTest.addingTimeInterval(offset))}));
        const QList<CalendarEvent> events
            = m_storage->getLocalEvents(startOfTest, startOfTest.addingTimeInterval(7200));
        QCOMPARE(events.size(), kept ? 1 : 0);
    }

    // A range read answers in the store's order, whatever order the events start in, and sees
    // every change made since the read before it.
    void aRangeReadFollowsTheStoreAndItsChanges()
    {
        const Date from = startOfTest;
        const Date to = startOfTest.addingTimeInterval(7200);
        // The series starts three days before the range and is returned all the same, because it
        // has a recurrence rule. It comes back once, as the stored event, not as one entry for
        // each day.
        CalendarEvent series = makeEvent(u"Daily"_qs, startOfTest.addingTimeInterval(-86400 * 3));
        series.recurrenceRule = u"FREQ=DAILY"_qs;
        // Late starts 60 s after the range and Early 60 s before it, so both drop out. The three
        // that are left come in stored order, with Second ahead of First although it starts an
        // hour later.
        QVERIFY(m_storage->saveLocalEvents({makeEvent(u"Late"_qs, to.addingTimeInterval(60)),
            makeEvent(u"Second"_qs, from.addingTimeInterval(3600)), series,
            makeEvent(u"First"_qs, from), makeEvent(u"Early"_qs, from.addingTimeInterval(-60))}));
        QCOMPARE(titles(m_storage->getLocalEvents(from, to)),
            (QStringList {u"Second"_qs, u"Daily"_qs, u"First"_qs}));
        // Added starts ten minutes into the range, between First and Second, but a new event goes
        // to the end of the store and so to the end of the answer.
        QVERIFY(m_storage->addLocalEvent(makeEvent(u"Added"_qs, from.addingTimeInterval(600))));
        QCOMPARE(titles(m_storage->getLocalEvents(from, to)),
            (QStringList {u"Second"_qs, u"Daily"_qs, u"First"_qs, u"Added"_qs}));
        // Another program's write, read once the kept copy is too old to trust.
        LocalCalendarStorage other(m_dir->path());
        // This event starts exactly at the end of the range, so the last read depends on that end
        // being included as well as on the fresh read of the file.
        QVERIFY(other.saveLocalEvents({makeEvent(u"Elsewhere"_qs, to)}));
        Clock::advance(LocalCalendarStorage::cacheValidityDuration);
        QCOMPARE(titles(m_storage->getLocalEvents(from, to)), QStringList {u"Elsewhere"_qs});
    }

    // Adding an event whose id is already stored overwrites that entry where it stands: A2 takes
    // the first place and B stays second. The check uses a new store object, so it is the file
    // that is compared and not the kept list.
    void addingAStoredIdReplacesItInPlace()
    {
        const CalendarEvent a = makeEvent(u"A"_qs, startOfTest);
        const CalendarEvent b = makeEvent(u"B"_qs, startOfTest);
        QVERIFY(m_storage->saveLocalEvents({a, b}));
        CalendarEvent changed = a;
        changed.title = u"A2"_qs;
        QVERIFY(m_storage->addLocalEvent(changed));
        QCOMPARE(titles(LocalCalendarStorage(m_dir->path()).loadLocalEvents()),
            QStringList({u"A2"_qs, u"B"_qs}));
    }

    void createStampsALocalEventThatNeedsMigration()
    {
        // The event arrives with traces of a Google calendar: an event id, a calendar id and an
        // etag. Creating it locally must clear or replace these, while its own id and its metadata
        // pass through unchanged.
        CalendarEvent event = makeEvent(u"Plan"_qs, startOfTest);
        event.googleEventId = u"g1"_qs;
        event.calendarId = u"somewhere"_qs;
        event.etag = u"\"1\""_qs;
        event.metadata = QHash<QString, QString> {{u"isTaskBlock"_qs, u"true"_qs}};
        // Moves the clock to 10:00:30, so that the created and updated stamps cannot match by
        // accident with the event's start time.
        Clock::advance(30);
        const CalendarEvent local = awaitTask(m_offline->createLocalEvent(event));

        QCOMPARE(local.id, event.id);
        QVERIFY(!local.googleEventId);
        QVERIFY(!local.etag);
        QCOMPARE(local.calendarId, u"local-offline-calendar"_qs);
        QCOMPARE(local.timeZone, QString::fromUtf8(QTimeZone::systemTimeZoneId()));
        QCOMPARE(local.created, Clock::now());
        QCOMPARE(local.updated, Clock::now());
        QVERIFY(local.isLocalOnly && local.needsMigration);
        // The local id is the event's own id as text, in upper case and without braces. It is
        // derived, not drawn anew, so an update can arrive at the same value.
        QCOMPARE(local.localId, event.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(local.metadata, event.metadata);
        // Compares whole events, so what the service returned must equal what the store holds in
        // each field that takes part in the comparison.
        QCOMPARE(m_storage->loadLocalEvents(), QList<CalendarEvent> {local});
        // The event is named by id: titles stay out of ordinary lines.
        QVERIFY(m_lines.contains(u"📝 Created local event: "_qs + uuidText(event.id)));
        QVERIFY(!m_lines.join(u'\n').contains(u"Plan"_qs));
    }

    void updateAndDeleteOfAnUnknownEventAreFalse()
    {
        const CalendarEvent stored = makeEvent(u"Kept"_qs, startOfTest);
        QVERIFY(m_storage->saveLocalEvents({stored}));
        const QString path = m_dir->filePath(u"localCalendarEvents.json"_qs);
        // The bytes are taken before the two refused calls and compared after them: an update or
        // delete that finds no event must leave the file as it was.
        const QByteArray before = contents(path);
        const CalendarEvent stranger = makeEvent(u"Stranger"_qs, startOfTest);

        QVERIFY(!awaitTask(m_offline->updateLocalEvent(stranger)));
        QVERIFY(
            m_lines.contains(u"⚠️ Event not found for update: "_qs + uuidText(stranger.id)));
        QVERIFY(!awaitTask(m_offline->deleteLocalEvent(stranger)));
        QCOMPARE(contents(path), before);

        CalendarEvent renamed = stored;
        renamed.title = u"Renamed"_qs;
        QVERIFY(awaitTask(m_offline->updateLocalEvent(renamed)));
        // Using value(0) gives a default event if the list is empty, so a lost event shows up as a
        // failed comparison instead of an out-of-range access.
        const CalendarEvent updated = m_storage->loadLocalEvents().value(0);
        QCOMPARE(updated.title, u"Renamed"_qs);
        QCOMPARE(updated.localId, uuidText(stored.id));
        // The stored event was saved without this mark. Updating through the service sets it, so a
        // changed event counts as waiting for migration.
        QVERIFY(updated.needsMigration);
        QVERIFY(awaitTask(m_offline->deleteLocalEvent(renamed)));
        QVERIFY(LocalCalendarStorage(m_dir->path()).loadLocalEvents().isEmpty());
        QVERIFY(m_lines.contains(u"✏️ Updated local event: "_qs + uuidText(stored.id)));
        QVERIFY(m_lines.contains(u"🗑️ Deleted local event: "_qs + uuidText(stored.id)));
        QVERIFY(!m_lines.join(u'\n').contains(u"Renamed"_qs));
    }

    void aFailedWriteIsFalse()
    {
        // A folder of its own inside the temporary one, because this test replaces it with a plain
        // file and later creates it again.
        const QString folder = m_dir->filePath(u"docs"_qs);
        QVERIFY(QDir().mkpath(folder));
        LocalCalendarStorage storage(folder);
        LocalCalendarServiceOffline offline(storage);
        const CalendarEvent stored = makeEvent(u"A"_qs, startOfTest);
        QVERIFY(storage.saveLocalEvents({stored}));
        // The folder turns into a file: nothing can be written there any more.
        QVERIFY(QDir(folder).removeRecursively());
        writeAll(folder, "not a folder");

        CalendarEvent changed = stored;
        changed.title = u"B"_qs;
        // Both calls find the event, so here false means that the write failed, not that the event
        // is unknown.
        QVERIFY(!awaitTask(offline.updateLocalEvent(changed)));
        QVERIFY(!awaitTask(offline.deleteLocalEvent(stored)));
        QVERIFY(!m_lines.filter(u"❌ Failed to save local events: "_qs).isEmpty());
        // The clock has not moved, so the kept list answers. It still says A: a change that could
        // not be written must not stay behind in memory, or the program would show something the
        // file does not have.
        QCOMPARE(titles(storage.loadLocalEvents()), QStringList {u"A"_qs});
        // Shown in the window, and gone once a save works again.
        const QStringList shown = StorageStatus::shared().messages().filter(
            u"Could not save the offline calendar: "_qs);
        // Two saves failed, yet one message is shown. The list is filtered by its opening words
        // because StorageStatus is shared by the whole process and may hold messages of other
        // tests.
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().endsWith(u". The change was not made."_qs));
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(storage.saveLocalEvents({stored}));
        QVERIFY(StorageStatus::shared()
                    .messages()
                    .filter(u"Could not save the offline calendar: "_qs)
                    .isEmpty());
    }

    // The calendar is built anew at each call, and its updated stamp follows the clock. Once that
    // one field is made equal, the two calendars must match in all the rest.
    void theOfflineCalendar()
    {
        const Calendar first = m_offline->getLocalCalendar();
        Clock::advance(5);
        Calendar second = m_offline->getLocalCalendar();
        QCOMPARE(first.id, u"local-offline-calendar"_qs);
        QCOMPARE(first.name, u"Local Calendar"_qs);
        QCOMPARE(first.description, u"Events stored locally on your device"_qs);
        QVERIFY(first.isSelected && first.isPrimary && first.isOwner);
        QCOMPARE(first.accessRole, CalendarAccessRole::owner);
        QVERIFY(first.updated != second.updated);
        second.updated = first.updated;
        QCOMPARE(second, first);
    }

    void migrationMarksEveryStoredEvent()
    {
        const QString pendingPath = m_dir->filePath(u"pendingMigrationEvents.json"_qs);
        // With nothing stored, marking succeeds and creates no pending file.
        QVERIFY(m_storage->markEventsForMigration());
        QVERIFY(!QFile::exists(pendingPath));

        CalendarEvent synced = makeEvent(u"Synced"_qs, startOfTest);
        const CalendarEvent waiting
            = awaitTask(m_offline->createLocalEvent(makeEvent(u"Waiting"_qs, startOfTest)));
        // Stored directly, this event does not get the mark that the service sets. The service
        // therefore lists only Waiting, while marking for migration copies both stored events to
        // the pending list, marked or not.
        QVERIFY(m_storage->addLocalEvent(synced));
        QCOMPARE(titles(m_offline->getEventsForMigration()), QStringList {u"Waiting"_qs});
        QVERIFY(m_storage->markEventsForMigration());
        QCOMPARE(titles(m_storage->getEventsPendingMigration()),
            QStringList({u"Waiting"_qs, u"Synced"_qs}));
        QVERIFY(m_lines.contains(u"✅ Marked 2 events for migration"_qs));
        QVERIFY(m_lines.contains(u"📤 Found 2 events pending migration"_qs));
    }

    // The count of events waiting for migration follows every read and write of the store, and
    // asking for it never reads the file: it is unknown until the store was first read.
    void theMigrationCountIsKeptWithTheStore()
    {
        CalendarEvent waiting = makeEvent(u"Waiting"_qs, startOfTest);
        waiting.needsMigration = true;
        CalendarEvent synced = makeEvent(u"Synced"_qs, startOfTest);
        // Written through a temporary object, so that m_storage has not touched the file yet. Its
        // count is then nullopt, meaning unknown, which is different from a known 0.
        QVERIFY(LocalCalendarStorage(m_dir->path()).saveLocalEvents({waiting, synced}));

        QCOMPARE(m_storage->migrationCount(), std::nullopt);
        m_storage->loadLocalEvents();
        QCOMPARE(m_storage->migrationCount(), 1);

        // From here the count goes 1, 2, 1, 0: one marked event is added, one removed, one cleared
        // after migration. Synced stays in the store throughout but carries no mark and is not
        // counted.
        CalendarEvent second = makeEvent(u"Second"_qs, startOfTest);
        second.needsMigration = true;
        QVERIFY(m_storage->addLocalEvent(second));
        QCOMPARE(m_storage->migrationCount(), 2);
        QVERIFY(m_storage->removeLocalEvent(waiting.id));
        QCOMPARE(m_storage->migrationCount(), 1);
        QVERIFY(m_storage->clearMigratedEvents({second.id}));
        // Clearing drops the kept list, but the count must still be a known 0 and not fall back to
        // unknown.
        QCOMPARE(m_storage->migrationCount(), 0);

        // An unreadable store reads as empty, and so counts none.
        writeAll(m_dir->filePath(u"localCalendarEvents.json"_qs), "[{\"id\":");
        LocalCalendarStorage unreadable(m_dir->path());
        unreadable.loadLocalEvents();
        QCOMPARE(unreadable.migrationCount(), 0);
    }

    // The pending list is merged by id. An id that is already there keeps its old entry, so First
    // does not become "First, changed"; the new id of Second goes to the end; and an emptied store
    // takes nothing away.
    void markingAgainNeverOverwritesEventsAlreadyPending()
    {
        const CalendarEvent first = makeEvent(u"First"_qs, startOfTest);
        QVERIFY(m_storage->saveLocalEvents({first}));
        QVERIFY(m_storage->markEventsForMigration());
        // The offline copy goes (or changes) before the migration ran: what was waiting stays.
        CalendarEvent changed = first;
        changed.title = u"First, changed"_qs;
        const CalendarEvent second = makeEvent(u"Second"_qs, startOfTest);
        QVERIFY(m_storage->saveLocalEvents({changed, second}));
        QVERIFY(m_storage->markEventsForMigration());
        QCOMPARE(titles(m_storage->getEventsPendingMigration()),
            QStringList({u"First"_qs, u"Second"_qs}));
        QVERIFY(m_storage->saveLocalEvents({}));
        QVERIFY(m_storage->markEventsForMigration());
        QCOMPARE(titles(m_storage->getEventsPendingMigration()),
            QStringList({u"First"_qs, u"Second"_qs}));
    }

    void clearingMigratedEventsKeepsTheRestInOrder()
    {
        const QList<CalendarEvent> events {makeEvent(u"A"_qs, startOfTest),
            makeEvent(u"B"_qs, startOfTest), makeEvent(u"C"_qs, startOfTest)};
        QVERIFY(m_storage->saveLocalEvents(events));
        QVERIFY(m_storage->markEventsForMigration());
        // Added after the pending list was made: not part of this migration.
        QVERIFY(m_storage->addLocalEvent(makeEvent(u"Later"_qs, startOfTest)));

        // Clearing B removes it from the pending list and from the store alike, and the rest keep
        // their order.
        QVERIFY(m_storage->clearMigratedEvents({events[1].id}));
        QCOMPARE(titles(m_storage->getEventsPendingMigration()), QStringList({u"A"_qs, u"C"_qs}));
        QCOMPARE(
            titles(m_storage->loadLocalEvents()), QStringList({u"A"_qs, u"C"_qs, u"Later"_qs}));

        // With A and C cleared the pending list is empty, and its file is deleted instead of being
        // left as an empty list. Later was not among the cleared ids and stays in the store.
        QVERIFY(m_storage->clearMigratedEvents({events[0].id, events[2].id}));
        QVERIFY(!QFile::exists(m_dir->filePath(u"pendingMigrationEvents.json"_qs)));
        QVERIFY(m_lines.contains(u"✅ All events migrated, cleared pending migration file"_qs));
        QCOMPARE(titles(m_storage->loadLocalEvents()), QStringList {u"Later"_qs});
    }

    void unreadableFilesAreKeptAside_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("damage");
        QTest::newRow("events, not JSON") << "localCalendarEvents.json" << QByteArray("[{\"id\":");
        // This row is well-formed JSON whose record lacks the id, so the file fails when the event
        // is decoded and not when the text is parsed.
        QTest::newRow("events, wrong shape")
            << "localCalendarEvents.json" << QByteArray(R"([{"title":"no id"}])");
        QTest::newRow("pending, not JSON")
            << "pendingMigrationEvents.json" << QByteArray("\xff\xfe garbage");
    }

    void unreadableFilesAreKeptAside()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, damage);
        const QString path = m_dir->filePath(fileName);
        const bool events = fileName == LocalCalendarStorage::fileName();
        writeAll(path, damage);

        if (events) {
            QVERIFY(m_storage->loadLocalEvents().isEmpty());
            QCOMPARE(m_lines.filter(u"❌ Failed to load local events: "_qs).size(), 1);
        } else {
            QVERIFY(m_storage->getEventsPendingMigration().isEmpty());
            QCOMPARE(m_lines.filter(u"❌ Failed to load pending migration events: "_qs).size(), 1);
        }
        // Reading alone does not touch a damaged file. It is moved only when a write is about to
        // take its place.
        QCOMPARE(contents(path), damage);

        // Ninety seconds after 10:00:00 gives 100130 in the aside name, which shows that the name
        // carries the time of the write and not that of the failed read.
        Clock::advance(90);
        const CalendarEvent fresh = makeEvent(u"Fresh"_qs, startOfTest);
        // This call writes the events file and the next one the pending file. Whichever of the two
        // was damaged is moved by its own write, and the intact one must not be, so exactly one
        // "Kept unreadable" line is expected.
        QVERIFY(m_storage->addLocalEvent(fresh));
        QVERIFY(m_storage->markEventsForMigration());

        const QString aside = fileName + u".unreadable-20260101T100130Z"_qs;
        QCOMPARE(contents(m_dir->filePath(aside)), damage);
        QCOMPARE(m_lines.filter(u"⚠️ Kept unreadable "_qs),
            QStringList {u"⚠️ Kept unreadable "_qs + fileName + u" as "_qs + aside});
        QCOMPARE(
            ids(LocalCalendarStorage(m_dir->path()).loadLocalEvents()), QList<QUuid> {fresh.id});
        QCOMPARE(ids(m_storage->getEventsPendingMigration()), QList<QUuid> {fresh.id});
    }

    void aFileNeverReadIsCheckedBeforeItIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("damaged") << QByteArray("{\"not\": \"a list\"}") << true;
        QTest::newRow("readable") << QByteArray("[]") << false;
    }

    // Saves without any load before it. The store must still look at the file it is about to
    // replace: an object where a list belongs is kept aside with its bytes, while a readable empty
    // list is simply overwritten.
    void aFileNeverReadIsCheckedBeforeItIsReplaced()
    {
        QFETCH(QByteArray, existing);
        QFETCH(bool, keptAside);
        writeAll(m_dir->filePath(u"localCalendarEvents.json"_qs), existing);
        QVERIFY(m_storage->saveLocalEvents({makeEvent(u"New"_qs, startOfTest)}));
        const QString aside
            = m_dir->filePath(u"localCalendarEvents.json.unreadable-20260101T100000Z"_qs);
        QCOMPARE(QFile::exists(aside), keptAside);
        if (keptAside)
            QCOMPARE(contents(aside), existing);
        QCOMPARE(
            titles(LocalCalendarStorage(m_dir->path()).loadLocalEvents()), QStringList {u"New"_qs});
    }

    void anUnreadablePendingFileIsNotDeleted()
    {
        const QString path = m_dir->filePath(u"pendingMigrationEvents.json"_qs);
        writeAll(path, "oops");
        // No event is left pending here, the case in which the pending file is normally deleted.
        // As its content could not be read, it is moved aside instead, and the call still
        // succeeds.
        QVERIFY(m_storage->clearMigratedEvents({}));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(contents(m_dir->filePath(
                     u"pendingMigrationEvents.json.unreadable-20260101T100000Z"_qs)),
            QByteArray("oops"));
    }

    void asideNames()
    {
        // The name uses UTC. Berlin is one hour ahead in December, so 07:05:09 there becomes
        // 060509, with each part padded to two digits.
        QCOMPARE(OfflineStoreFile::asideName(u"a.json"_qs,
                     QDateTime(QDate(2026, 12, 21), QTime(7, 5, 9), QTimeZone("Europe/Berlin"))),
            u"a.json.unreadable-20261221T060509Z"_qs);
    }

private:
    // Members are destroyed in reverse order of declaration, so the service goes first and the
    // folder outlives the store even when cleanup has not run.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalCalendarStorage> m_storage;
    std::unique_ptr<LocalCalendarServiceOffline> m_offline;
    QStringList m_lines;
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it for the meta-object code to be compiled.
TOVRELA_TEST_MAIN(tst_LocalCalendarStorage)
#include "tst_LocalCalendarStorage.moc"
