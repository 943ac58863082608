#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QSyntaxHighlighter;

// Draws the links of a plain-text area underlined in the link colour. Only the drawing
// changes: the text stays plain, so the description is stored exactly as typed.
class DescriptionLinkHighlighter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *textDocument READ textDocument WRITE setTextDocument NOTIFY
            textDocumentChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY linkColorChanged)

public:
    explicit DescriptionLinkHighlighter(QObject *parent = nullptr);
    ~DescriptionLinkHighlighter() override;

    QQuickTextDocument *textDocument() const { return m_document; }
    void setTextDocument(QQuickTextDocument *document);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);

Q_SIGNALS:
    void textDocumentChanged();
    void linkColorChanged();

private:
    QPointer<QQuickTextDocument> m_document;
    QPointer<QSyntaxHighlighter> m_highlighter;
    QColor m_linkColor = QColor(0x8C, 0xD9, 0x7B);
};
