/*
 * Serves the colours views and C++ ask for without keeping any state: most getters forward to
 * ColorTheme or AppColorScheme, two return fixed values, and the last functions convert or mix
 * colours passed in. All of them are static, so C++ needs no instance, while views reach the same
 * functions through a singleton's constant properties. A binding therefore doesn't follow a colour
 * that changes while the program runs.
 */
#include "App/Theme.h"

#include "Utilities/AppColorScheme.h"
#include "Utilities/ColorHex.h"
#include "Utilities/ColorTheme.h"

Theme::Theme(QObject *parent) : QObject(parent)
{ }

QColor Theme::background()
{
    return ColorTheme::background();
}
QColor Theme::secondaryBackground()
{
    return ColorTheme::secondaryBackground();
}
QColor Theme::groupedBackground()
{
    return ColorTheme::groupedBackground();
}
QColor Theme::toolbarBackground()
{
    return ColorTheme::toolbarBackground();
}
QColor Theme::accent()
{
    return ColorTheme::accent();
}
QColor Theme::success()
{
    return ColorTheme::success();
}
QColor Theme::warning()
{
    return ColorTheme::warning();
}
QColor Theme::error()
{
    return ColorTheme::error();
}

QColor Theme::destructive()
{
    return QColor(0xFF, 0x45, 0x3A);
}
QColor Theme::info()
{
    return ColorTheme::info();
}
QColor Theme::primaryText()
{
    return ColorTheme::primaryText();
}
QColor Theme::secondaryText()
{
    return ColorTheme::secondaryText();
}
QColor Theme::tertiaryText()
{
    return ColorTheme::tertiaryText();
}
QColor Theme::border()
{
    return ColorTheme::border();
}
QColor Theme::taskHigh()
{
    return ColorTheme::taskHigh();
}
QColor Theme::taskMedium()
{
    return ColorTheme::taskMedium();
}
QColor Theme::taskLow()
{
    return ColorTheme::taskLow();
}
QColor Theme::spring()
{
    return AppColorScheme::spring();
}
QColor Theme::pebble()
{
    return AppColorScheme::pebble();
}
QColor Theme::amber()
{
    return AppColorScheme::amber();
}
QColor Theme::terracotta()
{
    return AppColorScheme::terracotta();
}
QColor Theme::sunflower()
{
    return AppColorScheme::sunflower();
}
QColor Theme::azure()
{
    return AppColorScheme::azure();
}
QColor Theme::brand()
{
    return QColor(0xB5, 0x5A, 0x4B);
}
QStringList Theme::categoryColorHexes()
{
    return ColorTheme::categoryColorHexes();
}
QString Theme::defaultCategoryColorHex()
{
    return ColorTheme::defaultCategoryColorHex();
}

QColor Theme::color(const QString &hex)
{
    return colorFromHex(hex);
}

QString Theme::hex(const QColor &color)
{
    return toHex(color);
}

QColor Theme::over(const QColor &tint, qreal opacity, const QColor &backdrop)
{
    // The tint's own alpha counts too: a tint of alpha 0.5 at opacity 0.5 is laid on at 0.25.
    const qreal alpha = tint.alphaF() * opacity;
    if (backdrop.alpha() != 255) {
        QColor translucent = tint;
        translucent.setAlphaF(float(alpha));
        return translucent;
    }
    // The two weights add up to 1, so with alpha between 0 and 1 each channel stays between tint
    // and backdrop. White at 0.25 over black gives 0.25 in each channel, and fromRgbF's default
    // alpha makes the result opaque.
    const auto mix = [alpha](float top, float bottom) { return top * alpha + bottom * (1 - alpha); };
    return QColor::fromRgbF(float(mix(tint.redF(), backdrop.redF())),
        float(mix(tint.greenF(), backdrop.greenF())), float(mix(tint.blueF(), backdrop.blueF())));
}
