/*
 * Checks the rules that decide how a calendar event is drawn as a block: whether it stands for a
 * task list, which text and lines it shows at a given height, and its colour. Ownership is worked
 * out first from the calendars and then handed as a flag to the task-block checks, so the same
 * event can give different answers. The slots build their own events and share no state beyond the
 * default locale set before them. The last slot covers the popover manager, which holds one active
 * id at a time.
 */
#include "Features/Calendar/Editor/EventPopoverManager.h"
#include "Features/Calendar/Timeline/EventBlockContent.h"
#include "Utilities/AppColorScheme.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>

namespace {

// The events are built in this zone and the labels are formatted in it, so the expected times
// don't depend on the machine's own zone.
const QTimeZone utc = QTimeZone::utc();

Date at(int hour, int minute, int second = 0)
{
    return TestDates::inZone(utc, 2025, 3, 4, hour, minute, second);
}

// The id matters here beyond naming: events refer to a calendar by it, and the role then decides
// whether those events can count as the user's own.
Calendar calendar(const QString &id, CalendarAccessRole role)
{
    Calendar result;
    result.id = id;
    result.name = id;
    result.accessRole = role;
    return result;
}

// The id is new on each call, so a test can foresee only the name and has to compare ids through
// the returned list.
TaskList list(const QString &name)
{
    TaskList result;
    result.id = QUuid::createUuid();
    result.name = name;
    return result;
}

} // namespace

class tst_EventBlockContent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts, such as "10:00 AM", need US English formatting, so the locale is fixed
    // before the first test runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Task-block tags count only on the user's own events.
    void taskBlocks_data()
    {
        QTest::addColumn<QString>("calendarId");
        QTest::addColumn<QString>("organizer");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("isTaskBlock");
        // Neither "local" nor "local-offline-calendar" is in the list of calendars that taskBlocks
        // passes, yet both count as own. "gone" is missing from it too and does not.
        QTest::newRow("tagged local event") << "local" << "" << "true" << "Focus" << true;
        QTest::newRow("tagged offline event") << "local-offline-calendar" << "" << "true" << "Focus" << true;
        QTest::newRow("tag differs in case") << "local" << "" << "True" << "Focus" << false;
        QTest::newRow("titled like a list") << "local" << "" << "" << "Work" << true;
        QTest::newRow("title differs in case") << "local" << "" << "" << "work" << false;
        QTest::newRow("writable calendar") << "me@example.com" << "me@example.com" << "true" << "Focus" << true;
        // Tag and title would both make this a block, so the false result can come only from the
        // organizer differing from the calendar's id.
        QTest::newRow("invitation in a writable calendar")
            << "me@example.com" << "boss@example.com" << "true" << "Work" << false;
        QTest::newRow("subscribed calendar") << "holidays" << "" << "true" << "Work" << false;
        QTest::newRow("unknown calendar") << "gone" << "" << "true" << "Work" << false;
    }

    void taskBlocks()
    {
        QFETCH(QString, calendarId);
        QFETCH(QString, organizer);
        QFETCH(QString, tag);
        QFETCH(QString, title);
        CalendarEvent event;
        event.calendarId = calendarId;
        event.title = title;
        if (!organizer.isEmpty())
            event.organizer = EventAttendee{organizer, std::nullopt, AttendeeResponse::accepted, false, true};
        const TaskList work = list(QStringLiteral("Work"));
        // Without a tag the metadata stays unset, so the rows titled "Work" and "work" test the
        // title match alone.
        if (!tag.isEmpty())
            event.metadata = QHash<QString, QString>{{QStringLiteral("isTaskBlock"), tag}};
        const QList<Calendar> calendars{calendar(QStringLiteral("me@example.com"), CalendarAccessRole::owner),
            calendar(QStringLiteral("holidays"), CalendarAccessRole::reader)};
        const bool own = EventBlockContent::isOwnEvent(event, calendars);
        QTEST(EventBlockContent::isTaskBlock(event, {work}, own), "isTaskBlock");
    }

    void listOfABlock()
    {
        const TaskList work = list(QStringLiteral("Work"));
        CalendarEvent event;
        event.calendarId = QStringLiteral("local");
        event.title = QStringLiteral("Work");
        event.metadata = QHash<QString, QString>{{QStringLiteral("isTaskBlock"), QStringLiteral("true")},
            {QStringLiteral("taskListId"), QStringLiteral("../../etc/passwd")}};
        // A tag that is no UUID is ignored; the title finds the list.
        QCOMPARE(EventBlockContent::taskListId(event, {work}, true), std::optional<QUuid>(work.id));
        // This id belongs to no list passed in, so getting it back shows that a valid tag beats
        // the matching title and is not looked up among the lists.
        const QUuid other = QUuid::createUuid();
        event.markAsTaskBlock(other);
        QCOMPARE(EventBlockContent::taskListId(event, {work}, true), std::optional<QUuid>(other));
        // Tag and title still point to a list, but an event that isn't the user's own gets none.
        QVERIFY(!EventBlockContent::taskListId(event, {work}, false));
    }

    void labelsAndLines()
    {
        CalendarEvent event;
        event.title = QStringLiteral("Standup");
        event.startTime = at(10, 0);
        event.endTime = at(10, 30);
        QCOMPARE(EventBlockContent::timeRange(event, utc), QStringLiteral("10:00 AM - 10:30 AM"));
        event.location = QString();
        event.status = EventStatus::tentative;
        // The end itself still counts as now: 10:30 is inside 10:00 to 10:30, while 9:59:59 below
        // is one second too early.
        QCOMPARE(EventBlockContent::accessibilityLabel(event, at(10, 30), utc),
            QStringLiteral("Standup, 10:00 AM - 10:30 AM, at , tentative, happening now"));
        QCOMPARE(EventBlockContent::accessibilityLabel(event, at(9, 59, 59), utc),
            QStringLiteral("Standup, 10:00 AM - 10:30 AM, at , tentative"));
        event.isAllDay = true;
        event.location.reset();
        event.status = EventStatus::cancelled;
        QCOMPARE(EventBlockContent::accessibilityLabel(event, at(12, 0), utc),
            QStringLiteral("Standup, cancelled"));
        QVERIFY(!EventBlockContent::showsTimeRange(event, 60.0));
        event.isAllDay = false;
        // The limits differ in kind: the time range needs more than 30, the status row more than
        // 40 and the location more than 50, but the task rows already appear at exactly 48.
        QVERIFY(!EventBlockContent::showsTimeRange(event, 30.0));
        QVERIFY(EventBlockContent::showsTimeRange(event, 30.5));
        QVERIFY(!EventBlockContent::showsStatusRow(40.0));
        QVERIFY(EventBlockContent::showsStatusRow(40.5));
        QVERIFY(!EventBlockContent::showsTaskRows(47.5));
        QVERIFY(EventBlockContent::showsTaskRows(48.0));
        event.location = QString();
        // A location that is set but empty draws no line even at 80, although the accessibility
        // label above still speaks its "at".
        QVERIFY(!EventBlockContent::showsLocation(event, 80.0));
        event.location = QStringLiteral("Room 2");
        QVERIFY(!EventBlockContent::showsLocation(event, 50.0));
        QVERIFY(EventBlockContent::showsLocation(event, 50.5));
        event.calendarId = QStringLiteral("local");
        QVERIFY(EventBlockContent::showsLocalMark(event));
    }

    void defaultColours()
    {
        CalendarEvent a;
        CalendarEvent b;
        a.calendarId = b.calendarId = QStringLiteral("work@example.com");
        QCOMPARE(EventBlockContent::colorHex(a), EventBlockContent::colorHex(b));
        QVERIFY(EventBlockContent::defaultColorIndex(a) < 10);
        // The event's own colour wins over the calendar's default and comes back as written, in
        // lower case.
        a.color = QStringLiteral("#abcdef");
        QCOMPARE(EventBlockContent::colorHex(a), QStringLiteral("#abcdef"));
        // An event without a calendar is coloured by its own id: the same copy gets the same
        // colour, and among many such events more than one palette entry is used.
        CalendarEvent loose;
        CalendarEvent copy = loose;
        QCOMPARE(EventBlockContent::colorHex(copy), EventBlockContent::colorHex(loose));
        QSet<QString> used;
        for (int i = 0; i < 50; ++i)
            used.insert(EventBlockContent::colorHex(CalendarEvent()));
        QVERIFY(used.size() > 1);
        for (const QString &hex : used) {
            QVERIFY2(std::any_of(AppColorScheme::calendarEventColors().cbegin(),
                         AppColorScheme::calendarEventColors().cend(),
                         [&hex](const QColor &colour) {
                             // Default colours are upper-case hex, while QColor::name gives lower
                             // case, hence the conversion before comparing.
                             return colour.name(QColor::HexRgb).toUpper() == hex;
                         }),
                qPrintable(hex));
        }
    }

    void popoverOpensOneAtATime()
    {
        EventPopoverManager manager;
        QSignalSpy changes(&manager, &EventPopoverManager::activePopoverIdChanged);
        manager.toggle(QStringLiteral("A"));
        QVERIFY(manager.isShowing(QStringLiteral("A")));
        manager.toggle(QStringLiteral("B"));
        QVERIFY(!manager.isShowing(QStringLiteral("A")));
        QVERIFY(manager.isShowing(QStringLiteral("B")));
        // A's popover reports its close late: B's stays open.
        manager.clearIfActive(QStringLiteral("A"));
        QCOMPARE(manager.activePopoverId(), QStringLiteral("B"));
        manager.toggle(QStringLiteral("B"));
        QCOMPARE(manager.activePopoverId(), QString());
        // Three changes: A opens, B replaces A in a single step, and B closes. The late clear for
        // A changes nothing and must not signal.
        QCOMPARE(changes.size(), 3);
        // With nothing open the active id is empty, yet an empty id must not count as showing.
        QVERIFY(!manager.isShowing(QString()));
    }
};

TOVRELA_TEST_MAIN(tst_EventBlockContent)
#include "tst_EventBlockContent.moc"
