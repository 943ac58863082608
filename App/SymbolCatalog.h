#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Turns the symbol names the views and the stored lists use ("calendar", "folder.fill",
// "checklist", ...) into ligature names of the bundled Material Icons font, whose ligatures
// draw the glyph. A name outside the table draws a neutral glyph and is logged once, so a
// missing entry shows up without flooding the log.
class SymbolCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SymbolCatalog(QObject *parent = nullptr);

    // The font family the ligatures belong to.
    static QString fontFamily();
    // The ligature drawn for an unknown name.
    static QString fallbackLigature();
    // The ligature for a symbol name; an empty name draws nothing (an empty slot).
    static QString ligatureFor(const QString &symbolName);
    static bool contains(const QString &symbolName);
    // Every symbol name of the table, sorted.
    static QStringList symbolNames();

    Q_INVOKABLE QString ligature(const QString &symbolName) const
    {
        return ligatureFor(symbolName);
    }
};
