#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Where an event block's editor popover opens, for QML: inside the block's window beside the
// block when it fits there, else as a window of its own on the block's screen (PopupPlacement).
class EventPopoverPlacement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit EventPopoverPlacement(QObject *parent = nullptr);

    // {"ownWindow": bool, "x", "y": the corner in the window's coordinates, or global ones for
    // an own window, "edge": "right" | "left" | "bottom" | "top"}. Without a window: inside, at 0, 0.
    Q_INVOKABLE QVariantMap place(QQuickItem *anchor, double width, double height) const;
};
