/*
 * Finds candidates with one regular expression, trims their ends, then builds a QUrl according to
 * the named group that matched and drops those with nothing usable left. linkAt scans the whole
 * text again on each call. isOpenable is independent of the scan and judges a finished url.
 */
#include "Features/TaskLists/LinkDetector.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &linkPattern()
{
    // Order matters only where alternatives start at the same place: a web address wins over
    // the e-mail address that may sit inside its query.
    static const QRegularExpression pattern(
        QStringLiteral("(?<![\\w@.\\-/])(?:"
                       "(?<web>https?://[^\\s<>\"]+)"
                       "|(?<www>www\\.[^\\s<>\"]+)"
                       "|(?<mailto>mailto:[^\\s<>\"]+)"
                       "|(?<email>[A-Za-z0-9._%+\\-]+@[A-Za-z0-9\\-]+(?:\\.[A-Za-z0-9\\-]+)*"
                       "\\.[A-Za-z]{2,})"
                       ")"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Drops sentence punctuation and closing brackets that have no opening partner in the link.
qsizetype trimmedLength(QStringView link)
{
    qsizetype length = link.size();
    while (length > 0) {
        const QChar last = link[length - 1];
        if (QStringView(u".,;:!?'\"").contains(last)) {
            --length;
            continue;
        }
        if (last == u')' || last == u']' || last == u'}') {
            const QChar open = last == u')' ? u'(' : last == u']' ? u'[' : u'{';
            // The closing bracket under test is part of head, so a lone ")" counts 0 against 1 and
            // is dropped.
            const QStringView head = link.first(length);
            if (head.count(open) < head.count(last)) {
                --length;
                continue;
            }
        }
        break;
    }
    return length;
}

} // namespace

QList<LinkDetector::Link> LinkDetector::findLinks(const QString &text)
{
    QList<Link> links;
    auto matches = linkPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype start = match.capturedStart();
        const qsizetype length
            = trimmedLength(QStringView(text).sliced(start, match.capturedLength()));
        const QString found = text.sliced(start, length);
        QUrl url;
        if (match.hasCaptured(QStringLiteral("web"))) {
            url = QUrl(found, QUrl::TolerantMode);
            if (url.host().isEmpty())
                continue;
        } else if (match.hasCaptured(QStringLiteral("www"))) {
            if (length <= 4)
                continue;
            url = QUrl(QStringLiteral("http://") + found, QUrl::TolerantMode);
        } else if (match.hasCaptured(QStringLiteral("mailto"))) {
            // Likewise "mailto:..." is trimmed to "mailto", 6 characters long.
            if (length <= 7)
                continue;
            url = QUrl(found, QUrl::TolerantMode);
        } else {
            url = QUrl(QStringLiteral("mailto:") + found, QUrl::TolerantMode);
        }
        if (!url.isValid())
            continue;
        links.append(Link {start, length, url});
    }
    return links;
}

std::optional<LinkDetector::Link> LinkDetector::linkAt(const QString &text, qsizetype position)
{
    for (const Link &link : findLinks(text)) {
        // The end is exclusive: a link at 4 with length 10 covers positions 4 to 13.
        if (position >= link.start && position < link.start + link.length)
            return link;
    }
    return std::nullopt;
}

bool LinkDetector::isOpenable(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // The address is the path of a mailto url, so "mailto:?subject=x", which names no recipient,
    // is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return false;
}
