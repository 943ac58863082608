#include "Features/IdealWeek/IdealWeekViewModel.h"
#include "Models/JSONCoding.h"
#include "Services/LocalStorage.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QtTest>

class tst_IdealWeekViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsTheStoredBlocks()
    {
        const Date start = Date::fromTimeIntervalSince1970(1'800'000'000);
        const IdealBlock block {QUuid::createUuid(), QStringLiteral("Deep work"), start,
            start.addingTimeInterval(3600), QStringLiteral("#78B9E6"), QUuid::createUuid(), start,
            start};
        LocalStorage().saveIdealBlock(block);

        const IdealWeekViewModel viewModel;
        QCOMPARE(viewModel.idealBlocks(), QList<IdealBlock>({block}));
        QVERIFY(!viewModel.selectedColor().has_value());
        QVERIFY(!viewModel.selectedTaskListId().has_value());
    }

    // The task column writes the chosen list as texts; anything but a UUID clears the choice.
    void selectedListFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        const QUuid id = QUuid::createUuid();
        QTest::newRow("upper case") << uuidText(id) << true;
        QTest::newRow("lower case") << uuidText(id).toLower() << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("not a UUID") << QStringLiteral("list-1") << false;
    }

    void selectedListFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        IdealWeekViewModel viewModel;
        viewModel.setSelectedTaskListId(QUuid::createUuid());
        QVERIFY(viewModel.setProperty("selectedTaskListId", text));
        QCOMPARE(viewModel.selectedTaskListId().has_value(), kept);
        if (kept)
            QCOMPARE(viewModel.property("selectedTaskListId").toString(), text.toUpper());
        QVERIFY(viewModel.setProperty("selectedColor", QStringLiteral("#5FBF4E")));
        QCOMPARE(viewModel.selectedColor(), std::optional<QString>(QStringLiteral("#5FBF4E")));
    }
};

TOVRELA_TEST_MAIN(tst_IdealWeekViewModel)
#include "tst_IdealWeekViewModel.moc"
