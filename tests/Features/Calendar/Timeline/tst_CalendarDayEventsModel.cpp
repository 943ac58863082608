#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Features/Calendar/Timeline/CalendarDayEventsModel.h"
#include "Utilities/Clock.h"
#include "Utilities/TimeText.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/OfflineCalendarFixture.h"
#include "tests/support/TestDates.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

const QTimeZone zone = QTimeZone::utc();

Date at(int day, int hour)
{
    return TestDates::inZone(zone, 2026, 3, day, hour);
}

CalendarEvent makeEvent(const QString &title, Date start)
{
    CalendarEvent event;
    event.calendarId = QStringLiteral("local-offline-calendar");
    event.title = title;
    event.startTime = start;
    event.endTime = start.addingTimeInterval(1800);
    return event;
}

QStringList titles(const QAbstractItemModel &model)
{
    QStringList found;
    for (int row = 0; row < model.rowCount(); ++row)
        found.append(model.index(row, 0).data(CalendarDayEventsModel::TitleRole).toString());
    return found;
}

// A model on a day, and every signal that would make a view drop its lines.
struct WatchedDay
{
    explicit WatchedDay(CalendarViewModel *viewModel, Date day)
    {
        model.setViewModel(viewModel);
        model.setDate(day.toDateTime());
        // What counts is what comes after the first rows.
        for (QSignalSpy *spy : {&reset, &inserted, &removed, &changed})
            spy->clear();
    }

    bool keptItsRows() const { return reset.isEmpty() && inserted.isEmpty() && removed.isEmpty(); }

    CalendarDayEventsModel model;
    QAbstractItemModelTester tester {&model};
    QSignalSpy reset {&model, &QAbstractItemModel::modelReset};
    QSignalSpy inserted {&model, &QAbstractItemModel::rowsInserted};
    QSignalSpy removed {&model, &QAbstractItemModel::rowsRemoved};
    QSignalSpy changed {&model, &QAbstractItemModel::dataChanged};
};

} // namespace

// A month cell's events: the day's events from the calendar view model, as few as the cell has
// lines for, changed row by row when the events change.
class tst_CalendarDayEventsModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<OfflineCalendarFixture> calendar;
    std::unique_ptr<CalendarViewModel> viewModel;

private Q_SLOTS:
    void init()
    {
        Clock::setManual(at(18, 12));
        calendar = std::make_unique<OfflineCalendarFixture>();
        for (const auto &[title, start] : {std::pair {"Standup", at(18, 9)}, {"Review", at(18, 11)},
                 {"Lunch", at(18, 13)}, {"Retro", at(18, 16)}, {"Planning", at(19, 10)},
                 {"Offsite", at(20, 9)}, {"Demo", at(20, 15)}, {"Party", at(20, 18)},
                 {"Drinks", at(20, 21)}})
            awaitTask(calendar->offline.createLocalEvent(makeEvent(QString::fromUtf8(title), start)));
        viewModel = calendar->makeViewModel({Qt::Monday, zone});
        QTRY_COMPARE(viewModel->events().size(), 9);
    }

    void cleanup()
    {
        viewModel.reset();
        calendar.reset();
        Clock::reset();
    }

    void showsTheDayInTheLinesItHas()
    {
        CalendarDayEventsModel model;
        QAbstractItemModelTester tester(&model);
        model.setViewModel(viewModel.get());
        model.setDate(at(18, 0).toDateTime());
        QCOMPARE(titles(model), (QStringList {"Standup", "Review", "Lunch", "Retro"}));
        QCOMPARE(model.totalCount(), 4);
        // Four events, room for four lines: all shown. Room for three: two, and the third line
        // says "+2 more".
        model.setMaxLines(4);
        QCOMPARE(model.rowCount(), 4);
        model.setMaxLines(3);
        QCOMPARE(titles(model), (QStringList {"Standup", "Review"}));
        QCOMPARE(model.totalCount(), 4);
        model.setMaxLines(0);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.totalCount(), 4);
        model.setMaxLines(3);
        model.setDate(at(19, 0).toDateTime());
        QCOMPARE(titles(model), QStringList {"Planning"});
        QCOMPARE(model.totalCount(), 1);
        // The row hands the whole event to QML.
        const QVariant event = model.index(0, 0).data(CalendarDayEventsModel::EventRole);
        QCOMPARE(CalendarEventGadget::fromVariant(event)->title, QStringLiteral("Planning"));
        model.setDate(at(21, 0).toDateTime());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.totalCount(), 0);
    }

    void anEditChangesOnlyItsRow()
    {
        WatchedDay day(viewModel.get(), at(18, 0));
        CalendarEvent review = viewModel->eventsFor(at(18, 0)).at(1);
        review.title = QStringLiteral("Design review");
        QVERIFY(awaitTask(viewModel->updateEvent(review, true)));
        QTRY_COMPARE(titles(day.model), (QStringList {"Standup", "Design review", "Lunch", "Retro"}));
        QVERIFY(day.keptItsRows());
        QVERIFY(!day.changed.isEmpty());
        for (const QList<QVariant> &arguments : std::as_const(day.changed)) {
            QCOMPARE(arguments.at(0).value<QModelIndex>().row(), 1);
            QCOMPARE(arguments.at(1).value<QModelIndex>().row(), 1);
        }
    }

    // Events made here (or brought back by an undo) come after the loaded ones: the lines
    // still read in the order of the day, and a cell that has room for fewer shows the first.
    void linesFollowTheDaysOrder()
    {
        WatchedDay day(viewModel.get(), at(18, 0));
        QVERIFY(awaitTask(viewModel->createEvent(makeEvent("Early", at(18, 8)))));
        QTRY_COMPARE(titles(day.model),
            (QStringList {"Early", "Standup", "Review", "Lunch", "Retro"}));
        day.model.setMaxLines(3);
        QCOMPARE(titles(day.model), (QStringList {"Early", "Standup"}));
    }

    // A line's time is the start on the system's clock, with the offset of that date: on 18
    // March New York keeps summer time and Berlin not yet. An all-day line shows none.
    void linesShowTheirStartOnTheSystemClock_data()
    {
        QTest::addColumn<QByteArray>("systemZone");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QTime>("shown");
        QTest::newRow("Berlin, winter time") << QByteArray("Europe/Berlin") << false << QTime(10, 0);
        QTest::newRow("New York, summer time")
            << QByteArray("America/New_York") << false << QTime(5, 0);
        QTest::newRow("all day") << QByteArray("Europe/Berlin") << true << QTime();
    }

    void linesShowTheirStartOnTheSystemClock()
    {
        QFETCH(QByteArray, systemZone);
        QFETCH(bool, allDay);
        QFETCH(QTime, shown);
        const QByteArray before = qgetenv("TZ");
        const auto restore = qScopeGuard([&] {
            if (before.isEmpty())
                qunsetenv("TZ");
            else
                qputenv("TZ", before);
        });
        qputenv("TZ", systemZone);
        CalendarEvent standup = viewModel->eventsFor(at(18, 0)).at(0);
        standup.isAllDay = allDay;
        QVERIFY(awaitTask(viewModel->updateEvent(standup, true)));
        CalendarDayEventsModel model;
        model.setViewModel(viewModel.get());
        model.setDate(at(18, 0).toDateTime());
        QCOMPARE(model.index(0, 0).data(CalendarDayEventsModel::TitleRole).toString(),
            QStringLiteral("Standup"));
        QCOMPARE(model.index(0, 0).data(CalendarDayEventsModel::TimeTextRole).toString(),
            allDay ? QString() : TimeText::shortTime(shown));
    }

    // A new month gives the cells new dates: the lines they have show the new day's events.
    void anotherDayTakesOverTheRows()
    {
        WatchedDay day(viewModel.get(), at(18, 0));
        day.model.setDate(at(20, 0).toDateTime());
        QCOMPARE(titles(day.model), (QStringList {"Offsite", "Demo", "Party", "Drinks"}));
        QVERIFY(day.keptItsRows());
    }

    // A new month may bring another number of weeks, so the cells another height and number
    // of lines as well as a new day: the lines are read once, when the new days are in, not
    // first for the old day with the new number of lines.
    void aNewMonthWithOtherRoomReadsTheLinesOnce()
    {
        WatchedDay day(viewModel.get(), at(18, 0));
        day.model.setMaxLines(3);
        for (QSignalSpy *spy : {&day.reset, &day.inserted, &day.removed, &day.changed})
            spy->clear();
        qsizetype signalsWhileDatesChanged = -1;
        // As the month grid's cell follows the view model: its room, then its day.
        connect(viewModel.get(), &CalendarViewModel::currentDateChanged, &day.model, [&] {
            day.model.setMaxLines(5);
            day.model.setDate(at(20, 0).toDateTime());
            signalsWhileDatesChanged = day.inserted.size() + day.removed.size()
                + day.changed.size() + day.reset.size();
        });
        viewModel->nextMonth();
        QCOMPARE(signalsWhileDatesChanged, 0);
        QCOMPARE(titles(day.model), (QStringList {"Offsite", "Demo", "Party", "Drinks"}));
        QCOMPARE(day.model.totalCount(), 4);
    }
};

QTEST_GUILESS_MAIN(tst_CalendarDayEventsModel)
#include "tst_CalendarDayEventsModel.moc"
