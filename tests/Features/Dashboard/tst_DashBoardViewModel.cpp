/*
 * Checks the dashboard's fixed sample values and the status it shows around a full sync. GatedSync
 * suspends inside startFullSync(), so the test can look at the view model midway, then emit
 * released() and wait for the task to finish.
 */
#include "Features/Dashboard/DashBoardViewModel.h"
#include "tests/support/TestEnvironment.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>

namespace {

// A sync that waits until the test lets it finish, and then reports a failure.
class GatedSync : public QObject, public FullSyncProvider
{
    Q_OBJECT

public:
    QCoro::Task<void> startFullSync() override
    {
        started = true;
        // Only a signal emitted after this point resumes the task, so release() must come after
        // the sync has started.
        co_await qCoro(this, &GatedSync::released);
    }
    QString getLastSyncStatus() const override { return QStringLiteral("Sync failed: offline"); }
    // False even during the sync, so the true that the test sees comes from the view model's own
    // state.
    bool isSyncing() const override { return false; }

    void release() { Q_EMIT released(); }
    bool started = false;

Q_SIGNALS:
    void released();
};

} // namespace

class tst_DashBoardViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadSetsTheSampleValues()
    {
        // The sample values need no sync provider, so null will do.
        DashBoardViewModel viewModel(nullptr);
        viewModel.loadDashboardData();
        QCOMPARE(viewModel.unreadEmailCount(), 5);
        QCOMPARE(viewModel.pendingTaskCount(), 3);
        QCOMPARE(viewModel.todayMeetingCount(), 2);
        QCOMPARE(viewModel.noteCount(), 8);
        const QList<DashboardActivity> first = viewModel.recentActivities();
        QCOMPARE(first.size(), 3);
        QVERIFY(first[0].title.startsWith("New email from "));
        QCOMPARE(first[0].icon, QString("envelope"));
        QCOMPARE(first[1].subtitle, QString("Review quarterly report"));
        QCOMPARE(first[1].icon, QString("checkmark.circle.fill"));
        QCOMPARE(first[2].title, QString("Calendar reminder"));
        QCOMPARE(first[2].timeAgo, QString("2h ago"));
        viewModel.loadDashboardData();
        // Loading again makes new activities with new ids; the list is replaced and stays at
        // three.
        QVERIFY(viewModel.recentActivities()[0].id != first[0].id);
        QCOMPARE(viewModel.property("recentActivities").toList().size(), 3);
    }

    void syncShowsProgressThenTheServiceStatus()
    {
        GatedSync sync;
        DashBoardViewModel viewModel(&sync);
        QCoro::Task<void> running = viewModel.startFullSync();
        // A QCoro task runs at once up to its first suspension, so the provider has been entered
        // when the call returns.
        QVERIFY(sync.started);
        QCOMPARE(viewModel.isSyncing(), true);
        QCOMPARE(viewModel.syncStatus(), QString("Starting sync..."));
        sync.release();
        QCoro::waitFor(std::move(running));
        QCOMPARE(viewModel.syncStatus(), QString("Sync failed: offline"));
        QCOMPARE(viewModel.isSyncing(), false);
        // The test never loads the data itself, yet the sample values are there after a sync.
        QCOMPARE(viewModel.noteCount(), 8);
    }
};

TOVRELA_TEST_MAIN(tst_DashBoardViewModel)
#include "tst_DashBoardViewModel.moc"
