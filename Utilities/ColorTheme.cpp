/*
 * Supplies the fixed theme colours, the list palette and the tables that translate list colours to
 * Google's event colour ids and back. The theme accessors are generated by one macro from hex
 * texts or AppColorScheme colours, some of them made more transparent. Palette and tables are tied
 * together by the exact hex texts, so a colour changed in one has to be changed in the others.
 */
#include "Utilities/ColorTheme.h"

#include "Utilities/AppColorScheme.h"
#include "Utilities/ColorHex.h"

namespace {

// Scales the alpha the colour already has instead of replacing it: 0.5 with opacity 0.8 gives 0.4.
QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

// Defines one accessor. The expression runs on the first call only, so later changes to its source
// are not picked up, and the returned reference stays valid until the program exits.
#define TOVRELA_THEME_COLOR(name, expression)                                                      \
    const QColor &ColorTheme::name()                                                               \
    {                                                                                              \
        static const QColor color = expression;                                                    \
        return color;                                                                              \
    }

// The commas in the withOpacity() calls sit inside parentheses, so the macro still sees two
// arguments.
TOVRELA_THEME_COLOR(background, colorFromHex(u"#0A1F0A"))
TOVRELA_THEME_COLOR(secondaryBackground, colorFromHex(u"#142514"))
TOVRELA_THEME_COLOR(groupedBackground, colorFromHex(u"#1A2F1A"))
TOVRELA_THEME_COLOR(toolbarBackground, colorFromHex(u"#0A1F0A"))
TOVRELA_THEME_COLOR(accent, AppColorScheme::spring())
TOVRELA_THEME_COLOR(success, AppColorScheme::spring())
TOVRELA_THEME_COLOR(warning, AppColorScheme::amber())
TOVRELA_THEME_COLOR(error, AppColorScheme::tangerine())
TOVRELA_THEME_COLOR(info, AppColorScheme::ocean())
TOVRELA_THEME_COLOR(primaryText, AppColorScheme::cream())
TOVRELA_THEME_COLOR(secondaryText, withOpacity(AppColorScheme::cream(), 0.8))
TOVRELA_THEME_COLOR(tertiaryText, withOpacity(AppColorScheme::cream(), 0.6))
TOVRELA_THEME_COLOR(border, withOpacity(AppColorScheme::spring(), 0.4))
TOVRELA_THEME_COLOR(taskHigh, AppColorScheme::terracotta())
TOVRELA_THEME_COLOR(taskMedium, AppColorScheme::amber())
TOVRELA_THEME_COLOR(taskLow, AppColorScheme::spring())

#undef TOVRELA_THEME_COLOR

const QStringList &ColorTheme::categoryColorHexes()
{
    // The default colour comes first because defaultCategoryColorHex() takes the first entry.
    static const QStringList hexes {defaultColorHex(), QStringLiteral("#5FBF4E"),
        QStringLiteral("#8CD97B"), QStringLiteral("#F0A89C"), QStringLiteral("#9B7BC4"),
        QStringLiteral("#F9A825"), QStringLiteral("#D4E9F7"), QStringLiteral("#F7D6D0"),
        QStringLiteral("#C9A6DB"), QStringLiteral("#C7513A"), QStringLiteral("#A6D3F0")};
    return hexes;
}

const QString &ColorTheme::defaultCategoryColorHex()
{
    // first() must not be called on an empty list, hence the check before it.
    static const QString hex
        = categoryColorHexes().isEmpty() ? defaultColorHex() : categoryColorHexes().first();
    return hex;
}

const QHash<QString, QString> &ColorTheme::taskListToGoogleColorMap()
{
    // Twelve colours share eleven ids: "#9B7BC4" and "#C9A6DB" both map to "3". A list coloured
    // "#C9A6DB" therefore comes back through googleToTaskListColorMap() as "#9B7BC4".
    static const QHash<QString, QString> map {
        {QStringLiteral("#78B9E6"), QStringLiteral("9")},
        {QStringLiteral("#5FBF4E"), QStringLiteral("10")},
        {QStringLiteral("#8CD97B"), QStringLiteral("2")},
        {QStringLiteral("#F0A89C"), QStringLiteral("4")},
        {QStringLiteral("#9B7BC4"), QStringLiteral("3")},
        {QStringLiteral("#F9A825"), QStringLiteral("5")},
        {QStringLiteral("#D4E9F7"), QStringLiteral("1")},
        {QStringLiteral("#F7D6D0"), QStringLiteral("6")},
        {QStringLiteral("#C9A6DB"), QStringLiteral("3")},
        {QStringLiteral("#C7513A"), QStringLiteral("11")},
        {QStringLiteral("#A6D3F0"), QStringLiteral("7")},
        // Google's "Graphite", so an event coloured so is written back as it was read.
        {QStringLiteral("#E1E1E1"), QStringLiteral("8")},
    };
    return map;
}

const QHash<QString, QString> &ColorTheme::googleToTaskListColorMap()
{
    // Written out because inverting the other table would leave two candidates for "3". Each
    // colour here is also a key there with the same id, so an id survives the way to a colour and
    // back: "3" gives "#9B7BC4", which gives "3". Keep that true when editing either table.
    static const QHash<QString, QString> map {
        {QStringLiteral("1"), QStringLiteral("#D4E9F7")},
        {QStringLiteral("2"), QStringLiteral("#8CD97B")},
        {QStringLiteral("3"), QStringLiteral("#9B7BC4")},
        {QStringLiteral("4"), QStringLiteral("#F0A89C")},
        {QStringLiteral("5"), QStringLiteral("#F9A825")},
        {QStringLiteral("6"), QStringLiteral("#F7D6D0")},
        {QStringLiteral("7"), QStringLiteral("#A6D3F0")},
        // Graphite: no list colour stands for it, so Google's own grey.
        {QStringLiteral("8"), QStringLiteral("#E1E1E1")},
        {QStringLiteral("9"), QStringLiteral("#78B9E6")},
        {QStringLiteral("10"), QStringLiteral("#5FBF4E")},
        {QStringLiteral("11"), QStringLiteral("#C7513A")},
    };
    return map;
}
