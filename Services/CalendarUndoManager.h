#pragma once

#include "Models/CalendarEvent.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ClockTimer;

// The one event deletion the calendar views can still take back: its toast shows for 60
// seconds after the deletion, and a newer deletion replaces it. The manager never touches
// events itself; the caller hands it the deletion and the restoration.
class CalendarUndoManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(QString undoMessage READ undoMessageText NOTIFY undoMessageChanged)

public:
    // A restoration that could not bring the event back throws (UndoableAction::NotDone or
    // the back end's error); the deletion then stays undoable.
    using Action = std::function<QCoro::Task<void>()>;

    // One deletion, as the toast and the app's Undo menu both hold it: whichever restores it
    // first does, the other then finds it restored, so an event never comes back twice.
    class Deletion
    {
    public:
        const CalendarEvent &event() const { return m_event; }
        bool isRestored() const { return m_restored; }

    private:
        friend class CalendarUndoManager;
        Deletion(CalendarEvent event, Action restore)
            : m_event(std::move(event)), m_restore(std::move(restore))
        { }

        CalendarEvent m_event;
        Action m_restore;
        bool m_restored = false;
    };

    static constexpr double undoTimeoutDuration = 60.0;

    static CalendarUndoManager &shared();

    explicit CalendarUndoManager(QObject *parent = nullptr);
    ~CalendarUndoManager() override;

    bool canUndo() const { return m_pending != nullptr; }
    const std::optional<QString> &undoMessage() const { return m_undoMessage; }
    // Seconds until the toast goes; negative when nothing is pending.
    double remainingTime() const;

    using DeleteAction = std::function<QCoro::Task<bool>()>;

    // Awaits the deletion, then fills the slot for the event (dropping an earlier pending
    // deletion): a toast may only offer to undo what happened. The record is what an app-wide
    // undo action of the same deletion should hold.
    QCoro::Task<std::shared_ptr<Deletion>> scheduleEventDeletion(
        CalendarEvent event, Action deleteAction, Action restoreAction);
    // The same for a deletion that answers whether it happened: when it did not, the slot is
    // left as it was and no record comes back.
    QCoro::Task<std::shared_ptr<Deletion>> deleteAndOfferUndo(
        CalendarEvent event, DeleteAction deleteAction, Action restoreAction);
    // The event whose deletion the toast offers to undo.
    std::optional<CalendarEvent> pendingEvent() const;
    // Runs the pending restoration, if there is one, after emptying the slot.
    QCoro::Task<void> performUndo();
    // Restores this deletion unless it was restored already; true when it ran now. When the
    // restoration fails, the deletion stays undoable: the toast (when it showed this deletion)
    // comes back saying why, and UndoableAction::NotDone is thrown with the reason.
    QCoro::Task<bool> restore(std::shared_ptr<Deletion> deletion);
    // The deletion was made again (the app's Redo): a later undo restores it again.
    static void deletedAgain(Deletion &deletion) { deletion.m_restored = false; }
    QCoro::Task<void> handleUndoKeyboard();
    Q_INVOKABLE void clearUndo();
    // The toast's Undo button.
    Q_INVOKABLE void undo();

Q_SIGNALS:
    void canUndoChanged();
    void undoMessageChanged();

private:
    QString undoMessageText() const { return m_undoMessage.value_or(QString()); }

    std::shared_ptr<Deletion> offer(CalendarEvent event, Action restoreAction);
    // Fills the slot with this deletion and message, the 60 seconds starting again.
    void show(std::shared_ptr<Deletion> deletion, QString message);

    std::shared_ptr<Deletion> m_pending;
    std::optional<QString> m_undoMessage;
    ClockTimer *m_undoTimer = nullptr;
};
