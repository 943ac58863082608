#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Places its visible children with FlowLayoutEngine at their implicit sizes. The width given
// to the item is the proposal; an item whose width nobody set proposes none (lines of 300).
// The implicit size is the size the lines need.
class FlowLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit FlowLayout(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

Q_SIGNALS:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    void watch(QQuickItem *child);

    qreal m_spacing = 0;
};
