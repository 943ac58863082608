/*
 * Holds at most one undoable event deletion and runs its restoration on demand. A deletion is
 * awaited first and then offered, which fills the slot, sets the message and starts the timer;
 * timeout, undo or a newer deletion empties the slot again through clearUndo. The restored flag
 * lives in the shared Deletion, so it still holds after the slot has let go of the record.
 */
#include "Services/CalendarUndoManager.h"

#include "Services/UndoableAction.h"
#include "Utilities/Clock.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <QPointer>

CalendarUndoManager &CalendarUndoManager::shared()
{
    static CalendarUndoManager *instance = new CalendarUndoManager();
    return *instance;
}

CalendarUndoManager::CalendarUndoManager(QObject *parent) : QObject(parent)
{ }

CalendarUndoManager::~CalendarUndoManager() = default;

double CalendarUndoManager::remainingTime() const
{
    return m_undoTimer ? m_undoTimer->remaining() : -1.0;
}

void CalendarUndoManager::clearUndo()
{
    const bool hadPending = m_pending != nullptr;
    const bool hadMessage = m_undoMessage.has_value();
    m_pending.reset();
    m_undoMessage.reset();
    if (m_undoTimer) {
        // clearUndo also runs as the slot of this timer's own timeout, so the timer is deleted
        // later, not while it is still emitting.
        m_undoTimer->stop();
        m_undoTimer->deleteLater();
        m_undoTimer = nullptr;
    }
    if (hadPending)
        Q_EMIT canUndoChanged();
    if (hadMessage)
        Q_EMIT undoMessageChanged();
}

QCoro::Task<std::shared_ptr<CalendarUndoManager::Deletion>>
CalendarUndoManager::scheduleEventDeletion(
    CalendarEvent event, Action deleteAction, Action restoreAction)
{
    QPointer<CalendarUndoManager> self(this);
    if (deleteAction) {
        auto deletion = deleteAction();
        co_await std::move(deletion);
    }
    if (!self)
        co_return std::shared_ptr<Deletion>();
    co_return offer(std::move(event), std::move(restoreAction));
}

QCoro::Task<std::shared_ptr<CalendarUndoManager::Deletion>>
CalendarUndoManager::deleteAndOfferUndo(
    CalendarEvent event, DeleteAction deleteAction, Action restoreAction)
{
    // The manager can be destroyed while the deletion is awaited; the guarded pointer shows that
    // before any member is touched. If the deletion throws, offer is not reached and the slot
    // stays as it was.
    QPointer<CalendarUndoManager> self(this);
    bool deleted = true;
    if (deleteAction) {
        auto deletion = deleteAction();
        deleted = co_await std::move(deletion);
    }
    if (!self || !deleted)
        co_return std::shared_ptr<Deletion>();
    co_return offer(std::move(event), std::move(restoreAction));
}

std::optional<CalendarEvent> CalendarUndoManager::pendingEvent() const
{
    if (!m_pending)
        return std::nullopt;
    return m_pending->event();
}

std::shared_ptr<CalendarUndoManager::Deletion> CalendarUndoManager::offer(
    CalendarEvent event, Action restoreAction)
{
    const QString title = event.title;
    // The constructor is private to Deletion and its friend, which std::make_shared could not
    // call. The title was copied above because the event is moved away here.
    auto deletion
        = std::shared_ptr<Deletion>(new Deletion(std::move(event), std::move(restoreAction)));
    show(deletion, QStringLiteral("Deleted \"") + title + u'"');
    return deletion;
}

void CalendarUndoManager::show(std::shared_ptr<Deletion> deletion, QString message)
{
    // Clearing first stops the old timer, which would otherwise empty the slot early for the new
    // deletion.
    clearUndo();
    m_pending = std::move(deletion);
    Q_EMIT canUndoChanged();
    m_undoMessage = std::move(message);
    Q_EMIT undoMessageChanged();
    m_undoTimer = new ClockTimer(this);
    m_undoTimer->setSingleShot(true);
    connect(m_undoTimer, &ClockTimer::timeout, this, &CalendarUndoManager::clearUndo);
    m_undoTimer->start(undoTimeoutDuration);
}

QCoro::Task<bool> CalendarUndoManager::restore(std::shared_ptr<Deletion> deletion)
{
    if (!deletion || deletion->m_restored)
        co_return false;
    QPointer<CalendarUndoManager> self(this);
    // Set before the await, so a second call arriving while the restoration is suspended returns
    // false.
    deletion->m_restored = true;
    const bool shown = m_pending == deletion;
    if (shown)
        clearUndo();
    const Action action = deletion->m_restore;
    if (!action)
        co_return true;
    QString reason;
    try {
        QCoro::Task<void> restoring = action();
        co_await std::move(restoring);
        co_return true;
    } catch (const std::exception &error) {
        reason = QString::fromUtf8(error.what());
    }
    // Not back: the deletion can be undone again, and the toast says why.
    deletion->m_restored = false;
    // A deletion offered during the await keeps the slot; the failed one returns to the toast only
    // if the slot is still empty.
    if (self && shown && !m_pending) {
        show(deletion,
            QStringLiteral("Could not restore \"") + deletion->event().title
                + QStringLiteral("\": ") + reason);
    }
    throw UndoableAction::NotDone(reason.toStdString());
}

QCoro::Task<void> CalendarUndoManager::performUndo()
{
    if (!m_pending)
        co_return;
    // The pointer is passed by value, so the record survives restore emptying m_pending.
    co_await restore(m_pending);
}

QCoro::Task<void> CalendarUndoManager::handleUndoKeyboard()
{
    if (!canUndo())
        co_return;
    co_await performUndo();
}

void CalendarUndoManager::undo()
{
    DetachedTask::start(performUndo(), lcUndo, QStringLiteral("Undo of the deletion"));
}
