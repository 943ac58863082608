#include "Features/Calendar/Rooms/CalendarNavigator.h"
#include "Features/Calendar/Rooms/CalendarRangeDemand.h"
#include "Features/Calendar/Timeline/AllDayEventsModel.h"
#include "Features/Calendar/Timeline/CalendarDayEventsModel.h"
#include "Features/Calendar/Timeline/DayEventLayoutModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/OfflineCalendarFixture.h"
#include "tests/support/RecordBuilders.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QTimeZone zone = QTimeZone::utc();

// Days of March 2026 (the 16th is a Monday), on into April past the 31st.
Date at(int day, int hour)
{
    return Date::fromDateTime(
        QDateTime(QDate(2026, 3, 1).addDays(day - 1), QTime(hour, 0), zone));
}

QDateTime midnight(int day)
{
    return at(day, 0).toDateTime();
}

CalendarEvent makeEvent(const QString &title, Date start, bool allDay = false)
{
    CalendarEvent event;
    event.calendarId = QStringLiteral("local-offline-calendar");
    event.title = title;
    event.startTime = start;
    event.endTime = start.addingTimeInterval(allDay ? 86400 : 1800);
    event.isAllDay = allDay;
    return event;
}

using RecordBuilders::titles;

QStringList titles(const QAbstractItemModel &model, int role)
{
    QStringList found;
    for (int row = 0; row < model.rowCount(); ++row)
        found.append(model.index(row, 0).data(role).toString());
    return found;
}

} // namespace

// The days the views show, declared by their day models: the calendar loads the span covering
// them, once for all the declarations of one turn, and no longer holds the days of a model gone.
class tst_CalendarRangeDemand : public QObject
{
    Q_OBJECT

    std::unique_ptr<OfflineCalendarFixture> calendar;
    std::unique_ptr<CalendarViewModel> viewModel;
    QStringList loads;

private Q_SLOTS:
    void init()
    {
        Clock::setManual(at(18, 12));
        calendar = std::make_unique<OfflineCalendarFixture>();
        for (const auto &[title, start] : {std::pair {"Standup", at(18, 9)},
                 {"Planning", at(19, 10)}, {"Offsite", at(25, 9)}, {"Next standup", at(25, 10)},
                 {"April fools", at(32, 9)}})
            awaitTask(calendar->offline.createLocalEvent(makeEvent(QString::fromUtf8(title), start)));
        awaitTask(calendar->offline.createLocalEvent(makeEvent("Holiday", at(19, 0), true)));
        // As at start: no view has asked for anything, so nothing is read.
        viewModel = calendar->makeViewModel({Qt::Monday, zone}, false);
        QVERIFY(viewModel->events().isEmpty());
        loads.clear();
        Console::setSink([this](const QString &line) {
            if (line.startsWith(QStringLiteral("📱 Loaded")))
                loads.append(line);
        });
    }

    void cleanup()
    {
        Console::setSink({});
        viewModel.reset();
        calendar.reset();
        Clock::reset();
    }

    // The room on its own: what it announces, and when.
    void oneTurnsDeclarationsAreAnnouncedOnce()
    {
        const CalendarNavigator navigator({Qt::Monday, zone}, at(18, 12));
        CalendarRangeDemand demand(navigator);
        QSignalSpy announced(&demand, &CalendarRangeDemand::spanChanged);
        QObject week;
        QObject day;
        QObject strip;
        QVERIFY(demand.declareDays(&week, midnight(16), midnight(22)));
        QVERIFY(demand.declareDays(&day, at(25, 15).toDateTime(), at(25, 15).toDateTime()));
        QVERIFY(demand.declareDays(&strip, midnight(17), midnight(18)));
        QCOMPARE(announced.size(), 0);
        QTRY_COMPARE(announced.size(), 1);
        // Whole days, from the first one's start to the end of the last.
        QCOMPARE(demand.span(), (CalendarRange {at(16, 0), at(26, 0)}));

        // Days inside the span, or declared again, change nothing to load.
        demand.declareDays(&strip, midnight(20), midnight(20));
        demand.declareDays(&week, midnight(16), midnight(22));
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(announced.size(), 1);

        // A declarer gone, or one that shows no day, takes its days with it.
        {
            QObject later;
            demand.declareDays(&later, midnight(30), midnight(30));
        }
        demand.declareDays(&day, QDateTime(), QDateTime());
        QTRY_COMPARE(announced.size(), 2);
        QCOMPARE(demand.span(), (CalendarRange {at(16, 0), at(23, 0)}));

        demand.withdraw(&week);
        demand.withdraw(&strip);
        QCOMPARE(demand.span(), std::nullopt);
        // With no view the navigator's span is the one shown.
        QCOMPARE(demand.shownSpan(), navigator.shownSpan());
        QCoreApplication::processEvents();
        // Nothing left to load is not announced.
        QCOMPARE(announced.size(), 2);
    }

    void aShownDayIsLoadedAndItsEventsAppear()
    {
        DayEventLayoutModel day;
        day.setViewModel(viewModel.get());
        day.setDate(midnight(19));
        QCOMPARE(day.count(), 0);
        QTRY_COMPARE(titles(day, DayEventLayoutModel::TitleRole), QStringList {"Planning"});
        QCOMPARE(loads.size(), 1);
        QCOMPARE(titles(viewModel->events()), (QStringList {"Holiday", "Planning"}));
    }

    // A week page's seven columns and its all-day strip, and a month cell farther on: one load
    // of the span from the first day to the last.
    void twoViewsMakeOneLoadOfTheirUnion()
    {
        std::vector<std::unique_ptr<DayEventLayoutModel>> columns;
        for (int day = 16; day < 23; ++day) {
            columns.push_back(std::make_unique<DayEventLayoutModel>());
            columns.back()->setViewModel(viewModel.get());
            columns.back()->setDate(midnight(day));
        }
        AllDayEventsModel strip;
        strip.setViewModel(viewModel.get());
        QVariantList week;
        for (int day = 16; day < 23; ++day)
            week.append(midnight(day));
        strip.setDays(week);
        CalendarDayEventsModel cell;
        cell.setViewModel(viewModel.get());
        cell.setDate(midnight(25));

        QTRY_COMPARE(titles(cell, CalendarDayEventsModel::TitleRole),
            (QStringList {"Offsite", "Next standup"}));
        QCOMPARE(titles(*columns[2], DayEventLayoutModel::TitleRole), QStringList {"Standup"});
        QCOMPARE(titles(strip, AllDayEventsModel::TitleRole), QStringList {"Holiday"});
        QCoreApplication::processEvents();
        QCOMPARE(loads.size(), 1);
        QCOMPARE(titles(viewModel->events()),
            (QStringList {"Standup", "Holiday", "Planning", "Offsite", "Next standup"}));
    }

    void aViewGoneDropsItsRange()
    {
        DayEventLayoutModel day;
        day.setViewModel(viewModel.get());
        day.setDate(midnight(19));
        auto cell = std::make_unique<CalendarDayEventsModel>();
        cell->setViewModel(viewModel.get());
        cell->setDate(midnight(32));
        QTRY_COMPARE(viewModel->events().size(), 5);

        cell.reset();
        QTRY_COMPARE(titles(viewModel->events()), (QStringList {"Holiday", "Planning"}));
        QCOMPARE(loads.size(), 2);
        QCOMPARE(titles(day, DayEventLayoutModel::TitleRole), QStringList {"Planning"});

        // A model moved to another view model leaves its day behind at the first.
        auto other = calendar->makeViewModel({Qt::Monday, zone}, false);
        day.setViewModel(other.get());
        QCOMPARE(viewModel->rangeDemand()->span(), std::nullopt);
        QTRY_COMPARE(titles(other->events()), (QStringList {"Holiday", "Planning"}));
    }

    // A week change: the columns declare their new days as they hear of the date, the new days
    // are loaded at once, and each column then reads its day once, keeping its blocks.
    void aNavigationLoadsTheNewDaysBeforeTheModelsReadThem()
    {
        viewModel->setCurrentDate(at(18, 12));
        DayEventLayoutModel wednesday;
        wednesday.setViewModel(viewModel.get());
        wednesday.setDate(midnight(18));
        connect(viewModel.get(), &CalendarViewModel::currentDateChanged, &wednesday, [&] {
            wednesday.setDate(viewModel->daysInWeek().at(2).toDateTime());
        });
        QTRY_COMPARE(titles(wednesday, DayEventLayoutModel::TitleRole), QStringList {"Standup"});
        loads.clear();

        QSignalSpy inserted(&wednesday, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&wednesday, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&wednesday, &QAbstractItemModel::modelReset);
        viewModel->nextWeek();
        QCOMPARE(wednesday.date(), midnight(25));
        QCOMPARE(titles(wednesday, DayEventLayoutModel::TitleRole),
            (QStringList {"Offsite", "Next standup"}));
        QCOMPARE(loads.size(), 1);
        // One block kept for the first event, one added for the second; none dropped.
        QCOMPARE(removed.size(), 0);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(inserted.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(loads.size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_CalendarRangeDemand)
#include "tst_CalendarRangeDemand.moc"
