/*
 * Checks the stored JSON form of an ideal block and its equality. Most tests encode sampleBlock(),
 * inspect or damage the text, and decode it again. Together they fix the key names and order, the
 * treatment of a missing list id, and the error path reported for a bad element of an array.
 */
#include "Models/IdealBlock.h"
#include "Models/JSONCoding.h"
#include "tests/support/JsonMutation.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Returns equal blocks on each call, which the equality tests rely on. The end is 7200.5 seconds
// after the start, so a format that dropped fractions would fail the round trip.
IdealBlock sampleBlock()
{
    return IdealBlock {QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")),
        QStringLiteral("Deep work"), Date::fromTimeIntervalSinceReferenceDate(700000000),
        Date::fromTimeIntervalSinceReferenceDate(700007200.5), QStringLiteral("#78B9E6"),
        QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")),
        Date::fromTimeIntervalSinceReferenceDate(699000000),
        Date::fromTimeIntervalSinceReferenceDate(699000001)};
}

} // namespace

class tst_IdealBlock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedArrayUsesNumbersForTimes()
    {
        IdealBlock unbound = sampleBlock();
        unbound.taskListId.reset();
        const QList<IdealBlock> blocks {sampleBlock(), unbound};
        const QByteArray json = JSONEncoder().encode(blocks);
        const boost::json::array array = parseJson(json).as_array();
        for (const char *key : {"startTime", "endTime", "createdAt", "updatedAt"})
            QVERIFY2(array[0].at(key).is_number(), key);
        // An unset list id is left out on writing, not written as null. Reading accepts null as
        // well, see nullListReadsAsNone().
        QVERIFY(!array[1].as_object().contains("taskListId"));
        QCOMPARE(array[0].at("taskListId").as_string(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
        QCOMPARE(JSONDecoder().decode<QList<IdealBlock>>(json), blocks);
    }

    void keysInDeclarationOrder()
    {
        const boost::json::value json = parseJson(JSONEncoder().encode(sampleBlock()));
        QStringList keys;
        // A boost::json object iterates in insertion order, so the keys appear here in the order
        // in which the encoder wrote them.
        for (const auto &entry : json.as_object())
            keys << QString::fromStdString(std::string(entry.key()));
        QCOMPARE(keys,
            QStringList({"id", "title", "startTime", "endTime", "colorHex", "taskListId",
                "createdAt", "updatedAt"}));
    }

    // Neither encoder nor decoder checks that the end follows the start; such a block comes back
    // unchanged instead of being refused or swapped.
    void backwardsBlockIsKept()
    {
        IdealBlock block = sampleBlock();
        std::swap(block.startTime, block.endTime);
        QCOMPARE(JSONDecoder().decode<IdealBlock>(JSONEncoder().encode(block)), block);
    }

    void nullListReadsAsNone()
    {
        const QByteArray json
            = JsonMutation::withKey(JSONEncoder().encode(sampleBlock()), "taskListId", "null");
        QVERIFY(!JSONDecoder().decode<IdealBlock>(json).taskListId);
    }

    void equalityCoversUpdatedAt()
    {
        IdealBlock later = sampleBlock();
        later.updatedAt = later.updatedAt.addingTimeInterval(1);
        QVERIFY(later != sampleBlock());
        QCOMPARE(sampleBlock(), sampleBlock());
        QCOMPARE(qHash(sampleBlock()), qHash(sampleBlock()));
        IdealBlock unbound = sampleBlock();
        unbound.taskListId.reset();
        QVERIFY(unbound != sampleBlock());
    }

    void badInputFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("replacement");
        // An empty replacement stands for a missing key, as opposed to the text null.
        QTest::newRow("no id") << "id" << QByteArray();
        QTest::newRow("id lower-case but short") << "id" << QByteArray(R"("e621e1f8-c36c")");
        QTest::newRow("title null") << "title" << QByteArray("null");
        QTest::newRow("no startTime") << "startTime" << QByteArray();
        QTest::newRow("endTime a string") << "endTime" << QByteArray(R"("10:00")");
        // 1e309 is well-formed JSON but lies above the largest double, about 1.8e308, so it must
        // be refused and not become infinity.
        QTest::newRow("endTime out of range") << "endTime" << QByteArray("1e309");
        // 7911910 is hexadecimal 78B9E6, the sample's own colour, yet a number is not accepted in
        // place of the text.
        QTest::newRow("colorHex a number") << "colorHex" << QByteArray("7911910");
        QTest::newRow("taskListId malformed") << "taskListId" << QByteArray(R"("list-1")");
        QTest::newRow("no createdAt") << "createdAt" << QByteArray();
        QTest::newRow("updatedAt null") << "updatedAt" << QByteArray("null");
    }

    void badInputFails()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, replacement);
        const QByteArray good = JSONEncoder().encode(sampleBlock());
        const QByteArray bad = JsonMutation::withKey(good, key, replacement);
        try {
            // The good block comes first, so the error must point at index 1. This shows that the
            // path names the failing element and not merely the array.
            JSONDecoder().decode<QList<IdealBlock>>("[" + good + "," + bad + "]");
            QFAIL("decoding should fail");
        } catch (const DecodingError &error) {
            // Only the first two path steps are compared, so deeper steps may follow. For the row
            // "no id" they are "[1]" and "id", which means an absent key is named too.
            QCOMPARE(error.codingPath().mid(0, 2), (QStringList {"[1]", key}));
        }
    }
};

TOVRELA_TEST_MAIN(tst_IdealBlock)
#include "tst_IdealBlock.moc"
