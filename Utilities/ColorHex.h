#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

// Colours travel as "#RRGGBB" texts (lists, tags, options, calendars, events).

// Reads "#RGB", "#RRGGBB" or "#AARRGGBB", in either letter case, with or without "#" and
// surrounding punctuation or space. Never fails: a text of any other length gives an almost
// transparent near-black, so a damaged colour shows as nothing rather than as a wrong colour.
QColor colorFromHex(QStringView text);

// The colour of a list, tag or calendar that has none of its own (the first category colour).
const QString &defaultColorHex();

// "#RRGGBB" in upper case, alpha ignored. An invalid colour gives the default colour.
QString toHex(const QColor &color);
