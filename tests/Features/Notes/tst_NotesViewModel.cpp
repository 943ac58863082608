/*
 * Checks how the notes view model loads, edits, creates and deletes notes, and how each change is
 * undone and redone. Every test loads the three sample notes into its own view model, changes
 * them, and reads the list, the captured "Saving" lines and the shared undo manager. That manager
 * and the clock are shared across tests: the undo stack is reset before each test, while the
 * manual clock is set once and keeps any advance.
 */
#include "Features/Notes/NotesViewModel.h"
#include "Services/AppUndoManager.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "tests/support/TestEnvironment.h"

namespace {

QStringList titles(const QList<Note> &notes)
{
    QStringList result;
    for (const Note &note : notes)
        result << note.title;
    return result;
}

// The undo manager works asynchronously. Waiting here runs events until the step is finished, so
// the next line of a test sees the restored notes. redo() does the same.
void undo()
{
    QCoro::waitFor(AppUndoManager::shared().undo());
}

void redo()
{
    QCoro::waitFor(AppUndoManager::shared().redo());
}

} // namespace

class tst_NotesViewModel : public QObject
{
    Q_OBJECT

    QStringList console;

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setManual(Date::fromTimeIntervalSince1970(1767258000.0));
        Console::setSink([this](const QString &line) { console << line; });
    }

    void init()
    {
        // The shared manager outlives the view models, which are local to each test. Without a
        // reset, canUndo() and the stack names would still show an earlier test's changes.
        AppUndoManager::shared().resetForTesting();
        console.clear();
    }

    void loadGivesTheSamplesAndSavesNothing()
    {
        NotesViewModel viewModel;
        viewModel.loadNotes();
        QCOMPARE(titles(viewModel.notes()),
            (QStringList {"Meeting Notes", "Grocery List", "Book Ideas"}));
        QCOMPARE(
            viewModel.notes()[0].content, QString("Discussed quarterly goals and team structure."));
        QCOMPARE(viewModel.notes()[1].tags, (QStringList {"personal", "shopping"}));
        QCOMPARE(viewModel.notes()[2].content, QString("Ideas for the next book chapter..."));
        QCOMPARE(viewModel.notes()[2].isArchived, false);
        QVERIFY(viewModel.notes()[0].id != viewModel.notes()[1].id);
        // Loading is not a change by the user, so it writes no save line and leaves nothing to
        // undo.
        QVERIFY(console.isEmpty());
        QVERIFY(!AppUndoManager::shared().canUndo());
        QCOMPARE(viewModel.property("notes").toList().size(), 3);
    }

    void updateStampsReselectsAndIsUndoable()
    {
        NotesViewModel viewModel;
        viewModel.loadNotes();
        viewModel.setSelectedNote(viewModel.notes()[1]);
        Note edited = viewModel.notes()[1];
        edited.title = "Shopping";
        // Moves the manual clock on, so the stamp written by updateNote can be told from the one
        // in the edited copy.
        Clock::advance(30);
        viewModel.updateNote(edited);
        QCOMPARE(viewModel.notes()[1].title, QString("Shopping"));
        QCOMPARE(viewModel.notes()[1].modifiedAt, Clock::now());
        // The selection was made before the edit, so it shows the new title only because
        // updateNote also refreshes the selected note.
        QCOMPARE(viewModel.selectedNote()->title, QString("Shopping"));
        QVERIFY(viewModel.selectedNote()->modifiedAt > edited.modifiedAt);
        QCOMPARE(console, QStringList {"Saving 3 notes"});
        QCOMPARE(AppUndoManager::shared().undoMessage(), QString("Update Note: Shopping"));

        undo();
        QCOMPARE(viewModel.notes()[1].title, QString("Grocery List"));
        redo();
        QCOMPARE(viewModel.notes()[1].title, QString("Shopping"));
        // Redo puts back the one entry under its old name and does not register a second one.
        QCOMPARE(AppUndoManager::shared().undoStackNames(), QStringList {"Update Note: Shopping"});
    }

    void unknownNotesChangeNothing()
    {
        NotesViewModel viewModel;
        viewModel.loadNotes();
        // Its new id matches no loaded note. Updating or deleting it must not add it, select it,
        // save or register an undo step.
        Note stranger {QUuid::createUuid(), "Stranger", "", {}, Clock::now(), Clock::now(), false};
        viewModel.updateNote(stranger);
        viewModel.deleteNote(stranger);
        QCOMPARE(viewModel.notes().size(), 3);
        QCOMPARE(viewModel.selectedNote().has_value(), false);
        QVERIFY(!AppUndoManager::shared().canUndo());
        QVERIFY(console.isEmpty());
    }

    void deletingByOffsetsRegistersEachAndUndoPutsThemFirst()
    {
        NotesViewModel viewModel;
        viewModel.loadNotes();
        // The offsets are unsorted, and 7 lies beyond the three notes and is skipped. Both
        // deletions share one save, but each gets its own undo entry, in list order and not in the
        // order given.
        viewModel.deleteNotes(QList<int> {2, 0, 7});
        QCOMPARE(titles(viewModel.notes()), QStringList {"Grocery List"});
        QCOMPARE(console, QStringList {"Saving 1 notes"});
        QCOMPARE(AppUndoManager::shared().undoStackNames(),
            (QStringList {"Delete Note: Meeting Notes", "Delete Note: Book Ideas"}));

        // The last entry, Book Ideas, is undone first. Each restored note goes to the front, so
        // two undos give Meeting, Book, Grocery and not the loaded order Meeting, Grocery, Book.
        undo();
        QCOMPARE(titles(viewModel.notes()), (QStringList {"Book Ideas", "Grocery List"}));
        undo();
        QCOMPARE(titles(viewModel.notes()),
            (QStringList {"Meeting Notes", "Book Ideas", "Grocery List"}));
        QVERIFY(!AppUndoManager::shared().canUndo());
        redo();
        QCOMPARE(titles(viewModel.notes()), (QStringList {"Book Ideas", "Grocery List"}));
    }

    void createdNotesGoFirstAndUndoDeletesThem()
    {
        NotesViewModel viewModel;
        viewModel.loadNotes();
        viewModel.createNote(
            {QUuid::createUuid(), "Idea", "", {}, Clock::now(), Clock::now(), false});
        QCOMPARE(viewModel.notes().first().title, QString("Idea"));
        QCOMPARE(AppUndoManager::shared().undoMessage(), QString("Create Note: Idea"));
        // Undo removes the created note again, and redo returns it to the front, not to the end.
        undo();
        QCOMPARE(viewModel.notes().size(), 3);
        redo();
        QCOMPARE(viewModel.notes().first().title, QString("Idea"));
    }
};

TOVRELA_TEST_MAIN(tst_NotesViewModel)
#include "tst_NotesViewModel.moc"
