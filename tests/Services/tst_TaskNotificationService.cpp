// TOVRELA_TEST_NEEDS_SESSION_BUS: talks to a fake org.freedesktop.Notifications service.
#include "Models/JSONCoding.h"
#include "Platform/DesktopNotificationCenter.h"
#include "Services/NotificationCenter.h"
#include "Services/TaskCompletionTracker.h"
#include "Services/TaskNotificationService.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "tests/fakes/FakeNotificationServer.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>
#include <QSignalSpy>

using namespace TaskStoreFixture;
using Settings = TaskNotificationService::NotificationSettings;

namespace {

// Takes raw bytes so that broken JSON can be stored too. Cases call it before they build the
// service or load the settings.
void storeSettings(const QByteArray &json)
{
    QSettings().setValue(TaskNotificationService::settingsKey(), json);
}

// Uses the program's own encoder, so a case can change one field and leave the others at their
// defaults.
QByteArray settingsJson(const Settings &settings)
{
    return JSONEncoder().encode(settings);
}

} // namespace

// A completion takes the whole way here: the shared tracker posts it on NotificationCenter, the
// service turns it into a request to the desktop center, and that sends it over the session bus to
// the fake server, which keeps what it received. Replies from the bus arrive later, hence the
// waiting checks.
class tst_TaskNotificationService : public QObject
{
    Q_OBJECT

    QScopedPointer<FakeNotificationServer> server;
    // The service is built on a reference to this object. Each case keeps its service in a local
    // variable, so it is gone before cleanup() destroys the center.
    QScopedPointer<DesktopNotificationCenter> center;
    // Lines written by the program during the current case; init() empties the list.
    QStringList console;
    TaskList home = list("Home");

    // A service as the program would make it, after its permission request has been answered.
    std::unique_ptr<TaskNotificationService> startService()
    {
        auto service = std::make_unique<TaskNotificationService>(*center);
        // Attached straight after construction, before the event loop runs again, so an answer
        // that comes through the loop is not missed.
        QSignalSpy answered(service.get(), &TaskNotificationService::isNotificationEnabledChanged);
        // Waits up to five seconds. The result is not checked here; a case notices a missing
        // answer through its own comparisons.
        answered.wait(5000);
        // Lets events already queued behind the signal run, as cases look at the pending requests
        // right after this.
        QTest::qWait(0);
        return service;
    }

    // Goes through the tracker and never calls the service, so the notification depends on the
    // announcement being heard.
    void complete(const QString &title)
    {
        TaskCompletionTracker::shared().trackCompletion(task(home, title, 0), home, std::nullopt);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When this fails, Qt Test runs none of the test functions, so a missing bus gives one
        // clear message.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test needs a session bus");
        Console::setSink([this](const QString &line) { console << line; });
    }

    void init()
    {
        // At 09:00, advancing by nine hours reaches the daily summary at 18:00.
        Clock::setManual(Date::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(9, 0)))); // local
        QSettings().remove(TaskNotificationService::settingsKey());
        QSettings().remove(TaskCompletionTracker::storageKey());
        TaskCompletionTracker::shared().reloadForTesting();
        // The server is on the bus before the center is made, and cleanup() takes them down in the
        // opposite order.
        server.reset(new FakeNotificationServer);
        QVERIFY(server->start());
        center.reset(new DesktopNotificationCenter);
        console.clear();
    }

    void cleanup()
    {
        center.reset();
        server.reset();
    }

    void grantedPermissionSchedulesTheDailySummary()
    {
        const auto service = startService();
        QCOMPARE(service->isNotificationEnabled(), true);
        const QList<NotificationRequest> pending = center->pendingNotificationRequests();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].identifier, QString("daily-summary"));
        QCOMPARE(pending[0].content.title, QString("📊 Daily Task Summary"));
        QCOMPARE(pending[0].content.body, QString());
        QCOMPARE(pending[0].trigger->hour, 18);
        QCOMPARE(pending[0].trigger->minute, 0);
        QCOMPARE(pending[0].trigger->repeats, true);

        // Scheduling alone sends nothing; the request waits for its time.
        QCOMPARE(server->received.size(), 0);
        Clock::advance(9 * 3600); // 18:00
        QTRY_COMPARE(server->received.size(), 1);
        QCOMPARE(server->received[0].summary, QString("📊 Daily Task Summary"));
        QCOMPARE(server->received[0].hints.value("sound-name").toString(),
            QString("message-new-instant"));
        // The same request fires again a day later without being scheduled anew.
        Clock::advance(24 * 3600);
        QTRY_COMPARE(server->received.size(), 2);

        // Scheduling again replaces the request with the same identifier, so one is pending and
        // not two.
        QCoro::waitFor(service->scheduleDailySummary());
        QCOMPARE(center->pendingNotificationRequests().size(), 1);
    }

    void noServiceMeansNoPermission()
    {
        // init() has already started the server, so it has to be taken off the bus before the
        // service asks for permission.
        server.reset();
        const auto service = startService();
        QCOMPARE(service->isNotificationEnabled(), false);
        QCOMPARE(console.size(), 1);
        QVERIFY(console[0].startsWith("Failed to request notification permission: "));
        QVERIFY(center->pendingNotificationRequests().isEmpty());
    }

    void everyThresholdthCompletionIsCelebrated_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QStringList>("titles");
        // The count for the day is divided by the threshold: with 2, the second and fourth
        // completions are celebrated.
        QTest::newRow("threshold 2") << 2
                                     << QStringList {"✅ Task Completed!", "🎉 Amazing Progress!",
                                            "✅ Task Completed!", "🎉 Amazing Progress!"};
        // A threshold of 0 must be caught before the division, which would be undefined.
        QTest::newRow("threshold 0 never divides") << 0 << QStringList(4, "✅ Task Completed!");
        // In C++ 3 % -3 is 0, so a bare remainder test would celebrate the third completion; a
        // negative threshold must not.
        QTest::newRow("negative threshold") << -3 << QStringList(4, "✅ Task Completed!");
    }

    void everyThresholdthCompletionIsCelebrated()
    {
        QFETCH(int, threshold);
        QFETCH(QStringList, titles);
        Settings settings;
        settings.celebrationThreshold = threshold;
        storeSettings(settingsJson(settings));
        const auto service = startService();
        for (int i = 1; i <= titles.size(); ++i) {
            complete(QString("Task %1").arg(i));
            // Waits for each notification before the next completion, so the order of arrival is
            // the order of the tasks.
            QTRY_COMPARE(server->received.size(), i);
        }
        QStringList shown;
        for (const FakeNotificationServer::Received &each : server->received)
            shown << each.summary;
        QCOMPARE(shown, titles);
        if (threshold == 2) {
            QCOMPARE(server->received[0].body, QString("\"Task 1\" from Home"));
            QCOMPARE(server->received[1].body,
                QString("You've completed 2 tasks today! You just finished \"Task 2\""));
        }
    }

    void completionNotificationsCanBeSwitchedOff()
    {
        Settings settings;
        settings.enableCompletionNotifications = false;
        settings.enableDailySummary = false;
        storeSettings(settingsJson(settings));
        const auto service = startService();
        complete("Quiet");
        // There is no event to wait for when nothing should happen, so the case gives a stray
        // notification 50 ms to arrive.
        QTest::qWait(50);
        QVERIFY(server->received.isEmpty());
        QVERIFY(center->pendingNotificationRequests().isEmpty());
        // A direct call must respect the switch as well, not just the scheduling at the start.
        QCoro::waitFor(service->scheduleDailySummary());
        QVERIFY(center->pendingNotificationRequests().isEmpty());
    }

    void settingsMissingAKeyAreTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("threshold");
        QTest::newRow("complete") << QByteArray(
            "{\"enableCompletionNotifications\":true,"
            "\"enableDailySummary\":true,"
            "\"dailySummaryTime\":0,\"celebrationThreshold\":3}")
                                  << 3;
        // One missing key discards the whole stored value, including the two switches that could
        // be read.
        QTest::newRow("no threshold") << QByteArray("{\"enableCompletionNotifications\":false,"
                                                    "\"enableDailySummary\":false,"
                                                    "\"dailySummaryTime\":0}")
                                      << 5;
        // A number is not accepted for a switch, and the readable threshold of 3 is given up with
        // it.
        QTest::newRow("wrong type")
            << QByteArray("{\"enableCompletionNotifications\":1,"
                          "\"enableDailySummary\":true,"
                          "\"dailySummaryTime\":0,\"celebrationThreshold\":3}")
            << 5;
        QTest::newRow("not JSON") << QByteArray("{") << 5;
    }

    void settingsMissingAKeyAreTheDefaults()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, threshold);
        storeSettings(stored);
        const Settings settings = TaskNotificationService::loadSettings();
        QCOMPARE(settings.celebrationThreshold, threshold);
        // 5 is the default threshold and marks the rows that fall back. Comparing everything shows
        // that no stored field was kept, such as the switches set to false.
        if (threshold == 5)
            QCOMPARE(settings, Settings());
    }

    void clickingATaskNotificationAsksToOpenTheTask()
    {
        const auto service = startService();
        QSignalSpy posted(&NotificationCenter::shared(), &NotificationCenter::posted);
        const TaskItem item = task(home, "Open me", 0);
        TaskCompletionTracker::shared().trackCompletion(item, home, std::nullopt);
        QTRY_COMPARE(server->received.size(), 1);
        // The completion itself was posted on the same center, so it is dropped before counting
        // what the click causes.
        posted.clear();

        server->click(server->received[0].id);
        QTRY_COMPARE(posted.count(), 1);
        QCOMPARE(posted[0][0].toString(), QString("openTaskFromNotification"));
        QCOMPARE(posted[0][1].toMap().value("taskId").value<QUuid>(), item.id);

        Clock::advance(9 * 3600);
        QTRY_COMPARE(server->received.size(), 2); // the daily summary
        // The summary belongs to no task, so a click on it posts nothing, and neither does a click
        // on an unknown id.
        server->click(server->received[1].id);
        server->click(999); // not ours
        QTest::qWait(50);
        QCOMPARE(posted.count(), 1);
    }

    void announcementsWithoutARecordAreIgnored()
    {
        const auto service = startService();
        // One announcement has no userInfo and the next has a string where the record belongs;
        // neither may lead to a notification.
        NotificationCenter::shared().post("taskCompleted");
        NotificationCenter::shared().post("taskCompleted", {{"completion", "not a record"}});
        QTest::qWait(50);
        QVERIFY(server->received.isEmpty());
    }

    void refusedNotificationsAreReported()
    {
        const auto service = startService();
        // Set after the service has its permission, so the only thing refused is the notification
        // for the completion.
        server->refuseNotifications = true;
        complete("Refused");
        // Exactly one line, which also shows that a start with permission granted writes nothing.
        QTRY_COMPARE(console.size(), 1);
        QVERIFY(console[0].startsWith("Failed to send task completion notification: "));
    }
};

TOVRELA_TEST_MAIN(tst_TaskNotificationService)
#include "tst_TaskNotificationService.moc"
