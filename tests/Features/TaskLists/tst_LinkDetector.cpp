/*
 * Checks how links are found in plain text and which of them may be passed to the desktop.
 * Detection returns ranges in the text together with a complete URL; a separate rule on the URL
 * then decides whether it can be opened. The opener applies that rule before handing a link over,
 * which the last test observes by registering its own handlers for two schemes.
 */
#include "Features/TaskLists/LinkDetector.h"
#include "Features/TaskLists/LinkOpener.h"
#include "tests/support/TestEnvironment.h"

#include <QDesktopServices>

// Stands in for the desktop's handler of one scheme.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls the handler by its method name, so this has to stay a slot named
    // "open" that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

class tst_LinkDetector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found"); // the linked text
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("https") << "See https://example.com/a?b=1 now"
                               << QStringList {"https://example.com/a?b=1"}
                               << QStringList {"https://example.com/a?b=1"};
        // The linked text keeps its spelling, while QUrl turns the scheme and host into lower
        // case. That is why the two expected columns differ.
        QTest::newRow("http, upper case scheme")
            << "HTTP://Example.com" << QStringList {"HTTP://Example.com"}
            << QStringList {"http://example.com"};
        QTest::newRow("full stop after")
            << "Go to https://example.com." << QStringList {"https://example.com"}
            << QStringList {"https://example.com"};
        // The closing bracket belongs to the sentence here and is left out. In the next row its
        // opening partner is inside the link, so it is kept.
        QTest::newRow("in brackets")
            << "(see https://example.com/x)" << QStringList {"https://example.com/x"}
            << QStringList {"https://example.com/x"};
        QTest::newRow("balanced bracket kept")
            << "https://en.wikipedia.org/wiki/Go_(game)"
            << QStringList {"https://en.wikipedia.org/wiki/Go_(game)"}
            << QStringList {"https://en.wikipedia.org/wiki/Go_(game)"};
        QTest::newRow("www") << "www.example.org/page, then" << QStringList {"www.example.org/page"}
                             << QStringList {"http://www.example.org/page"};
        QTest::newRow("e-mail") << "Mail ann.lee+work@mail.example.co.uk!"
                                << QStringList {"ann.lee+work@mail.example.co.uk"}
                                << QStringList {"mailto:ann.lee+work@mail.example.co.uk"};
        QTest::newRow("mailto") << "mailto:bob@example.com?subject=Hi"
                                << QStringList {"mailto:bob@example.com?subject=Hi"}
                                << QStringList {"mailto:bob@example.com?subject=Hi"};
        QTest::newRow("two links") << "a https://one.example b www.two.example"
                                   << QStringList {"https://one.example", "www.two.example"}
                                   << QStringList {"https://one.example", "http://www.two.example"};
        // The address is part of the longer link and must not be reported a second time as an
        // e-mail.
        QTest::newRow("e-mail inside a url is the url")
            << "https://x.example/?to=a@b.example"
            << QStringList {"https://x.example/?to=a@b.example"}
            << QStringList {"https://x.example/?to=a@b.example"};
        QTest::newRow("no host") << "https:// and http://" << QStringList {} << QStringList {};
        QTest::newRow("other schemes are not links")
            << "file:///etc/passwd javascript:alert(1) ftp://x.example" << QStringList {}
            << QStringList {};
        // The dot in "3.2" does not make it a link, and in the next row "a@b" fails because its
        // domain has no dot.
        QTest::newRow("plain words")
            << "Call Ann at 5, room 3.2" << QStringList {} << QStringList {};
        QTest::newRow("at sign without domain")
            << "meet @noon or a@b" << QStringList {} << QStringList {};
        // The first letter is one QString character but two bytes in UTF-8, so a start counted in
        // bytes would cut the wrong text.
        QTest::newRow("unicode before")
            << "\u00fcber https://example.com" << QStringList {"https://example.com"}
            << QStringList {"https://example.com"};
    }

    void findsLinks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QFETCH(QStringList, urls);
        QStringList texts;
        QStringList targets;
        for (const LinkDetector::Link &link : LinkDetector::findLinks(text)) {
            // Start and length index the original text, so cutting it with them shows that the
            // range is right as well as the URL.
            texts.append(text.sliced(link.start, link.length));
            targets.append(link.url.toString());
        }
        QCOMPARE(texts, found);
        QCOMPARE(targets, urls);
    }

    void linkAtAPosition()
    {
        const QString text = QStringLiteral("ab https://x.example cd");
        // The link is 17 characters long and starts at 3, so it covers positions 3 to 19. The
        // spaces at 2 and 20 are outside it.
        QVERIFY(!LinkDetector::linkAt(text, 2));
        QCOMPARE(LinkDetector::linkAt(text, 3)->url, QUrl("https://x.example"));
        QCOMPARE(LinkDetector::linkAt(text, 19)->url, QUrl("https://x.example"));
        QVERIFY(!LinkDetector::linkAt(text, 20));
    }

    void onlyWebAndMailLinksOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("https") << "https://example.com/x" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com" << true;
        QTest::newRow("mailto") << "mailto:a@b.example" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://example.com" << false;
        QTest::newRow("custom scheme") << "steam://run/1" << false;
        // A bare host has no scheme and is refused here, so the scheme has to be added before this
        // check.
        QTest::newRow("relative") << "example.com" << false;
        QTest::newRow("empty mailto") << "mailto:" << false;
        QTest::newRow("http without host") << "http:///path" << false;
    }

    void onlyWebAndMailLinksOpen()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        QCOMPARE(LinkDetector::isOpenable(QUrl(url)), openable);
    }

    void theOpenerHandsOnlyAllowedLinksToTheDesktop()
    {
        UrlCatcher web;
        UrlCatcher files;
        // The file handler is there to notice a link that should have been refused, so that list
        // must stay empty.
        QDesktopServices::setUrlHandler("https", &web, "open");
        QDesktopServices::setUrlHandler("file", &files, "open");
        LinkOpener opener;
        QVERIFY(opener.openLink("https://example.com/a"));
        QVERIFY(!opener.openLink("file:///etc/passwd"));
        QVERIFY(!opener.openLink("not a url"));
        // URL handlers apply to the whole process and these point to local objects, so they are
        // removed once the calls are done.
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(web.opened, QList<QUrl> {QUrl("https://example.com/a")});
        QVERIFY(files.opened.isEmpty());
        // The link starts at 2, so position 4 is inside it. Where there is no link, the opener
        // gives an empty text in place of the detector's empty optional.
        QCOMPARE(opener.linkAt("x https://a.example", 4), QStringLiteral("https://a.example"));
        QCOMPARE(opener.linkAt("x https://a.example", 0), QString());
    }
};

TOVRELA_TEST_MAIN(tst_LinkDetector)
#include "tst_LinkDetector.moc"
