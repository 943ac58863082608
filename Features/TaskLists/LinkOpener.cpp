/*
 * Wraps LinkDetector in types QML can use: maps, strings and ints. openLink checks the url it is
 * given by itself, so it does not rely on the text having come from links or linkAt.
 */
#include "Features/TaskLists/LinkOpener.h"

#include "Features/TaskLists/LinkDetector.h"
#include "Utilities/LogCategories.h"

#include <QDesktopServices>

LinkOpener::LinkOpener(QObject *parent) : QObject(parent)
{ }

QVariantList LinkOpener::links(const QString &text) const
{
    QVariantList result;
    for (const LinkDetector::Link &link : LinkDetector::findLinks(text)) {
        result.append(QVariantMap {
            {QStringLiteral("start"), int(link.start)},
            {QStringLiteral("length"), int(link.length)},
            {QStringLiteral("url"), link.url.toString()},
        });
    }
    return result;
}

QString LinkOpener::linkAt(const QString &text, int position) const
{
    const auto link = LinkDetector::linkAt(text, position);
    return link ? link->url.toString() : QString();
}

bool LinkOpener::openLink(const QString &url) const
{
    // Strict parsing makes a malformed url invalid, and so refused, where tolerant parsing would
    // try to repair it.
    const QUrl target(url, QUrl::StrictMode);
    if (!LinkDetector::isOpenable(target)) {
        qCInfo(lcLinks) << "Not opening a link with scheme" << target.scheme();
        return false;
    }
    // Also false when the desktop could not open the url.
    return QDesktopServices::openUrl(target);
}
