#pragma once

#include <QColor>
#include <QList>

// The fifteen named colours of the interface. Each is made once, on first use.
class AppColorScheme
{
public:
    AppColorScheme() = delete;

    static const QColor &spring();
    static const QColor &forest();
    static const QColor &cream();
    static const QColor &sunflower();
    static const QColor &amber();
    static const QColor &tangerine();
    static const QColor &terracotta();
    static const QColor &lilac();
    static const QColor &violet();
    static const QColor &sky();
    static const QColor &ocean();
    static const QColor &azure();
    static const QColor &blush();
    static const QColor &coral();
    static const QColor &pebble();

    // Picked by index for events that have no colour of their own.
    static const QList<QColor> &calendarEventColors();
};
