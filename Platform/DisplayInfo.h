#pragma once

#include <QRectF>
#include <QString>

// One display as the edge tabs see it: a stable identity while it is connected, and its full
// frame in global, device-independent coordinates (panels and docks included).
struct DisplayInfo
{
    QString id;
    QRectF frame;

    bool operator==(const DisplayInfo &other) const = default;
};
