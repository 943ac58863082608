/*
 * Checks how email threads, messages and attachments are read from JSON and written back. One set
 * of rows adds or withholds the last key of a thread to show when decoding must fail; the other
 * test sends a message and an attachment through decoder and encoder.
 */
#include "Models/JSONCoding.h"
#include "tests/support/TestEnvironment.h"

#include "Models/EmailThread.h"

#include <QJsonDocument>

namespace {

const QByteArray message = R"({"id":"m","sender":"a@x.org","recipient":[],"subject":"s",)"
                           R"("body":"b","timestamp":0,"isRead":false,"attachments":[]})";

} // namespace

class tst_EmailThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKeyIsRequired_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        // Stops before hasAttachments and leaves the object open, so each row must supply the
        // closing brace itself. A null value is refused just like an absent key.
        const QByteArray head = R"({"id":"t","subject":"s","participants":[],"messages":[)"
            + message + R"(],"lastUpdated":0,"isRead":true)";
        QTest::newRow("complete") << head + R"(,"hasAttachments":false})" << true;
        QTest::newRow("no hasAttachments") << head + "}" << false;
        QTest::newRow("null hasAttachments") << head + R"(,"hasAttachments":null})" << false;
        QTest::newRow("empty messages")
            << QByteArray(R"({"id":"t","subject":"","participants":[],"messages":[],)"
                          R"("lastUpdated":0,"isRead":false,"hasAttachments":false})")
            << true;
    }

    void everyKeyIsRequired()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        bool decoded = true;
        try {
            JSONDecoder().decode<EmailThread>(json);
        } catch (const DecodingError &) {
            // Only a DecodingError counts as a refusal; another kind of exception escapes and
            // fails the test.
            decoded = false;
        }
        QCOMPARE(decoded, decodes);
    }

    void messageRoundTripsItsKeys()
    {
        const EmailMessage decoded = JSONDecoder().decode<EmailMessage>(message);
        // Compares parsed documents, so key order and number spelling, such as 0 against 0E0, make
        // no difference. The attachment below is compared byte for byte, which also fixes its key
        // order.
        QCOMPARE(QJsonDocument::fromJson(JSONEncoder().encode(decoded)),
            QJsonDocument::fromJson(message));
        const QByteArray attachment
            = R"({"id":"a","filename":"f.pdf","mimeType":"application/pdf","size":1024})";
        QCOMPARE(
            JSONEncoder().encode(JSONDecoder().decode<EmailAttachment>(attachment)), attachment);
    }
};

TOVRELA_TEST_MAIN(tst_EmailThread)
#include "tst_EmailThread.moc"
