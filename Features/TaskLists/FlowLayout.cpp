/*
 * Gathers the visible children when the item is polished, lets FlowLayoutEngine compute their
 * offsets, and applies positions and sizes. Changes elsewhere only call polish(), so several of
 * them before a frame cost one layout pass.
 */
#include "Features/TaskLists/FlowLayout.h"

#include "Features/TaskLists/FlowLayoutEngine.h"

FlowLayout::FlowLayout(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    polish();
    Q_EMIT spacingChanged();
}

void FlowLayout::watch(QQuickItem *child)
{
    // Only implicit sizes and visibility are watched, as they feed the layout; the actual size is
    // an output that updatePolish sets itself.
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // A removed child may live on under another parent, and its changes would otherwise still
        // trigger a layout here.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // Line breaks depend on the width alone, so a change of height needs no new layout.
    if (newGeometry.width() != oldGeometry.width())
        polish();
    QQuickItem::geometryChange(newGeometry, oldGeometry);
}

void FlowLayout::updatePolish()
{
    QList<QQuickItem *> items;
    QList<QSizeF> sizes;
    const QList<QQuickItem *> children = childItems();
    for (QQuickItem *child : children) {
        // A Repeater sits among the items it makes; it is no item of the flow.
        if (!child->isVisible() || child->inherits("QQuickRepeater"))
            continue;
        items.append(child);
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));
    }
    const std::optional<double> proposal
        = widthValid() ? std::optional<double>(width()) : std::nullopt;
    const FlowLayoutEngine::Result result = FlowLayoutEngine::layout(sizes, proposal, m_spacing);
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setPosition(result.offsets[i]);
        items[i]->setSize(sizes[i]);
    }
    // When no width is set this can change width() and polish again, but widthValid() stays false,
    // so the next pass gives the same result and the layout settles.
    setImplicitSize(result.size.width(), result.size.height());
}
