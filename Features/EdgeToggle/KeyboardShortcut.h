#pragma once

#include <QString>
#include <Qt>

// The sidebar shortcut as stored: "+"-separated pieces such as "cmd+shift+s". Command is the
// Ctrl key here and Option the Alt key, as everywhere in the menus; "ctrl"/"control" is the
// Meta key, which is what Qt calls the key beside them.
class KeyboardShortcut
{
public:
    // Lower-cases the text and splits it at every "+", keeping empty pieces. Modifier words add
    // their modifier; any other piece (the empty one too) becomes the key, a later one winning.
    // Pieces are compared exactly, so a blank beside a word makes it an ordinary piece.
    static KeyboardShortcut parse(const QString &text);

    // The modifiers must be exactly the parsed set (keypad and group switch aside) and the
    // lower-cased key text must equal the parsed key.
    bool matches(Qt::KeyboardModifiers modifiers, const QString &keyText) const;
    // The key text of a Qt key code, lower-cased as the comparison wants it; empty for keys
    // with no text (a modifier pressed alone, function keys).
    static QString keyText(int key);

    // The shortcut in this desktop's words, as its menus write them ("Ctrl+Shift+S"); a key
    // this desktop has no name for leaves the stored text as it is.
    static QString displayText(const QString &text);

    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }
    QString key() const { return m_key; }

private:
    Qt::KeyboardModifiers m_modifiers;
    QString m_key;
};
