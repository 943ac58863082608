/*
 * Keeps the list of notes and a separate copy of the selected one, and gives both to QML as
 * variant maps built anew on each read. Edits to the list share one order of steps: change
 * m_notes, emit notesChanged, save, then register with NoteUndoActions, so listeners and the save
 * have seen the new list before its undo entry exists. loadNotes only replaces the list and emits.
 * Updates and single deletions find their note by id, bulk deletion by list position.
 */
#include "Features/Notes/NotesViewModel.h"

#include "Features/Notes/NoteUndoActions.h"
#include "Models/UuidText.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Each call makes a new random id, so loading again gives notes that ids kept from an earlier load
// do not match.
Note sampleNote(const QString &title, const QString &content, const QStringList &tags)
{
    return Note {QUuid::createUuid(), title, content, tags, Clock::now(), Clock::now(), false};
}

// A note for the views, each field as its own type: dates as date-times, the id as text.
QVariantMap noteMap(const Note &note)
{
    return {
        {QStringLiteral("id"), uuidText(note.id)},
        {QStringLiteral("title"), note.title},
        {QStringLiteral("content"), note.content},
        {QStringLiteral("tags"), note.tags},
        {QStringLiteral("createdAt"), note.createdAt.toDateTime()},
        {QStringLiteral("modifiedAt"), note.modifiedAt.toDateTime()},
        {QStringLiteral("isArchived"), note.isArchived},
    };
}

// The position of the first note with this id, or -1 when there is none.
qsizetype indexOfNote(const QList<Note> &notes, const QUuid &id)
{
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (notes[i].id == id)
            return i;
    }
    return -1;
}

} // namespace

NotesViewModel::NotesViewModel(QObject *parent) : QObject(parent)
{ }

void NotesViewModel::setSelectedNote(const std::optional<Note> &note)
{
    // Emits on every call, without comparing first as setSearchText does.
    m_selectedNote = note;
    Q_EMIT selectedNoteChanged();
}

void NotesViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
}

QVariantList NotesViewModel::notesVariant() const
{
    QVariantList result;
    for (const Note &note : m_notes)
        result << noteMap(note);
    return result;
}

QVariantMap NotesViewModel::selectedNoteMap() const
{
    // An empty map stands for "nothing selected".
    return m_selectedNote ? noteMap(*m_selectedNote) : QVariantMap();
}

void NotesViewModel::loadNotes()
{
    m_notes = {
        sampleNote(QStringLiteral("Meeting Notes"),
            QStringLiteral("Discussed quarterly goals and team structure."),
            {QStringLiteral("work"), QStringLiteral("meetings")}),
        sampleNote(QStringLiteral("Grocery List"), QStringLiteral("Milk, eggs, bread, fruits"),
            {QStringLiteral("personal"), QStringLiteral("shopping")}),
        sampleNote(QStringLiteral("Book Ideas"),
            QStringLiteral("Ideas for the next book chapter..."),
            {QStringLiteral("writing"), QStringLiteral("ideas")}),
    };
    Q_EMIT notesChanged();
}

void NotesViewModel::updateNote(const Note &note)
{
    const qsizetype index = indexOfNote(m_notes, note.id);
    // An unknown id changes nothing: no signal, no save and no undo entry.
    if (index < 0)
        return;
    // Copied before the list entry is overwritten, because the undo entry needs both states.
    const Note old = m_notes[index];
    Note updated = note;
    updated.modifiedAt = Clock::now();
    m_notes[index] = updated;
    Q_EMIT notesChanged();
    // The selection is a copy, not a reference into the list, so it would go on showing the old
    // content if it were not replaced here.
    if (m_selectedNote && m_selectedNote->id == note.id)
        setSelectedNote(updated);
    saveNotes();
    NoteUndoActions::registerNoteUpdate(old, updated, this);
}

void NotesViewModel::deleteNote(const Note &note)
{
    const qsizetype index = indexOfNote(m_notes, note.id);
    if (index < 0)
        return;
    m_notes.removeAt(index);
    Q_EMIT notesChanged();
    saveNotes();
    NoteUndoActions::registerNoteDeletion(note, this);
}

void NotesViewModel::deleteNotes(const QSet<int> &offsets)
{
    QList<int> valid;
    for (int offset : offsets) {
        // Positions outside the list are dropped silently.
        if (offset >= 0 && offset < m_notes.size())
            valid << offset;
    }
    // A QSet has no fixed order. Sorting lets the notes be collected in list order and removed
    // from the end.
    std::sort(valid.begin(), valid.end());
    QList<Note> removed;
    for (int offset : valid)
        removed << m_notes[offset];
    // From the highest position down, so the ones still to come stay right: for 1 and 3, removing
    // 1 first would move the note at 3 to 2.
    for (auto it = valid.crbegin(); it != valid.crend(); ++it)
        m_notes.removeAt(*it);
    Q_EMIT notesChanged();
    saveNotes();
    // One undo registration for each note, though the signal and the save happen once for the
    // whole batch.
    for (const Note &note : removed)
        NoteUndoActions::registerNoteDeletion(note, this);
}

void NotesViewModel::deleteNotes(const QList<int> &offsets)
{
    // The set folds repeated positions: [2, 2] removes one note, where removing twice would also
    // take the note that moved up to 2.
    deleteNotes(QSet<int>(offsets.cbegin(), offsets.cend()));
}

void NotesViewModel::createNote(const Note &note)
{
    // Every other note moves down by one, so positions taken before this call no longer fit.
    m_notes.prepend(note);
    Q_EMIT notesChanged();
    saveNotes();
    NoteUndoActions::registerNoteCreation(note, this);
}

void NotesViewModel::saveNotes()
{
    Console::print(
        QStringLiteral("Saving ") + QString::number(m_notes.size()) + QStringLiteral(" notes"));
}
