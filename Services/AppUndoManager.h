#pragma once

#include "Services/UndoableAction.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

// The one undo history of the application. View models register a named action for every
// change they make; the menu follows canUndo/canRedo and the two messages and runs undo() and
// redo().
//
// While any undo or redo callback is running, registrations are dropped: the callbacks call the
// same view-model operations that register in ordinary use, and recording those would empty the
// redo stack and push the reversal back onto the undo stack, so repeated Undo would toggle the
// last change instead of walking back through the history.
class AppUndoManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    // Empty when there is nothing to undo or redo; every action name carries a fixed prefix.
    Q_PROPERTY(QString undoMessage READ undoMessageText NOTIFY undoMessageChanged)
    Q_PROPERTY(QString redoMessage READ redoMessageText NOTIFY redoMessageChanged)

public:
    static constexpr int maxStackSize = 50;

    static AppUndoManager &shared();

    void registerAction(UndoableAction action);

    // Both run on the main thread. A second call may start while the first one's callback is
    // still waiting; each takes its own action from the top of its stack when it starts.
    QCoro::Task<void> undo();
    QCoro::Task<void> redo();

    // The action with this id was undone by other means (the deletion toast's Undo): it moves
    // to the redo side as if the menu had undone it. Nothing happens when it is not waiting on
    // the undo side, as while the menu's own undo is running it.
    void markUndone(const QUuid &actionId);

    // For the menu and QML, which cannot await: start undo() or redo() and return.
    Q_INVOKABLE void startUndo();
    Q_INVOKABLE void startRedo();

    bool canUndo() const { return m_canUndo; }
    bool canRedo() const { return m_canRedo; }
    std::optional<QString> undoMessage() const { return m_undoMessage; }
    std::optional<QString> redoMessage() const { return m_redoMessage; }
    QString undoMessageText() const { return m_undoMessage.value_or(QString()); }
    QString redoMessageText() const { return m_redoMessage.value_or(QString()); }

    // Names from the oldest action to the newest (the next one to undo or redo is last).
    QStringList undoStackNames() const;
    QStringList redoStackNames() const;

    // --- for tests -------------------------------------------------------------------------
    // Empties the shared history. Callbacks still running finish against the emptied stacks.
    void resetForTesting();

Q_SIGNALS:
    // Emitted on every recomputation, also when the value is unchanged, so the menu refreshes
    // after each registration, undo and redo.
    void canUndoChanged();
    void canRedoChanged();
    void undoMessageChanged();
    void redoMessageChanged();

private:
    AppUndoManager();

    enum class Direction { undo, redo };
    QCoro::Task<void> run(Direction direction);
    void updateState();

    QList<UndoableAction> m_undoStack;
    QList<UndoableAction> m_redoStack;
    // How many undo or redo callbacks are running now; overlapping undos and redos each count.
    int m_runningCallbacks = 0;
    // Bumped by resetForTesting, so a callback that outlives a reset leaves the new state alone.
    int m_generation = 0;

    bool m_canUndo = false;
    bool m_canRedo = false;
    std::optional<QString> m_undoMessage;
    std::optional<QString> m_redoMessage;
};
