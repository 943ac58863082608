#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Finds the links in a plain-text description: web addresses with http or https, addresses
// starting with "www.", mailto links and bare e-mail addresses. Punctuation that ends a sentence
// and an unbalanced closing bracket are not part of a link.
class LinkDetector
{
public:
    LinkDetector() = delete;

    struct Link
    {
        qsizetype start = 0; // in UTF-16 code units of the text
        qsizetype length = 0;
        QUrl url; // what a click opens: "www." gets http, an e-mail address mailto

        bool operator==(const Link &) const = default;
    };

    static QList<Link> findLinks(const QString &text);
    // The link covering that character position, if any.
    static std::optional<Link> linkAt(const QString &text, qsizetype position);
    // Only web and mail links are handed to the desktop; anything else (file:, javascript:,
    // custom schemes that start programs) is refused.
    static bool isOpenable(const QUrl &url);
};
