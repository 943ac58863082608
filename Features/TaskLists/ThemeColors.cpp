/*
 * Forwards the QML-facing colour getters to ColorTheme, so the palette keeps a single source in
 * C++. Nothing is cached here: each call asks ColorTheme again and returns the result by value.
 */
#include "Features/TaskLists/ThemeColors.h"

#include "Utilities/ColorTheme.h"

ThemeColors::ThemeColors(QObject *parent) : QObject(parent)
{ }

QColor ThemeColors::background()
{
    return ColorTheme::background();
}
QColor ThemeColors::secondaryBackground()
{
    return ColorTheme::secondaryBackground();
}
QColor ThemeColors::groupedBackground()
{
    return ColorTheme::groupedBackground();
}
QColor ThemeColors::accent()
{
    return ColorTheme::accent();
}
QColor ThemeColors::success()
{
    return ColorTheme::success();
}
QColor ThemeColors::warning()
{
    return ColorTheme::warning();
}
QColor ThemeColors::info()
{
    return ColorTheme::info();
}
QColor ThemeColors::error()
{
    return ColorTheme::error();
}
QColor ThemeColors::primaryText()
{
    return ColorTheme::primaryText();
}
QColor ThemeColors::secondaryText()
{
    return ColorTheme::secondaryText();
}
QColor ThemeColors::border()
{
    return ColorTheme::border();
}
QColor ThemeColors::taskHigh()
{
    return ColorTheme::taskHigh();
}
QColor ThemeColors::taskLow()
{
    return ColorTheme::taskLow();
}
QColor ThemeColors::destructive()
{
    // The one colour fixed here instead of taken from ColorTheme, so changes to the theme do not
    // reach it. It is red 255, green 69, blue 58, and opaque because QColor's alpha defaults to
    // 255.
    return QColor(0xFF, 0x45, 0x3A);
}
QStringList ThemeColors::categoryColorHexes()
{
    return ColorTheme::categoryColorHexes();
}
QString ThemeColors::defaultCategoryColorHex()
{
    return ColorTheme::defaultCategoryColorHex();
}
