#pragma once

#include "Models/Note.h"
#include "Services/LocalStorage.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The user's notes, held in memory only: loading gives three sample notes and saving only
// reports the count. Updates and deletions go on the app-wide undo history.
class NotesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Each note in its JSON form.
    Q_PROPERTY(QVariantList notes READ notesVariant NOTIFY notesChanged)
    Q_PROPERTY(QVariantMap selectedNote READ selectedNoteMap NOTIFY selectedNoteChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    explicit NotesViewModel(QObject *parent = nullptr);

    const QList<Note> &notes() const { return m_notes; }
    const std::optional<Note> &selectedNote() const { return m_selectedNote; }
    void setSelectedNote(const std::optional<Note> &note);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    Q_INVOKABLE void loadNotes();
    void updateNote(const Note &note);
    void deleteNote(const Note &note);
    void deleteNotes(const QSet<int> &offsets);
    Q_INVOKABLE void deleteNotes(const QList<int> &offsets);
    // Puts the note first and records its creation; also how undo brings a note back.
    void createNote(const Note &note);
    void saveNotes();

Q_SIGNALS:
    void notesChanged();
    void selectedNoteChanged();
    void searchTextChanged();

private:
    QVariantList notesVariant() const;
    QVariantMap selectedNoteMap() const;

    QList<Note> m_notes;
    std::optional<Note> m_selectedNote;
    QString m_searchText;
    LocalStorage m_localStorage;
};
