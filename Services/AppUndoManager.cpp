/*
 * Moves named actions between an undo and a redo stack by running their callbacks. Both directions
 * share one coroutine, which takes the top action off its stack before the callback starts and
 * files it again only when the callback has ended, so in between it is on neither stack. The flags
 * and messages that the menu reads are recomputed at that filing, not at the taking.
 */
#include "Services/AppUndoManager.h"

#include "Models/UuidText.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <QPointer>
#include <QThread>

#include <algorithm>
#include <exception>

namespace {

QStringList namesOf(const QList<UndoableAction> &stack)
{
    QStringList names;
    names.reserve(stack.size());
    for (const UndoableAction &action : stack)
        names << action.name;
    return names;
}

} // namespace

AppUndoManager &AppUndoManager::shared()
{
    // Allocated on first use and never deleted, so no destructor of it runs while the process
    // tears down its static objects.
    static AppUndoManager *instance = new AppUndoManager;
    return *instance;
}

AppUndoManager::AppUndoManager() = default;

void AppUndoManager::registerAction(UndoableAction action)
{
    if (m_runningCallbacks > 0)
        return;
    m_undoStack.append(std::move(action));
    // A new change cuts off the undone ones: after A and B, undoing B and registering C leaves A,
    // C to undo and nothing to redo.
    m_redoStack.clear();
    // One action is added per call, so dropping one is enough: the 51st registration removes the
    // oldest.
    if (m_undoStack.size() > maxStackSize)
        m_undoStack.removeFirst();
    updateState();
}

QCoro::Task<void> AppUndoManager::undo()
{
    return run(Direction::undo);
}

QCoro::Task<void> AppUndoManager::redo()
{
    return run(Direction::redo);
}

void AppUndoManager::startUndo()
{
    DetachedTask::start(undo(), lcUndo, QStringLiteral("Undo"));
}

void AppUndoManager::startRedo()
{
    DetachedTask::start(redo(), lcUndo, QStringLiteral("Redo"));
}

void AppUndoManager::markUndone(const QUuid &actionId)
{
    const auto found = std::find_if(m_undoStack.begin(), m_undoStack.end(),
        [&](const UndoableAction &action) { return action.id == actionId; });
    if (found == m_undoStack.end())
        return;
    // Moved out before the erase, which invalidates the iterator. With A, B, C on the undo side,
    // marking B leaves A, C there and puts B on top of the redo side.
    m_redoStack.append(std::move(*found));
    m_undoStack.erase(found);
    updateState();
}

QCoro::Task<void> AppUndoManager::run(Direction direction)
{
    Q_ASSERT(QThread::currentThread() == thread());
    QList<UndoableAction> &from = direction == Direction::undo ? m_undoStack : m_redoStack;
    if (from.isEmpty())
        co_return;

    // Held in this frame until the callback's task has finished: the callback's captures live
    // in the action.
    UndoableAction action = from.takeLast();
    const UndoableAction::Callback &callback
        = direction == Direction::undo ? action.undoAction : action.redoAction;
    // Taken before the wait and compared after it, to notice a reset that happened in between.
    const int generation = m_generation;
    QPointer<AppUndoManager> guard(this);

    // Counted before the callback is called, because it can register actions before its first
    // suspension.
    ++m_runningCallbacks;
    bool notDone = false;
    // An action without a callback for this direction is not an error; it just changes sides.
    if (callback) {
        try {
            QCoro::Task<void> running = callback();
            co_await std::move(running);
        } catch (const UndoableAction::NotDone &error) {
            notDone = true;
            qCWarning(lcUndo) << "Callback of" << action.name << "could not be done:" << error.what();
        } catch (const std::exception &error) {
            // A callback has no failure channel; the action moves all the same. Its name
            // holds a title, which is detail.
            qCWarning(lcUndo).noquote()
                << "Callback of action" << uuidText(action.id) << "failed:" << error.what();
            qCDebug(lcDetail).noquote()
                << "Callback of" << logSafeText(action.name) << "failed:" << error.what();
        } catch (...) {
            qCWarning(lcUndo).noquote() << "Callback of action" << uuidText(action.id) << "failed";
            qCDebug(lcDetail).noquote() << "Callback of" << logSafeText(action.name) << "failed";
        }
    }
    // The manager may have been destroyed during the wait, so this test must come before any
    // member is read.
    if (!guard)
        co_return;
    // Must return before the decrement: the reset already set the counter to 0, and counting down
    // would leave it at -1. The action is dropped with this frame.
    if (generation != m_generation)
        co_return;
    --m_runningCallbacks;

    // An action that could not be done goes back on top of the stack it came from, ready for
    // another try.
    if (notDone)
        (direction == Direction::undo ? m_undoStack : m_redoStack).append(std::move(action));
    else
        (direction == Direction::undo ? m_redoStack : m_undoStack).append(std::move(action));
    updateState();
}

QStringList AppUndoManager::undoStackNames() const
{
    return namesOf(m_undoStack);
}

QStringList AppUndoManager::redoStackNames() const
{
    return namesOf(m_redoStack);
}

void AppUndoManager::resetForTesting()
{
    m_undoStack.clear();
    m_redoStack.clear();
    m_runningCallbacks = 0;
    ++m_generation;
    updateState();
}

// Each value is stored just before its own signal, so a slot called directly from canUndoChanged
// still sees the previous redo state and messages.
void AppUndoManager::updateState()
{
    m_canUndo = !m_undoStack.isEmpty();
    Q_EMIT canUndoChanged();
    m_canRedo = !m_redoStack.isEmpty();
    Q_EMIT canRedoChanged();
    m_undoMessage = m_undoStack.isEmpty() ? std::nullopt : std::optional(m_undoStack.last().name);
    Q_EMIT undoMessageChanged();
    m_redoMessage = m_redoStack.isEmpty() ? std::nullopt : std::optional(m_redoStack.last().name);
    Q_EMIT redoMessageChanged();
}
