#include "Features/TaskLists/PropertyChipStrip.h"

#include "Features/TaskLists/FlowLayoutEngine.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// A chip is one line: a value's line breaks show as spaces.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

// Everything a chip's image depends on. Textures belong to one window's scene graph.
struct ChipImageKey
{
    const QQuickWindow *window = nullptr;
    QString text;
    QSizeF plate;
    qreal baseline = 0;
    int fontPixelSize = 0;
    quint64 textColor = 0;
    quint64 plateColor = 0;
    qreal horizontalPadding = 0;
    qreal verticalPadding = 0;
    qreal radius = 0;
    qreal devicePixelRatio = 1;

    bool operator==(const ChipImageKey &) const = default;

    QSize pixelSize() const
    {
        return QSize(int(std::ceil(plate.width() * devicePixelRatio)),
            int(std::ceil(plate.height() * devicePixelRatio)));
    }
};

size_t qHash(const ChipImageKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.window, key.text, key.plate.width(), key.plate.height(),
        key.fontPixelSize, key.textColor, key.plateColor, key.devicePixelRatio);
}

QImage paintChip(const ChipImageKey &key, const QFont &font)
{
    QImage image(key.pixelSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba64(QRgba64::fromRgba64(key.plateColor)));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), key.plate), key.radius, key.radius);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba64(QRgba64::fromRgba64(key.textColor)));
    painter.drawText(
        QPointF(key.horizontalPadding, key.verticalPadding + key.baseline), key.text);
    return image;
}

// The chip textures in use, shared by every strip of a window that shows the same chip. A
// texture lives while a strip's node holds it; nodes live on the render thread, and each window
// may have its own, hence the lock.
class ChipTextures
{
public:
    using Texture = std::shared_ptr<QSGTexture>;

    static Texture texture(const ChipImageKey &key, const QFont &font)
    {
        {
            QMutexLocker locker(&mutex());
            if (Texture held = textures().value(key).lock())
                return held;
        }
        // Painted outside the lock; two threads making the same chip at once both keep theirs.
        QSGTexture *made = key.window->createTextureFromImage(
            paintChip(key, font), QQuickWindow::TextureCanUseAtlas);
        Texture texture(made, [key](QSGTexture *released) {
            {
                QMutexLocker locker(&mutex());
                const auto entry = textures().constFind(key);
                if (entry != textures().cend() && entry->expired())
                    textures().erase(entry);
            }
            delete released;
        });
        QMutexLocker locker(&mutex());
        textures().insert(key, texture);
        return texture;
    }

private:
    static QMutex &mutex()
    {
        static QMutex lock;
        return lock;
    }

    static QHash<ChipImageKey, std::weak_ptr<QSGTexture>> &textures()
    {
        static QHash<ChipImageKey, std::weak_ptr<QSGTexture>> held;
        return held;
    }
};

// One image node per chip; the node holds the shared textures its children show.
class ChipStripNode : public QSGNode
{
public:
    ~ChipStripNode() override
    {
        // The images go before the textures they show.
        while (QSGNode *child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
    }

    QList<ChipTextures::Texture> textures;
};

} // namespace

PropertyChipStrip::PropertyChipStrip(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void PropertyChipStrip::setChips(const QStringList &chips)
{
    if (m_texts == chips)
        return;
    m_texts = chips;
    measure();
    Q_EMIT chipsChanged();
}

void PropertyChipStrip::setFontPixelSize(int size)
{
    if (m_fontPixelSize == size || size <= 0)
        return;
    m_fontPixelSize = size;
    measure();
    Q_EMIT fontPixelSizeChanged();
}

void PropertyChipStrip::setTextColor(const QColor &color)
{
    if (m_textColor == color)
        return;
    m_textColor = color;
    update();
    Q_EMIT textColorChanged();
}

void PropertyChipStrip::setPlateColor(const QColor &color)
{
    if (m_plateColor == color)
        return;
    m_plateColor = color;
    update();
    Q_EMIT plateColorChanged();
}

void PropertyChipStrip::setHorizontalPadding(qreal padding)
{
    if (qFuzzyCompare(m_horizontalPadding, padding))
        return;
    m_horizontalPadding = padding;
    layOut();
    Q_EMIT horizontalPaddingChanged();
}

void PropertyChipStrip::setVerticalPadding(qreal padding)
{
    if (qFuzzyCompare(m_verticalPadding, padding))
        return;
    m_verticalPadding = padding;
    layOut();
    Q_EMIT verticalPaddingChanged();
}

void PropertyChipStrip::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    layOut();
    Q_EMIT spacingChanged();
}

void PropertyChipStrip::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    update();
    Q_EMIT radiusChanged();
}

QRectF PropertyChipStrip::chipRect(int index) const
{
    return index >= 0 && index < m_chips.size() ? m_chips.at(index).plate : QRectF();
}

QString PropertyChipStrip::shownText(int index) const
{
    return index >= 0 && index < m_chips.size() ? m_chips.at(index).shownText : QString();
}

void PropertyChipStrip::componentComplete()
{
    QQuickItem::componentComplete();
    measure();
}

void PropertyChipStrip::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        layOut();
}

void PropertyChipStrip::itemChange(ItemChange change, const ItemChangeData &data)
{
    // A window moved to a screen of another pixel density needs the chips painted anew.
    if (change == ItemDevicePixelRatioHasChanged)
        update();
    QQuickItem::itemChange(change, data);
}

QFont PropertyChipStrip::font() const
{
    QFont font;
    font.setPixelSize(m_fontPixelSize);
    return font;
}

// Texts are measured as a Text item lays out one line, so a chip is as large as a rectangle
// padded around a Text would be, and rows are as tall as beside other texts of the font.
void PropertyChipStrip::measure()
{
    // While QML sets the properties one by one, measuring waits for the last of them.
    if (!isComponentComplete())
        return;
    const QFont font = this->font();
    m_chips.clear();
    m_chips.reserve(m_texts.size());
    for (const QString &text : std::as_const(m_texts)) {
        Chip chip;
        chip.text = oneLine(text);
        QTextLayout layout(chip.text, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        if (line.isValid()) {
            chip.textSize = QSizeF(line.naturalTextWidth(), line.height());
            // A Text's line is whole pixels high with the glyphs standing on its bottom.
            chip.baseline = line.height() - line.descent();
        }
        m_chips.append(chip);
    }
    layOut();
}

void PropertyChipStrip::layOut()
{
    if (!isComponentComplete())
        return;
    // Without a width the chips stay on one line.
    const double available = widthValid() ? std::max(0.0, double(width()))
                                          : std::numeric_limits<double>::infinity();
    const QFont font = this->font();
    const QFontMetricsF metrics(font);
    QList<QSizeF> sizes;
    sizes.reserve(m_chips.size());
    for (Chip &chip : m_chips) {
        QSizeF size(chip.textSize.width() + 2 * m_horizontalPadding,
            chip.textSize.height() + 2 * m_verticalPadding);
        if (size.width() > available) {
            size.setWidth(available);
            chip.shownText = metrics.elidedText(
                chip.text, Qt::ElideRight, std::max(0.0, available - 2 * m_horizontalPadding));
        } else {
            chip.shownText = chip.text;
        }
        sizes.append(size);
    }
    // Each chip fits its line's width now, so a chip starts a new line only when the line
    // already holds one: the breaks a Flow makes.
    const FlowLayoutEngine::Result result = FlowLayoutEngine::layout(sizes, available, m_spacing);
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i].plate = QRectF(result.offsets.at(i), sizes.at(i));
    setImplicitSize(result.size.width(), result.size.height());
    update();
}

QSGNode *PropertyChipStrip::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<ChipStripNode *>(oldNode);
    QQuickWindow *window = this->window();
    if (m_chips.isEmpty() || !window) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new ChipStripNode;
    const QFont font = this->font();
    ChipImageKey key;
    key.window = window;
    key.fontPixelSize = m_fontPixelSize;
    key.textColor = m_textColor.rgba64();
    key.plateColor = m_plateColor.rgba64();
    key.horizontalPadding = m_horizontalPadding;
    key.verticalPadding = m_verticalPadding;
    key.radius = m_radius;
    key.devicePixelRatio = window->effectiveDevicePixelRatio();
    const qreal ratio = key.devicePixelRatio;
    QList<ChipTextures::Texture> textures;
    textures.reserve(m_chips.size());
    QSGNode *child = node->firstChild();
    for (const Chip &chip : std::as_const(m_chips)) {
        key.text = chip.shownText;
        key.plate = chip.plate.size();
        key.baseline = chip.baseline;
        if (key.pixelSize().isEmpty())
            continue;
        textures.append(ChipTextures::texture(key, font));
        // On whole device pixels, so the image is drawn as it was painted.
        const QRectF rect(QPointF(std::round(chip.plate.x() * ratio) / ratio,
                              std::round(chip.plate.y() * ratio) / ratio),
            QSizeF(key.pixelSize()) / ratio);
        if (auto *image = static_cast<QSGImageNode *>(child)) {
            image->setTexture(textures.last().get());
            image->setRect(rect);
            child = image->nextSibling();
        } else {
            // Whole before it joins the tree: the renderer looks at a node as it is added.
            image = window->createImageNode();
            image->setOwnsTexture(false);
            image->setTexture(textures.last().get());
            image->setRect(rect);
            node->appendChildNode(image);
        }
    }
    while (child) {
        QSGNode *next = child->nextSibling();
        node->removeChildNode(child);
        delete child;
        child = next;
    }
    // The textures shown before are let go only now, so those still shown are kept.
    node->textures.swap(textures);
    return node;
}
