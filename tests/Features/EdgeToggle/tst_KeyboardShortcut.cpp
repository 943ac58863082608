/*
 * Checks how a stored shortcut text such as "cmd+shift+s" is parsed, compared with a key press and
 * shown to the user. QtTest runs each test once per row of the `_data` slot with the same name, so
 * a new case is normally just a new row. Parsing comes first: matching works on the parsed
 * modifiers and key. Display text is checked straight from the stored text.
 */
#include "Features/EdgeToggle/KeyboardShortcut.h"
#include "tests/support/TestEnvironment.h"

#include <QtTest>

class tst_KeyboardShortcut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix the grammar: words are split at "+", case is dropped, and a word that is no
    // modifier becomes the key, the last one winning. Blanks are not trimmed.
    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("key");
        // Kept as int because the column is declared int; QtTest insists that each value in a row
        // has exactly its column's type.
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        const int meta = Qt::MetaModifier;
        QTest::newRow("default") << "cmd+shift+s" << (ctrl | shift) << "s";
        QTest::newRow("upper case") << "CMD+Shift+S" << (ctrl | shift) << "s";
        // "command" maps to Ctrl while "control" maps to Meta, so the two words are not
        // interchangeable.
        QTest::newRow("long words") << "command+option+control+k" << (ctrl | alt | meta) << "k";
        QTest::newRow("alt and opt") << "alt+opt+x" << alt << "x";
        QTest::newRow("later key wins") << "a+cmd+b" << ctrl << "b";
        QTest::newRow("trailing plus: empty key") << "cmd+" << ctrl << "";
        QTest::newRow("blank beside the key") << "cmd+ s" << ctrl << " s";
        // "shift " with its blank is not recognised as a modifier, so Shift is missing from the
        // flags and the word lands in the key.
        QTest::newRow("blank beside a modifier becomes the key") << "cmd+shift " << ctrl << "shift ";
        QTest::newRow("empty text") << "" << 0 << "";
    }

    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(QString, key);
        const KeyboardShortcut shortcut = KeyboardShortcut::parse(text);
        QCOMPARE(int(shortcut.modifiers()), modifiers);
        QCOMPARE(shortcut.key(), key);
    }

    void matching_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("matches");
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+Shift+S") << "cmd+shift+s" << ctrlShift << int(Qt::Key_S) << true;
        // A press can carry flags beyond the four modifiers; the keypad flag must not spoil the
        // comparison, whereas the extra Alt further down must.
        QTest::newRow("keypad flag is ignored")
            << "cmd+shift+s" << int(ctrlShift | Qt::KeypadModifier) << int(Qt::Key_S) << true;
        QTest::newRow("Ctrl+S is not it") << "cmd+shift+s" << int(Qt::ControlModifier) << int(Qt::Key_S) << false;
        QTest::newRow("an extra Alt is not it")
            << "cmd+shift+s" << int(ctrlShift | Qt::AltModifier) << int(Qt::Key_S) << false;
        QTest::newRow("another key") << "cmd+shift+s" << ctrlShift << int(Qt::Key_D) << false;
        QTest::newRow("a modifier alone") << "cmd+shift+s" << ctrlShift << int(Qt::Key_Shift) << false;
        // This parses to the key " s", which differs from the "s" of the pressed key.
        QTest::newRow("a blank beside the key never matches")
            << "cmd+shift+ s" << ctrlShift << int(Qt::Key_S) << false;
        QTest::newRow("an empty key never matches") << "cmd+shift+" << ctrlShift << int(Qt::Key_S) << false;
        QTest::newRow("digits") << "alt+1" << int(Qt::AltModifier) << int(Qt::Key_1) << true;
        // "f5" does parse as a key, but keyText() does not give that word for Key_F5, so such a
        // shortcut cannot fire.
        QTest::newRow("named keys are not characters") << "cmd+f5" << int(Qt::ControlModifier) << int(Qt::Key_F5) << false;
    }

    void matching()
    {
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(bool, matches);
        // The pressed key goes through keyText() first, because matches() compares texts and not
        // key codes.
        QCOMPARE(KeyboardShortcut::parse(text).matches(
                     Qt::KeyboardModifiers(modifiers), KeyboardShortcut::keyText(key)),
            matches);
    }

    void shownInThisDesktopsWords_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the default") << "cmd+shift+s" << "Ctrl+Shift+S";
        // The modifiers come out in a fixed order, Ctrl before Alt, although the stored text names
        // option first.
        QTest::newRow("option is Alt") << "opt+cmd+k" << "Ctrl+Alt+K";
        QTest::newRow("upper-case words") << "CMD+Shift+S" << "Ctrl+Shift+S";
        QTest::newRow("a digit") << "cmd+1" << "Ctrl+1";
        QTest::newRow("no key: as stored") << "cmd+shift+" << "cmd+shift+";
        // "hyper" parses as a key of several letters; the whole text is then returned untouched
        // instead of being half translated.
        QTest::newRow("an unknown word: as stored") << "cmd+hyper" << "cmd+hyper";
    }

    void shownInThisDesktopsWords()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(KeyboardShortcut::displayText(stored), shown);
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a source
// file and not in a header.
TOVRELA_TEST_MAIN(tst_KeyboardShortcut)
#include "tst_KeyboardShortcut.moc"
