/*
 * Attaches a QSyntaxHighlighter to the document of a QML text area. Qt calls highlightBlock for
 * changed blocks, which formats the ranges LinkDetector reports. The highlighter reads the colour
 * through a pointer into its owner, so the owner must outlive it.
 */
#include "Features/TaskLists/DescriptionLinkHighlighter.h"

#include "Features/TaskLists/LinkDetector.h"

#include <QSyntaxHighlighter>
#include <QTextDocument>

namespace {

class LinkHighlighter : public QSyntaxHighlighter
{
public:
    LinkHighlighter(QTextDocument *document, const QColor *color)
        : QSyntaxHighlighter(document), m_color(color)
    { }

protected:
    void highlightBlock(const QString &text) override
    {
        // Links never span lines, so each block is scanned on its own.
        QTextCharFormat format;
        format.setForeground(*m_color);
        format.setFontUnderline(true);
        for (const LinkDetector::Link &link : LinkDetector::findLinks(text))
            setFormat(int(link.start), int(link.length), format);
    }

private:
    const QColor *m_color;
};

} // namespace

DescriptionLinkHighlighter::DescriptionLinkHighlighter(QObject *parent) : QObject(parent)
{ }

DescriptionLinkHighlighter::~DescriptionLinkHighlighter()
{
    // The text document is the highlighter's parent and may outlive this object. If the document
    // went first, the QPointer is already null and the delete does nothing.
    delete m_highlighter;
}

void DescriptionLinkHighlighter::setTextDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    delete m_highlighter;
    m_document = document;
    if (m_document && m_document->textDocument())
        m_highlighter = new LinkHighlighter(m_document->textDocument(), &m_linkColor);
    Q_EMIT textDocumentChanged();
}

void DescriptionLinkHighlighter::setLinkColor(const QColor &color)
{
    if (m_linkColor == color)
        return;
    m_linkColor = color;
    // Blocks keep the format they were given, so a new colour shows only once they are highlighted
    // again.
    if (m_highlighter)
        m_highlighter->rehighlight();
    Q_EMIT linkColorChanged();
}
