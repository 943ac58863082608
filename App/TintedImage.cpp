/*
 * Draws an SVG as a silhouette in one colour: a changed source or colour schedules a repaint, and
 * paint() renders the graphic into an offscreen image, recolours it there and draws it centred in
 * the item. The file is opened anew for each paint, so only the validity flag is kept between
 * paints.
 */
#include "App/TintedImage.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

TintedImage::TintedImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TintedImage::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    // Set before the signal, because `valid` is announced by sourceChanged as well.
    m_valid = QSvgRenderer(localPath()).isValid();
    emit sourceChanged();
    update();
}

void TintedImage::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

QString TintedImage::localPath() const
{
    // Turns qrc:/a.svg into :/a.svg, the form Qt's file classes open.
    if (m_source.scheme() == QLatin1String("qrc"))
        return u':' + m_source.path();
    return m_source.isLocalFile() ? m_source.toLocalFile() : m_source.toString();
}

void TintedImage::paint(QPainter *painter)
{
    QSvgRenderer renderer(localPath());
    if (!renderer.isValid() || width() <= 0 || height() <= 0)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF target = QSizeF(renderer.defaultSize()).scaled(size(), Qt::KeepAspectRatio);
    QImage image((target * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter imagePainter(&image);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&imagePainter, QRectF(QPointF(0, 0), target));
        // SourceIn keeps the alpha already painted and replaces its colour, so smooth edges
        // survive. Filling the item's painter directly would tint what lies behind as well.
        imagePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        imagePainter.fillRect(QRectF(QPointF(0, 0), target), m_color);
    }
    // A square graphic in a 100 by 60 item is drawn 60 by 60, starting at x 20.
    const QPointF origin((width() - target.width()) / 2, (height() - target.height()) / 2);
    painter->drawImage(origin, image);
}
