#pragma once

#include "Platform/DisplayInfo.h"

#include <QList>
#include <QObject>
#include <QPointF>

#include <optional>

// Where the displays come from. The edge tabs read the current list, the main display and the
// pointer through it and follow its two signals; tests drive a fake one.
class ScreenProvider : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // In the platform's order; the first is not necessarily the main display.
    virtual QList<DisplayInfo> displays() const = 0;
    virtual std::optional<DisplayInfo> mainDisplay() const = 0;
    // The pointer in global coordinates.
    virtual QPointF pointerPosition() const = 0;

Q_SIGNALS:
    // A display came, went, or changed its frame.
    void displaysChanged();
    // The user switched to another workspace (virtual desktop).
    void workspaceChanged();
};
