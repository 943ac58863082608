/*
 * Checks how a note is written to JSON and read back, with dates as numbers and as ISO 8601 text.
 * Round trips go through compareNotes(), while the failure table replaces one key of an encoded
 * sample at a time and expects the error path to begin with that key.
 */
#include "Models/JSONCoding.h"
#include "Models/Note.h"
#include "tests/support/JsonMutation.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The repeated tag would expose a reader that treats tags as a set, and the line break in the
// content has to survive escaping. The fractions .5 and .25 are exact in binary.
Note sampleNote()
{
    return Note {QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")),
        QStringLiteral("Ideas"), QStringLiteral("Line one\nline two"),
        {QStringLiteral("work"), QStringLiteral("later"), QStringLiteral("work")},
        Date::fromTimeIntervalSinceReferenceDate(700000000.5),
        Date::fromTimeIntervalSinceReferenceDate(700000100.25), true};
}

// Compares member by member so that a failure names the member. QCOMPARE returns only from this
// helper, not from the calling test, although the test is still marked as failed.
void compareNotes(const Note &actual, const Note &expected)
{
    QCOMPARE(actual.id, expected.id);
    QCOMPARE(actual.title, expected.title);
    QCOMPARE(actual.content, expected.content);
    QCOMPARE(actual.tags, expected.tags);
    QCOMPARE(actual.createdAt, expected.createdAt);
    QCOMPARE(actual.modifiedAt, expected.modifiedAt);
    QCOMPARE(actual.isArchived, expected.isArchived);
}

} // namespace

class tst_Note : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Nothing is left out for being empty: null strings are written as "" and an empty tag list as
    // []. A default Date is zero seconds, written 0E0. The exact text also fixes the key order.
    void emptyNoteWritesAllKeys()
    {
        const Note empty {QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")),
            QString(), QString(), {}, Date(), Date(), false};
        const QByteArray json = JSONEncoder().encode(empty);
        QCOMPARE(json,
            QByteArray(R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","title":"","content":"",)"
                       R"("tags":[],"createdAt":0E0,"modifiedAt":0E0,"isArchived":false})"));
        // The strings come back empty and not necessarily null; QString treats the two as equal.
        compareNotes(JSONDecoder().decode<Note>(json), empty);
    }

    void tagsKeepOrderAndDuplicates()
    {
        const Note note = sampleNote();
        compareNotes(JSONDecoder().decode<Note>(JSONEncoder().encode(note)), note);
    }

    void roundTripsAsIso8601()
    {
        Note note = sampleNote();
        // Whole seconds are needed here because ISO 8601 output drops fractions; the sample's own
        // times, ending in .5 and .25, wouldn't come back equal.
        note.createdAt = Date::fromTimeIntervalSince1970(1705312800);
        note.modifiedAt = Date::fromTimeIntervalSince1970(1705312860);
        JSONEncoder encoder;
        encoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
        JSONDecoder decoder;
        decoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
        compareNotes(decoder.decode<Note>(encoder.encode(note)), note);
    }

    void badInputFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("replacement");
        QTest::newRow("no isArchived") << "isArchived" << QByteArray();
        QTest::newRow("tags null") << "tags" << QByteArray("null");
        QTest::newRow("tags a string") << "tags" << QByteArray(R"("work")");
        QTest::newRow("tag a number") << "tags" << QByteArray("[1]");
        QTest::newRow("no id") << "id" << QByteArray();
        // The digits are those of the sample's id; only the dashes are missing, and that is enough
        // to be refused.
        QTest::newRow("id malformed")
            << "id" << QByteArray(R"("E621E1F8C36C495A93FC0C247A3E6E5F")");
        QTest::newRow("title null") << "title" << QByteArray("null");
        QTest::newRow("content a number") << "content" << QByteArray("3");
        QTest::newRow("createdAt a string") << "createdAt" << QByteArray(R"("2024")");
        QTest::newRow("modifiedAt out of range") << "modifiedAt" << QByteArray("1e500");
        // The number 1 is not taken as true; only a JSON boolean will do.
        QTest::newRow("isArchived a number") << "isArchived" << QByteArray("1");
    }

    void badInputFails()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, replacement);
        const QByteArray json
            = JsonMutation::withKey(JSONEncoder().encode(sampleNote()), key, replacement);
        try {
            JSONDecoder().decode<Note>(json);
            QFAIL("decoding should fail");
        } catch (const DecodingError &error) {
            // value(0) gives an empty string for an empty path, so a missing path fails the
            // comparison instead of reading out of bounds.
            QCOMPARE(error.codingPath().value(0), key);
        }
    }
};

TOVRELA_TEST_MAIN(tst_Note)
#include "tst_Note.moc"
