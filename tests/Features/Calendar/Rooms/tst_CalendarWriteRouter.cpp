#include "Features/Calendar/Rooms/CalendarEventIndex.h"
#include "Features/Calendar/Rooms/CalendarRangeCache.h"
#include "Features/Calendar/Rooms/CalendarSelection.h"
#include "Features/Calendar/Rooms/CalendarVisibilityStore.h"
#include "Features/Calendar/Rooms/CalendarWriteRouter.h"
#include "Features/Calendar/Rooms/PendingLocalEvents.h"
#include "Services/AppUndoManager.h"
#include "Services/CalendarService.h"
#include "Services/CalendarUndoManager.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/RecordBuilders.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// The write router alone, signed out, over real files: a change goes to the local events or
// to the offline store by the event's calendar, the shown range is reloaded after a store
// write, and only a change that was made lands on the undo stack; its undo calls back into the
// router.

namespace {

CalendarEvent makeEvent(const QString &title, const QString &calendarId)
{
    CalendarEvent made;
    made.title = title;
    made.calendarId = calendarId;
    made.startTime = Date::fromDateTime(QDateTime(QDate(2025, 3, 11), QTime(9, 7), QTimeZone::utc()));
    made.endTime = made.startTime.addingTimeInterval(50 * 60);
    return made;
}

using RecordBuilders::titles;

struct Fixture
{
    QTemporaryDir dir;
    LocalCalendarStorage storage {dir.filePath(QStringLiteral("Documents"))};
    LocalCalendarServiceOffline offline {storage};
    GoogleCalendarService google {[] { return std::optional<QString>(); },
        QStringLiteral("http://127.0.0.1:9")};
    CalendarService system {dir.filePath(QStringLiteral("calendars"))};
    CalendarVisibilityStore visibility;
    CalendarSelection selection {&visibility};
    PendingLocalEvents localEvents {dir.path()};
    CalendarEventIndex index {QTimeZone::utc()};
    CalendarRangeCache cache {300};
    CalendarUndoManager undo;
    int offlineReloads = 0;
    QStringList errors;
    std::unique_ptr<CalendarWriteRouter> router;

    Fixture()
    {
        QObject::connect(&localEvents, &PendingLocalEvents::changed, &localEvents,
            [this] { index.setLocal(localEvents.events()); });
        CalendarWriteRouter::Context context {
            .google = &google,
            .system = &system,
            .offline = &offline,
            .localEvents = &localEvents,
            .selection = &selection,
            .index = &index,
            .cache = &cache,
            .undoManager = &undo,
            .auth = nullptr,
            .calendar = UserCalendar {Qt::Monday, QTimeZone::utc()},
            .reloadOffline = [this]() -> QCoro::Task<void> {
                ++offlineReloads;
                index.setLoaded(storage.getLocalEvents(Date::fromTimeIntervalSinceReferenceDate(0),
                    Date::fromTimeIntervalSinceReferenceDate(2e9)));
                co_return;
            },
            .reloadOnline = []() -> QCoro::Task<void> { co_return; },
        };
        router = std::make_unique<CalendarWriteRouter>(context);
        QObject::connect(router.get(), &CalendarWriteRouter::failed, router.get(),
            [this](const QString &message) { errors.append(message); });
    }

    // A repeating event kept where its calendar keeps it (the offline store or the local
    // events), with its occurrences in [from, to) shown and nothing on the undo stack.
    CalendarEvent storeSeries(CalendarEvent series, Date from, Date to)
    {
        index.setSpan(from, to);
        if (isOffline(series)) {
            series = awaitTask(offline.createLocalEvent(series));
            index.setLoaded(storage.getLocalEvents(from, to));
        } else {
            if (!awaitTask(router->createEvent(series)) || localEvents.events().isEmpty())
                return {};
            series = localEvents.events().first();
        }
        AppUndoManager::shared().resetForTesting();
        return series;
    }

    QList<CalendarEvent> stored(const CalendarEvent &series)
    {
        return isOffline(series) ? storage.loadLocalEvents() : localEvents.events();
    }

    static bool isOffline(const CalendarEvent &event)
    {
        return event.calendarId != QStringLiteral("local");
    }
};

} // namespace

class tst_CalendarWriteRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { AppUndoManager::shared().resetForTesting(); }

    void localEventsChangeWhereTheyLive()
    {
        Fixture f;
        CalendarEvent made = makeEvent("Draft", QStringLiteral("elsewhere"));
        QVERIFY(awaitTask(f.router->createEvent(made)));
        // A new event is a local one whatever calendar it named.
        QCOMPARE(f.localEvents.events().first().calendarId, QStringLiteral("local"));
        CalendarEvent stored = f.localEvents.events().first();

        QVERIFY(awaitTask(f.router->moveEvent(stored, stored.startTime.addingTimeInterval(3600))));
        const CalendarEvent moved = f.localEvents.events().first();
        // The start snaps to the quarter hour; the length is kept.
        QCOMPARE(moved.startTime.toDateTime().toUTC().time(), QTime(10, 0));
        QCOMPARE(moved.endTime.timeIntervalSince(moved.startTime), 50 * 60.0);
        QCOMPARE(f.offlineReloads, 0);

        // The undo of the move calls back into the router.
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(f.localEvents.events().first().startTime, stored.startTime);

        QVERIFY(awaitTask(f.router->deleteEvent(stored)));
        QVERIFY(f.localEvents.events().isEmpty());
        QVERIFY(!awaitTask(f.router->deleteEvent(stored)));
    }

    void offlineEventsGoToTheOfflineStore()
    {
        Fixture f;
        CalendarEvent stored = awaitTask(f.offline.createLocalEvent(
            makeEvent("Offline", LocalCalendarServiceOffline::calendarIdentifier())));
        f.index.setLoaded({stored});
        stored.title = QStringLiteral("Renamed");
        QVERIFY(awaitTask(f.router->updateEvent(stored, true)));
        QCOMPARE(f.offlineReloads, 1);
        QCOMPARE(titles(f.index.loaded()), QStringList {"Renamed"});
        QVERIFY(AppUndoManager::shared().canUndo());
        QVERIFY(f.localEvents.events().isEmpty());
    }

    // A repeating offline or local event: each occurrence is shown, and a change or deletion
    // made from one of them is made to the series the record holds, with an undo that finds
    // the series again.
    void aChangeFromAnOccurrenceChangesTheSeries_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::newRow("offline") << LocalCalendarServiceOffline::calendarIdentifier();
        QTest::newRow("local") << QStringLiteral("local");
    }

    void aChangeFromAnOccurrenceChangesTheSeries()
    {
        QFETCH(QString, calendar);
        Fixture f;
        CalendarEvent series = makeEvent("Weekly", calendar);
        series.recurrenceRule = QStringLiteral("FREQ=WEEKLY;COUNT=3");
        series = f.storeSeries(series,
            Date::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(0, 0), QTimeZone::utc())),
            Date::fromDateTime(QDateTime(QDate(2025, 4, 1), QTime(0, 0), QTimeZone::utc())));
        const auto stored = [&] { return f.stored(series); };
        const QList<CalendarEvent> shown = f.index.shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[1].startTime, series.startTime.addingTimeInterval(7 * 86400.0));

        // The second occurrence moved a day later: the series moves by a day.
        QVERIFY(awaitTask(f.router->moveEvent(shown[1], shown[1].startTime.addingTimeInterval(86400))));
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().first().id, series.id);
        QCOMPARE(stored().first().startTime.toDateTime().toUTC(),
            QDateTime(QDate(2025, 3, 12), QTime(9, 0), QTimeZone::utc()));
        QCOMPARE(stored().first().recurrenceRule, series.recurrenceRule);
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(stored().first().startTime, series.startTime);

        // Renamed from the third: the series is renamed.
        CalendarEvent renamed = f.index.shown()[2];
        renamed.title = QStringLiteral("Weekly review");
        QVERIFY(awaitTask(f.router->updateEvent(renamed, true)));
        QCOMPARE(titles(stored()), QStringList {"Weekly review"});
        QCOMPARE(stored().first().startTime.toDateTime().toUTC().date(), QDate(2025, 3, 11));

        // Deleted from the first: the series goes, and its undo brings back the series.
        QVERIFY(awaitTask(f.router->deleteEvent(f.index.shown().first())));
        QVERIFY(stored().isEmpty());
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().first().recurrenceRule, series.recurrenceRule);
        QCOMPARE(stored().first().startTime.toDateTime().toUTC().date(), QDate(2025, 3, 11));
    }

    // On chosen weekdays the occurrences lie at other distances from the series' start once it
    // moved, so the undo of a move or resize made from one of them cannot find that occurrence
    // again: it takes the series itself back, and the redo makes the change again.
    void undoingARetimedOccurrenceRestoresTheSeries_data()
    {
        aChangeFromAnOccurrenceChangesTheSeries_data();
    }

    void undoingARetimedOccurrenceRestoresTheSeries()
    {
        QFETCH(QString, calendar);
        Fixture f;
        // Tuesday 11 March, then Wednesday and Friday.
        CalendarEvent series = makeEvent("Standup", calendar);
        series.recurrenceRule = QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=9");
        series = f.storeSeries(series,
            Date::fromDateTime(QDateTime(QDate(2025, 3, 10), QTime(0, 0), QTimeZone::utc())),
            Date::fromDateTime(QDateTime(QDate(2025, 3, 17), QTime(0, 0), QTimeZone::utc())));
        const auto stored = [&] { return f.stored(series).first(); };
        const CalendarEvent friday = f.index.shown().last();
        QCOMPARE(friday.startTime.toDateTime().toUTC().date(), QDate(2025, 3, 14));

        QVERIFY(awaitTask(f.router->moveEvent(friday, friday.startTime.addingTimeInterval(-86400))));
        const Date movedStart = stored().startTime;
        QCOMPARE(movedStart.toDateTime().toUTC().date(), QDate(2025, 3, 10));
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(stored().startTime, series.startTime);
        QCOMPARE(stored().endTime, series.endTime);
        awaitTask(AppUndoManager::shared().redo());
        QCOMPARE(stored().startTime, movedStart);
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(stored().startTime, series.startTime);

        const CalendarEvent wednesday = f.index.shown()[1];
        QVERIFY(awaitTask(f.router->resizeEvent(wednesday,
            wednesday.startTime.addingTimeInterval(-86400), wednesday.endTime.addingTimeInterval(-86400))));
        QCOMPARE(stored().startTime.toDateTime().toUTC().date(), QDate(2025, 3, 10));
        awaitTask(AppUndoManager::shared().undo());
        QCOMPARE(stored().startTime, series.startTime);
        QCOMPARE(stored().endTime, series.endTime);
        QCOMPARE(stored().recurrenceRule, series.recurrenceRule);
    }

    void onlyWhatHappenedIsUndoable()
    {
        Fixture f;
        // Not in the local events, nor in the offline store.
        QVERIFY(!awaitTask(f.router->updateEvent(makeEvent("Missing", "local"), true)));
        QVERIFY(!awaitTask(f.router->deleteEvent(
            makeEvent("Missing", LocalCalendarServiceOffline::calendarIdentifier()))));
        QVERIFY(!awaitTask(f.router->resizeEvent(makeEvent("Missing", "local"),
            Date::fromTimeIntervalSinceReferenceDate(0), Date::fromTimeIntervalSinceReferenceDate(60))));
        QVERIFY(!AppUndoManager::shared().canUndo());
        QCOMPARE(f.offlineReloads, 0);
    }

    void restoreWhileSignedOutKeepsItAsALocalEvent()
    {
        Fixture f;
        QSignalSpy finished(f.router.get(), &CalendarWriteRouter::operationFinished);
        CalendarEvent google = makeEvent("From Google", QStringLiteral("work@example.com"));
        google.googleEventId = QStringLiteral("abc");
        google.metadata = QHash<QString, QString> {{"isTaskBlock", "true"}};
        QVERIFY(awaitTask(f.router->restoreDeletedEvent(google)));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toString(), QStringLiteral("restore"));
        const CalendarEvent local = f.localEvents.events().first();
        QCOMPARE(local.calendarId, QStringLiteral("local"));
        QVERIFY(!local.googleEventId);
        QCOMPARE(local.metadata, google.metadata);
        // The same local event is not brought back twice.
        QVERIFY(!awaitTask(f.router->restoreDeletedEvent(local)));
    }
};

QTEST_GUILESS_MAIN(tst_CalendarWriteRouter)
#include "tst_CalendarWriteRouter.moc"
