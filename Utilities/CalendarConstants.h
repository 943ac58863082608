#pragma once

#include <QColor>

// Geometry and line colours of the week timeline. One minute is one point (hourHeight 60), so
// the grid's drag arithmetic converts between points and minutes with it.
class CalendarConstants
{
public:
    CalendarConstants() = delete;

    static constexpr double hourHeight = 60.0;
    // Day columns, the week header and the all-day area start at this offset.
    static constexpr double hourLabelWidth = 46.0;
    // Room kept for the grid's scroll bar when the all-day row splits its width into days.
    static constexpr double scrollbarWidth = 15.0;

    // The application palette's secondary text colour at a quarter and at 15 % of its opacity;
    // read on each call so a palette change reaches the grid.
    static QColor hourSeparatorColor();
    static QColor daySeparatorColor();
    static QColor secondaryColor();
};
