/*
 * Runs CalendarSelection against a CalendarVisibilityStore that keeps its set of ids in QSettings.
 * A case builds a store, gives its address to a selection and feeds it calendars from one shared
 * list; results are read from the selection, or from a second store built on the spot to see what
 * was written. Settings outlast a single case, so init removes the stored key first, or one case's
 * choice would be loaded by the next. The ownership rows go through CalendarSelection and
 * EventBlockContent alike, so that the two answers cannot drift apart.
 */
#include "Features/Calendar/Model/CalendarListModel.h"
#include "Features/Calendar/Rooms/CalendarSelection.h"
#include "Features/Calendar/Rooms/CalendarVisibilityStore.h"
#include "Features/Calendar/Timeline/EventBlockContent.h"
#include "Services/LocalCalendarServiceOffline.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

// Which calendars are shown: remembered in the visibility store (a new store reads what the
// last one wrote), pruned of calendars that went, filled with the primary one when empty; and
// what follows from the calendars: whose events the user owns and where uploads go.

namespace {

// The id doubles as name and as Google id, so one literal serves for each comparison. With google
// false the Google id stays unset, which rules the calendar out as an upload target even for its
// owner.
Calendar calendar(const QString &id, CalendarAccessRole role, bool google = true,
    bool primary = false)
{
    Calendar made;
    made.id = id;
    made.name = id;
    if (google)
        made.googleCalendarId = id;
    made.accessRole = role;
    made.isPrimary = primary;
    return made;
}

// Cases pick from this list by index, so its order counts. "b-work" stands before "a-holidays" to
// tell the first in the list from the first by alphabet.
const QList<Calendar> someCalendars {
    calendar("b-work", CalendarAccessRole::writer),
    calendar("a-holidays", CalendarAccessRole::reader),
    calendar("me@example.com", CalendarAccessRole::owner, true, true),
    calendar("system", CalendarAccessRole::owner, false),
};

} // namespace

class tst_CalendarSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each case starts from nothing remembered.
    void init() { QSettings().remove(CalendarVisibilityStore::storageKey()); }

    void choiceIsRememberedAndPruned()
    {
        // Declared before the selection, which is given its address, so that it is destroyed after
        // it.
        CalendarVisibilityStore store;
        CalendarSelection selection(&store);
        QSignalSpy changes(&selection, &CalendarSelection::selectedChanged);
        selection.setCalendars(someCalendars);
        selection.toggle(QStringLiteral("b-work"));
        // No calendar has this id, yet the toggle is taken, stored and signalled; validSelection
        // is what leaves it out.
        selection.toggle(QStringLiteral("gone"));
        QCOMPARE(selection.selectedSorted(), (QStringList {"b-work", "gone"}));
        QCOMPARE(selection.validSelection(), QStringList {"b-work"});
        QCOMPARE(changes.size(), 2);
        QCOMPARE(CalendarVisibilityStore().visibleIDs(), (QSet<QString> {"b-work", "gone"}));
        QVERIFY(selection.model()->data(selection.model()->index(0),
            CalendarListModel::IsVisibleRole).toBool());

        // The result is the number of ids dropped, here just "gone", and the shortened set is
        // written to the store at once.
        QCOMPARE(selection.pruneUnknown(), 1);
        QCOMPARE(CalendarVisibilityStore().visibleIDs(), QSet<QString> {"b-work"});
        selection.toggle(QStringLiteral("b-work"));
        QVERIFY(!selection.isVisible(QStringLiteral("b-work")));
    }

    void emptyChoiceTakesThePrimaryElseTheFirst()
    {
        CalendarVisibilityStore store;
        CalendarSelection selection(&store);
        // With no calendars known there is nothing to choose, so the optional comes back empty.
        QVERIFY(!selection.fillEmpty());
        selection.setCalendars(someCalendars);
        auto choice = selection.fillEmpty();
        QVERIFY(choice && choice->primary);
        QCOMPARE(selection.selectedSorted(), QStringList {"me@example.com"});
        // A choice is only made when there is none.
        QVERIFY(!selection.fillEmpty());

        selection.setSelected({});
        // Neither of these is primary. List order decides, so "b-work" wins although "a-holidays"
        // sorts before it.
        selection.setCalendars({someCalendars.at(0), someCalendars.at(1)});
        choice = selection.fillEmpty();
        QVERIFY(choice && !choice->primary);
        QCOMPARE(choice->calendar.id, QStringLiteral("b-work"));
    }

    void ownEvents_data()
    {
        QTest::addColumn<QString>("calendarId");
        QTest::addColumn<QString>("organizer");
        QTest::addColumn<bool>("own");
        QTest::newRow("made here") << "local" << "" << true;
        QTest::newRow("offline") << LocalCalendarServiceOffline::calendarIdentifier() << "" << true;
        QTest::newRow("owner") << "me@example.com" << "" << true;
        QTest::newRow("organised by the owner") << "me@example.com" << "me@example.com" << true;
        QTest::newRow("writer") << "b-work" << "" << true;
        // Owning the calendar is not enough: an organizer other than the owner makes the event
        // someone else's.
        QTest::newRow("invitation in a writable calendar")
            << "me@example.com" << "boss@example.com" << false;
        QTest::newRow("subscribed") << "a-holidays" << "" << false;
        QTest::newRow("unknown calendar") << "someone-else" << "" << false;
        QTest::newRow("no calendar") << QString() << "" << false;
    }

    // The task blocks and the day's layout ask the same question; both get this answer.
    void ownEvents()
    {
        QFETCH(QString, calendarId);
        QFETCH(QString, organizer);
        QFETCH(bool, own);
        CalendarVisibilityStore store;
        CalendarSelection selection(&store);
        selection.setCalendars(someCalendars);
        CalendarEvent event;
        // An empty column means the field is left unset, not set to an empty string.
        if (!calendarId.isEmpty())
            event.calendarId = calendarId;
        if (!organizer.isEmpty())
            event.organizer = EventAttendee {organizer, std::nullopt, AttendeeResponse::accepted, false, true};
        QCOMPARE(selection.isOwnEvent(event), own);
        QCOMPARE(EventBlockContent::isOwnEvent(event, someCalendars), own);
    }

    void uploadTargets()
    {
        CalendarVisibilityStore store;
        CalendarSelection selection(&store);
        QVERIFY(!selection.googleTargetForLocalEvents());
        // Until calendars are loaded the literal "primary" stands in for an id.
        QCOMPARE(selection.loadedPrimaryGoogleCalendar(), QStringLiteral("primary"));
        selection.setCalendars(someCalendars);
        QCOMPARE(*selection.googleTargetForLocalEvents(), QStringLiteral("me@example.com"));
        QCOMPARE(selection.migrationTarget(), QStringLiteral("me@example.com"));
        // What is chosen does not decide: uploads go to the primary calendar.
        selection.setSelected({"system", "b-work"});
        QCOMPARE(*selection.googleTargetForLocalEvents(), QStringLiteral("me@example.com"));
        QCOMPARE(selection.migrationTarget(), QStringLiteral("me@example.com"));
        // Without a primary, the first calendar the user can write to; never a read-only one.
        selection.setCalendars({someCalendars.at(1), someCalendars.at(0), someCalendars.at(3)});
        QCOMPARE(*selection.googleTargetForLocalEvents(), QStringLiteral("b-work"));
        // Neither calendar qualifies: one is read-only, the other has no Google id. The target is
        // empty and the migration falls back to "primary".
        selection.setCalendars({someCalendars.at(1), someCalendars.at(3)});
        selection.setSelected({"a-holidays"});
        QVERIFY(!selection.googleTargetForLocalEvents());
        QCOMPARE(selection.migrationTarget(), QStringLiteral("primary"));
    }
};

QTEST_GUILESS_MAIN(tst_CalendarSelection)
#include "tst_CalendarSelection.moc"
