#pragma once

#include "Features/Notes/NotesViewModel.h"
#include "Models/Note.h"

// The undo actions of note changes: copies of the notes and a weak reference to the notes view
// model, whose operations the callbacks call again.
class NoteUndoActions
{
public:
    NoteUndoActions() = delete;

    static void registerNoteCreation(const Note &note, NotesViewModel *viewModel);
    static void registerNoteUpdate(
        const Note &oldNote, const Note &newNote, NotesViewModel *viewModel);
    static void registerNoteDeletion(const Note &note, NotesViewModel *viewModel);
};
