#include "Utilities/CalendarConstants.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

QColor CalendarConstants::secondaryColor()
{
    // The placeholder role is the palette's dimmed text, the nearest thing to a secondary label.
    const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
    return palette.color(QPalette::Active, QPalette::PlaceholderText);
}

QColor CalendarConstants::hourSeparatorColor()
{
    return withOpacity(secondaryColor(), 0.25);
}

QColor CalendarConstants::daySeparatorColor()
{
    return withOpacity(secondaryColor(), 0.15);
}
