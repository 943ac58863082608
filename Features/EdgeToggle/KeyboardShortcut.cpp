/*
 * Turns shortcut text into a set of modifiers plus one key, and compares key presses with that
 * pair. parse fills the pair, keyText reduces a Qt key code to the one-character, lower-case form
 * that parse yields for letters, and matches wants both halves equal. displayText goes the other
 * way, handing the parsed pair to QKeySequence for the platform's wording.
 */
#include "Features/EdgeToggle/KeyboardShortcut.h"

#include <QKeySequence>
#include <QStringList>

KeyboardShortcut KeyboardShortcut::parse(const QString &text)
{
    KeyboardShortcut shortcut;
    const QStringList pieces = text.toLower().split(QLatin1Char('+'));
    for (const QString &piece : pieces) {
        if (piece == QLatin1String("cmd") || piece == QLatin1String("command"))
            shortcut.m_modifiers |= Qt::ControlModifier;
        else if (piece == QLatin1String("shift"))
            shortcut.m_modifiers |= Qt::ShiftModifier;
        else if (piece == QLatin1String("opt") || piece == QLatin1String("option")
            || piece == QLatin1String("alt"))
            shortcut.m_modifiers |= Qt::AltModifier;
        else if (piece == QLatin1String("ctrl") || piece == QLatin1String("control"))
            shortcut.m_modifiers |= Qt::MetaModifier;
        else
            shortcut.m_key = piece;
    }
    return shortcut;
}

bool KeyboardShortcut::matches(Qt::KeyboardModifiers modifiers, const QString &keyText) const
{
    // A text such as "cmd+shift" parses to an empty key. Without this check, holding just those
    // two modifiers would count as that shortcut.
    if (keyText.isEmpty())
        return false;
    const Qt::KeyboardModifiers relevant = modifiers
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return relevant == m_modifiers && keyText.toLower() == m_key;
}

QString KeyboardShortcut::keyText(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_unknown:
    case 0:
        return {};
    default:
        break;
    }
    const QString text = QKeySequence(key).toString(QKeySequence::PortableText);
    // Named keys ("F5", "Space", "Return") are not characters.
    if (text.size() != 1)
        return {};
    return text.toLower();
}

QString KeyboardShortcut::displayText(const QString &text)
{
    const KeyboardShortcut shortcut = parse(text);
    const QKeySequence key = QKeySequence::fromString(shortcut.m_key, QKeySequence::PortableText);
    // Text with no usable key goes back as stored: "cmd+" ends in an empty piece, so m_key is
    // empty although a modifier was found.
    if (shortcut.m_key.isEmpty() || key.count() != 1 || key[0].key() == Qt::Key_unknown)
        return text;
    return QKeySequence(QKeyCombination(shortcut.m_modifiers, key[0].key()))
        .toString(QKeySequence::NativeText);
}
