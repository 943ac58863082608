/*
 * Checks a one-slot undo for deleted calendar events against a manual clock, so a sixty-second
 * timeout passes without waiting. A deletion runs first and then fills the slot with a message, a
 * countdown and a shared record. An undo, a dismissal or the timeout empties the slot, while a
 * record still held elsewhere can be restored after the timeout. The tests hand in closures that
 * append to m_log, so both the order and the number of runs can be compared as one list. Each test
 * starts with a new manager and an empty log.
 */
#include "Services/CalendarUndoManager.h"
#include "Services/UndoableAction.h"
#include "Utilities/Clock.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/TestEnvironment.h"

#include <memory>

namespace {

CalendarEvent titled(const QString &title)
{
    CalendarEvent event;
    event.title = title;
    return event;
}

// Appends its name to a log when run, the way the calendar's closures start their work.
CalendarUndoManager::Action logging(QStringList *log, QString name)
{
    // The captures live in the closure and not in the coroutine frame, so the closure has to
    // outlive the running coroutine. The log is held by pointer, which lets several closures write
    // to the same list.
    return [log, name]() -> QCoro::Task<void> {
        log->append(name);
        co_return;
    };
}

} // namespace

class tst_CalendarUndoManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The clock is made manual before the manager exists, so its countdown moves only when a
        // test calls Clock::advance.
        Clock::setManual(Date::fromTimeIntervalSince1970(1767261600));
        m_manager = std::make_unique<CalendarUndoManager>();
        m_log.clear();
    }

    void cleanup()
    {
        // The manager goes first, while the manual clock that its countdown was measured on is
        // still in place.
        m_manager.reset();
        Clock::reset();
    }

    void theSlotIsFilledOnlyAfterTheDeletionRan()
    {
        // Starts as true so that a deletion which never ran would fail the check below instead of
        // passing unnoticed.
        bool filledEarly = true;
        CalendarUndoManager *manager = m_manager.get();
        auto deleteAction = [manager, &filledEarly]() -> QCoro::Task<void> {
            filledEarly = manager->canUndo();
            co_return;
        };
        awaitTask(m_manager->scheduleEventDeletion(
            titled(u"Lunch"_qs), deleteAction, logging(&m_log, u"restore"_qs)));
        // While the deletion ran there was nothing to undo yet.
        QVERIFY(!filledEarly);
        QVERIFY(m_manager->canUndo());
        QCOMPARE(m_manager->undoMessage(), u"Deleted \"Lunch\""_qs);
        QVERIFY(m_log.isEmpty());
        // The full sixty seconds can be compared exactly because the clock has not moved since the
        // slot was filled.
        QCOMPARE(m_manager->remainingTime(), 60.0);
    }

    void aDeletionThatFailedOffersNoUndo()
    {
        // Empty closures are accepted for both the deletion and the restoration, and the slot is
        // filled all the same. That gives the failed deletion below an earlier entry which it must
        // not disturb.
        awaitTask(m_manager->scheduleEventDeletion(titled(u"Kept"_qs), {}, {}));
        const auto record = awaitTask(m_manager->deleteAndOfferUndo(titled(u"Failed"_qs),
            []() -> QCoro::Task<bool> { co_return false; }, logging(&m_log, u"restore"_qs)));
        // A deletion that reports false yields a null record, which is how the caller learns that
        // there is nothing to undo.
        QVERIFY(!record);
        // The earlier deletion's toast stays as it was.
        QCOMPARE(m_manager->undoMessage(), u"Deleted \"Kept\""_qs);
        const auto done = awaitTask(m_manager->deleteAndOfferUndo(titled(u"Done"_qs),
            []() -> QCoro::Task<bool> { co_return true; }, logging(&m_log, u"restore"_qs)));
        QVERIFY(done);
        QCOMPARE(m_manager->pendingEvent()->title, u"Done"_qs);
    }

    void theMessageQuotesTheTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << "Lunch"
                               << "Deleted \"Lunch\"";
        QTest::newRow("empty") << ""
                               << "Deleted \"\"";
    }

    void theMessageQuotesTheTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        awaitTask(m_manager->scheduleEventDeletion(titled(title), {}, {}));
        QCOMPARE(m_manager->undoMessage(), message);
    }

    void aNewerDeletionReplacesThePendingOne()
    {
        awaitTask(m_manager->scheduleEventDeletion(titled(u"First"_qs),
            logging(&m_log, u"delete first"_qs), logging(&m_log, u"restore first"_qs)));
        Clock::advance(10);
        awaitTask(m_manager->scheduleEventDeletion(titled(u"Second"_qs),
            logging(&m_log, u"delete second"_qs), logging(&m_log, u"restore second"_qs)));
        QCOMPARE(m_manager->undoMessage(), u"Deleted \"Second\""_qs);

        // 10 + 55 puts the clock 65 seconds after the first deletion but only 55 after the second.
        // If the first countdown were still running, it would have emptied the slot by now.
        Clock::advance(55);
        QVERIFY(m_manager->canUndo());
        awaitTask(m_manager->performUndo());
        // Both deletions ran, but only the second restoration did: replacing the pending entry
        // gives up the slot's way back to the first event.
        QCOMPARE(
            m_log, QStringList({u"delete first"_qs, u"delete second"_qs, u"restore second"_qs}));
        QVERIFY(!m_manager->canUndo());
        QVERIFY(!m_manager->undoMessage());
    }

    void theSlotEmptiesSixtySecondsAfterTheLastDeletion()
    {
        awaitTask(m_manager->scheduleEventDeletion(
            titled(u"Old"_qs), logging(&m_log, u"delete"_qs), logging(&m_log, u"restore"_qs)));
        Clock::advance(59.9);
        QVERIFY(m_manager->canUndo());
        // 59.9 + 0.1 reaches the sixtieth second, and the limit itself already counts as expired.
        Clock::advance(0.1);
        QVERIFY(!m_manager->canUndo());
        QVERIFY(!m_manager->undoMessage());
        // With the slot empty the remaining time is -1, which keeps it apart from a countdown that
        // is just reaching 0.
        QCOMPARE(m_manager->remainingTime(), -1.0);
        // Both ways of undoing must do nothing on an empty slot, without throwing. The log then
        // holds the deletion alone.
        awaitTask(m_manager->handleUndoKeyboard());
        awaitTask(m_manager->performUndo());
        QCOMPARE(m_log, QStringList {u"delete"_qs});
    }

    void undoRunsTheRestorationOnce()
    {
        awaitTask(m_manager->scheduleEventDeletion(
            titled(u"Once"_qs), {}, logging(&m_log, u"restore"_qs)));
        awaitTask(m_manager->performUndo());
        awaitTask(m_manager->performUndo());
        awaitTask(m_manager->handleUndoKeyboard());
        QCOMPARE(m_log, QStringList {u"restore"_qs});
    }

    void undoOrDismissStopsTheTimer_data()
    {
        QTest::addColumn<bool>("dismiss");
        QTest::newRow("undo") << false;
        QTest::newRow("dismiss") << true;
    }

    void undoOrDismissStopsTheTimer()
    {
        QFETCH(bool, dismiss);
        awaitTask(m_manager->scheduleEventDeletion(
            titled(u"A"_qs), {}, logging(&m_log, u"restore A"_qs)));
        Clock::advance(20);
        if (dismiss)
            m_manager->clearUndo();
        else
            awaitTask(m_manager->performUndo());
        QCOMPARE(m_manager->remainingTime(), -1.0);
        // A deletion made now is not cut short by the earlier timer.
        awaitTask(m_manager->scheduleEventDeletion(titled(u"B"_qs), {}, {}));
        // 20 + 50 is 70 seconds after A was deleted, past its limit, but only 50 seconds into B's
        // own sixty. A countdown left over from A would have emptied the slot ten seconds ago.
        Clock::advance(50);
        QVERIFY(m_manager->canUndo());
        QCOMPARE(m_log.size(), dismiss ? 0 : 1);
    }

    void theToastAndTheMenuShareOneRecord_data()
    {
        QTest::addColumn<bool>("toastFirst");
        QTest::newRow("toast, then menu") << true;
        QTest::newRow("menu, then toast") << false;
    }

    void theToastAndTheMenuShareOneRecord()
    {
        QFETCH(bool, toastFirst);
        const std::shared_ptr<CalendarUndoManager::Deletion> record
            = awaitTask(m_manager->scheduleEventDeletion(
                titled(u"Shared"_qs), {}, logging(&m_log, u"restore"_qs)));
        QCOMPARE(record->event().title, u"Shared"_qs);
        if (toastFirst) {
            awaitTask(m_manager->handleUndoKeyboard());
            // The undo from the slot has already marked the record as restored, so restoring it
            // again returns false and does not run the closure a second time.
            QVERIFY(!awaitTask(m_manager->restore(record)));
        } else {
            QVERIFY(awaitTask(m_manager->restore(record)));
            // Restoring through the record also empties the slot that points to it, which leaves
            // the following performUndo with nothing to run.
            QVERIFY(!m_manager->canUndo());
            awaitTask(m_manager->performUndo());
        }
        QVERIFY(record->isRestored());
        QCOMPARE(m_log, QStringList {u"restore"_qs});
    }

    // The calendar refused the event back (read-only now, disk full): the deletion stays
    // undoable from the toast and from the menu, and the toast says why.
    void aFailedRestoreKeepsItsUndo_data()
    {
        QTest::addColumn<bool>("fromToast");
        QTest::newRow("toast") << true;
        QTest::newRow("menu") << false;
    }

    void aFailedRestoreKeepsItsUndo()
    {
        QFETCH(bool, fromToast);
        // The closure captures this flag by reference, so the test can let the same record succeed
        // later without scheduling a new deletion.
        bool refuse = true;
        int attempts = 0;
        const auto record = awaitTask(m_manager->scheduleEventDeletion(titled(u"Dentist"_qs), {},
            [&refuse, &attempts]() -> QCoro::Task<void> {
                ++attempts;
                if (refuse)
                    throw std::runtime_error("The calendar cannot be written: Work");
                co_return;
            }));
        // Ten seconds are left when the attempt fails. The second 50-second step ends 100 seconds
        // after the deletion, so the slot can only still be filled if the failure started a new
        // countdown.
        Clock::advance(50);
        if (fromToast)
            QVERIFY_THROWS_EXCEPTION(UndoableAction::NotDone, awaitTask(m_manager->performUndo()));
        else
            QVERIFY_THROWS_EXCEPTION(UndoableAction::NotDone, awaitTask(m_manager->restore(record)));
        QVERIFY(!record->isRestored());
        QVERIFY(m_manager->canUndo());
        QCOMPARE(m_manager->undoMessage(),
            u"Could not restore \"Dentist\": The calendar cannot be written: Work"_qs);
        // The toast's time starts again, so the reason can be read.
        Clock::advance(50);
        QVERIFY(m_manager->canUndo());

        refuse = false;
        QVERIFY(awaitTask(m_manager->restore(record)));
        QVERIFY(record->isRestored());
        QVERIFY(!m_manager->canUndo());
        QCOMPARE(attempts, 2);
    }

    void theMenuCanStillRestoreAfterTheToastWent()
    {
        const auto record = awaitTask(m_manager->scheduleEventDeletion(
            titled(u"Late"_qs), {}, logging(&m_log, u"restore"_qs)));
        // One second past the limit the slot is empty, but the test still holds the record, and
        // the record is enough to run the restoration.
        Clock::advance(61);
        QVERIFY(!m_manager->canUndo());
        QVERIFY(awaitTask(m_manager->restore(record)));
        QCOMPARE(m_log, QStringList {u"restore"_qs});
    }

    void theSharedManagerIsOne()
    {
        QVERIFY(&CalendarUndoManager::shared() == &CalendarUndoManager::shared());
        // The shared manager is a separate object from m_manager, so deletions scheduled by the
        // other tests never fill its slot.
        QVERIFY(!CalendarUndoManager::shared().canUndo());
    }

private:
    std::unique_ptr<CalendarUndoManager> m_manager;
    QStringList m_log;
};

TOVRELA_TEST_MAIN(tst_CalendarUndoManager)
#include "tst_CalendarUndoManager.moc"
