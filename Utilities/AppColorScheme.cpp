/*
 * Defines the named interface colours and the list used for calendar events. The macro writes one
 * accessor for each colour, and the list is put together by calling those accessors.
 */
#include "Utilities/AppColorScheme.h"

#include "Utilities/ColorHex.h"

// The static inside the function delays conversion to the first call, so no colour depends on the
// initialisation order of other source files. The empty u"" joins with the plain literal after it
// and makes the whole text UTF-16.
#define TOVRELA_NAMED_COLOR(name, hex)                                                             \
    const QColor &AppColorScheme::name()                                                           \
    {                                                                                              \
        static const QColor color = colorFromHex(u"" hex);                                         \
        return color;                                                                              \
    }

TOVRELA_NAMED_COLOR(spring, "#8CD97B")
TOVRELA_NAMED_COLOR(forest, "#5FBF4E")
TOVRELA_NAMED_COLOR(cream, "#FEF3B0")
TOVRELA_NAMED_COLOR(sunflower, "#FCD74C")
TOVRELA_NAMED_COLOR(amber, "#F9A825")
TOVRELA_NAMED_COLOR(tangerine, "#E88B2E")
TOVRELA_NAMED_COLOR(terracotta, "#C7513A")
TOVRELA_NAMED_COLOR(lilac, "#C9A6DB")
TOVRELA_NAMED_COLOR(violet, "#9B7BC4")
TOVRELA_NAMED_COLOR(sky, "#D4E9F7")
TOVRELA_NAMED_COLOR(ocean, "#A6D3F0")
TOVRELA_NAMED_COLOR(azure, "#78B9E6")
TOVRELA_NAMED_COLOR(blush, "#F7D6D0")
TOVRELA_NAMED_COLOR(coral, "#F0A89C")
TOVRELA_NAMED_COLOR(pebble, "#C9C5B8")

#undef TOVRELA_NAMED_COLOR

const QList<QColor> &AppColorScheme::calendarEventColors()
{
    // Ten of the fifteen colours. Since they are picked by index, reordering, adding or removing
    // entries can change the colour an event is shown in.
    static const QList<QColor> colors {azure(), forest(), spring(), coral(), violet(), amber(),
        sky(), blush(), lilac(), terracotta()};
    return colors;
}
