/*
 * Gathers what PopupPlacement needs to place an editor popover beside a QML item, and packs its
 * answer into a map that QML can read. The item's origin and its window's origin are both mapped
 * to global coordinates, so they can be compared with each other and with the screen's area.
 */
#include "Features/Calendar/Editor/EventPopoverPlacement.h"

#include "Platform/PopupPlacement.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

EventPopoverPlacement::EventPopoverPlacement(QObject *parent) : QObject(parent) { }

namespace {

QString edgeName(PopupPlacement::Edge edge)
{
    switch (edge) {
    case PopupPlacement::Edge::right: return QStringLiteral("right");
    case PopupPlacement::Edge::left: return QStringLiteral("left");
    case PopupPlacement::Edge::bottom: return QStringLiteral("bottom");
    case PopupPlacement::Edge::top: return QStringLiteral("top");
    }
    // Reached only by a value outside the four enumerators, since each case above returns.
    return QStringLiteral("right");
}

} // namespace

QVariantMap EventPopoverPlacement::place(QQuickItem *anchor, double width, double height) const
{
    // A null item and an item that is in no window take the same way out, with a complete map, so
    // QML can read every key without checking.
    QQuickWindow *window = anchor ? anchor->window() : nullptr;
    if (!window) {
        return {{QStringLiteral("ownWindow"), false}, {QStringLiteral("x"), 0.0},
            {QStringLiteral("y"), 0.0}, {QStringLiteral("edge"), edgeName(PopupPlacement::Edge::right)}};
    }
    const QRectF anchorRect(anchor->mapToGlobal(QPointF(0, 0)), QSizeF(anchor->width(), anchor->height()));
    const QRectF windowRect(window->mapToGlobal(QPoint(0, 0)), QSizeF(window->size()));
    // The screen the block is on; the window's own when the block's centre is on none.
    QScreen *screen = QGuiApplication::screenAt(anchorRect.center().toPoint());
    if (!screen)
        screen = window->screen();
    // An empty rectangle stands for "no screen known" when the window has none either.
    const QRectF area = screen ? QRectF(screen->availableGeometry()) : QRectF();
    const PopupPlacement placement
        = PopupPlacement::place(anchorRect, windowRect, QSizeF(width, height), area);
    return {{QStringLiteral("ownWindow"), placement.mode == PopupPlacement::Mode::ownWindow},
        {QStringLiteral("x"), placement.position.x()}, {QStringLiteral("y"), placement.position.y()},
        {QStringLiteral("edge"), edgeName(placement.edge)}};
}
