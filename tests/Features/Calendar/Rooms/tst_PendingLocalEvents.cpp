#include "Features/Calendar/Rooms/PendingLocalEvents.h"
#include "tests/support/RecordBuilders.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The local events of two windows over one file: each sees the other's change when it picks
// up, neither writes the other's away, and which events a sync already wrote to the system
// store outlives the process.

namespace {

CalendarEvent makeEvent(const QString &title)
{
    CalendarEvent made;
    made.title = title;
    made.calendarId = QStringLiteral("local");
    made.startTime = Date::fromTimeIntervalSinceReferenceDate(800000000);
    made.endTime = made.startTime.addingTimeInterval(3600);
    return made;
}

using RecordBuilders::titles;

} // namespace

class tst_PendingLocalEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoWindowsMeetThroughTheFile()
    {
        QTemporaryDir dir;
        PendingLocalEvents main(dir.path());
        PendingLocalEvents sidebar(dir.path());
        QSignalSpy sidebarChanges(&sidebar, &PendingLocalEvents::changed);

        main.commit({makeEvent("From the main window")});
        // Nothing is news until the sidebar looks.
        QCOMPARE(sidebarChanges.size(), 0);
        sidebar.pickUp();
        QCOMPARE(titles(sidebar.events()), QStringList {"From the main window"});
        QCOMPARE(sidebarChanges.size(), 1);
        sidebar.pickUp();
        QCOMPARE(sidebarChanges.size(), 1);

        // The sidebar's own change keeps what the main window stored meanwhile.
        main.commit({main.events().first(), makeEvent("Second")});
        QList<CalendarEvent> mine = sidebar.events();
        mine.append(makeEvent("From the sidebar"));
        sidebar.commit(mine);
        QCOMPARE(titles(sidebar.events()),
            (QStringList {"From the main window", "Second", "From the sidebar"}));
    }

    // An event made in the sidebar shows in the main window without waiting for its next load.
    void aChangeReachesTheOtherWindowsOfTheProcess()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        PendingLocalEvents main(dir.path());
        auto sidebar = std::make_unique<PendingLocalEvents>(dir.path());
        PendingLocalEvents otherFolder(elsewhere.path());
        QSignalSpy mainChanges(&main, &PendingLocalEvents::changed);
        QSignalSpy otherChanges(&otherFolder, &PendingLocalEvents::changed);

        sidebar->commit({makeEvent("From the sidebar")});
        QTRY_COMPARE(titles(main.events()), QStringList {"From the sidebar"});
        QCOMPARE(mainChanges.size(), 1);
        QCOMPARE(otherChanges.size(), 0);

        // A window that goes before the news arrives is not asked.
        main.commit({});
        sidebar.reset();
        QTest::qWait(10);
        QVERIFY(main.events().isEmpty());
    }

    void writtenToSystemStoreOutlivesTheProcess()
    {
        QTemporaryDir dir;
        const CalendarEvent first = makeEvent("First");
        const CalendarEvent second = makeEvent("Second");
        {
            PendingLocalEvents events(dir.path());
            events.commit({first, second});
            events.markWrittenToSystemStore(second.id);
        }
        PendingLocalEvents reopened(dir.path());
        QCOMPARE(titles(reopened.events()), (QStringList {"First", "Second"}));
        QVERIFY(!reopened.isWrittenToSystemStore(first.id));
        QVERIFY(reopened.isWrittenToSystemStore(second.id));
        // An upload is claimed once at a time in the process.
        const std::shared_ptr<void> claim = reopened.claimUpload(first.id);
        QVERIFY(claim);
        PendingLocalEvents other(dir.path());
        QVERIFY(!other.claimUpload(first.id));
    }
};

QTEST_GUILESS_MAIN(tst_PendingLocalEvents)
#include "tst_PendingLocalEvents.moc"
