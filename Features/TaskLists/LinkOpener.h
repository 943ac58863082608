#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Links of descriptions for QML: where they are, and opening one with the desktop's handler,
// which is done only for http, https and mailto.
class LinkOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit LinkOpener(QObject *parent = nullptr);

    // { start, length, url } for each link of the text.
    Q_INVOKABLE QVariantList links(const QString &text) const;
    // The url of the link covering that character position, or an empty string.
    Q_INVOKABLE QString linkAt(const QString &text, int position) const;
    // False, and nothing opened, for any other scheme or an invalid url.
    Q_INVOKABLE bool openLink(const QString &url) const;
};
