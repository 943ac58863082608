/*
 * Records each note change with the shared undo manager as two callbacks, the first reversing the
 * change and the second repeating it. The functions only register these callbacks; the change
 * itself is made elsewhere.
 */
#include "Features/Notes/NoteUndoActions.h"

#include "Services/AppUndoManager.h"

#include <QPointer>

void NoteUndoActions::registerNoteCreation(const Note &note, NotesViewModel *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Create Note: ") + note.title,
        [viewModel = QPointer(viewModel), note]() -> QCoro::Task<void> {
            // QPointer turns null once the view model is destroyed, and the callback then does
            // nothing.
            if (viewModel)
                viewModel->deleteNote(note);
            co_return;
        },
        [viewModel = QPointer(viewModel), note]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->createNote(note);
            co_return;
        }));
}

void NoteUndoActions::registerNoteUpdate(
    const Note &oldNote, const Note &newNote, NotesViewModel *viewModel)
{
    // Each callback passes on a whole note as it was at registration, not a list of changed
    // fields.
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Update Note: ") + newNote.title,
        [viewModel = QPointer(viewModel), oldNote]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->updateNote(oldNote);
            co_return;
        },
        [viewModel = QPointer(viewModel), newNote]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->updateNote(newNote);
            co_return;
        }));
}

void NoteUndoActions::registerNoteDeletion(const Note &note, NotesViewModel *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Delete Note: ") + note.title,
        [viewModel = QPointer(viewModel), note]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->createNote(note);
            // With no co_await in the body, the captures are read while the closure still exists;
            // they live in the closure, not in the coroutine's frame.
            co_return;
        },
        [viewModel = QPointer(viewModel), note]() -> QCoro::Task<void> {
            if (viewModel)
                viewModel->deleteNote(note);
            co_return;
        }));
}
