#pragma once

#include <QColor>
#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A row's property chips ("Status: In Progress") as one item: rounded plates with their texts,
// left to right, wrapping onto new lines at the item's width. The texts use the application
// font at `fontPixelSize`; a chip wider than the item is cut to the item's width with its text
// elided. The implicit size is the size the lines need. Unless set, a text has 6 by 2 of padding
// on its plate, plates have corners of 4 and 4 between them.
//
// A board shows dozens of rows with a few chips each, and most chips read the same ("Status:
// Pending"). Each distinct chip is painted once per window into a small image that every strip
// showing it shares, so a row costs a handful of image nodes instead of a rectangle and a text
// item per chip, or a painted image of the whole strip (which the scene graph keeps twice).
class PropertyChipStrip : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList chips READ chips WRITE setChips NOTIFY chipsChanged)
    Q_PROPERTY(int chipCount READ chipCount NOTIFY chipsChanged)
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize NOTIFY
            fontPixelSizeChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
    Q_PROPERTY(QColor plateColor READ plateColor WRITE setPlateColor NOTIFY plateColorChanged)
    Q_PROPERTY(qreal horizontalPadding READ horizontalPadding WRITE setHorizontalPadding NOTIFY
            horizontalPaddingChanged)
    Q_PROPERTY(qreal verticalPadding READ verticalPadding WRITE setVerticalPadding NOTIFY
            verticalPaddingChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit PropertyChipStrip(QQuickItem *parent = nullptr);

    QStringList chips() const { return m_texts; }
    void setChips(const QStringList &chips);
    int chipCount() const { return int(m_texts.size()); }
    int fontPixelSize() const { return m_fontPixelSize; }
    void setFontPixelSize(int size);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QColor plateColor() const { return m_plateColor; }
    void setPlateColor(const QColor &color);
    qreal horizontalPadding() const { return m_horizontalPadding; }
    void setHorizontalPadding(qreal padding);
    qreal verticalPadding() const { return m_verticalPadding; }
    void setVerticalPadding(qreal padding);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // Where a chip's plate lies in the item, and the text it shows (elided when cut); an empty
    // rectangle and text for an index out of range.
    Q_INVOKABLE QRectF chipRect(int index) const;
    Q_INVOKABLE QString shownText(int index) const;

Q_SIGNALS:
    void chipsChanged();
    void fontPixelSizeChanged();
    void textColorChanged();
    void plateColorChanged();
    void horizontalPaddingChanged();
    void verticalPaddingChanged();
    void spacingChanged();
    void radiusChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    struct Chip
    {
        QString text;
        QSizeF textSize; // the text's natural size, as a Text item would take it
        qreal baseline = 0; // from the text's top
        QString shownText;
        QRectF plate;
    };

    QFont font() const;
    void measure();
    void layOut();

    QStringList m_texts;
    QList<Chip> m_chips;
    int m_fontPixelSize = 10;
    QColor m_textColor = Qt::black;
    QColor m_plateColor = Qt::transparent;
    qreal m_horizontalPadding = 6;
    qreal m_verticalPadding = 2;
    qreal m_spacing = 4;
    qreal m_radius = 4;
};
