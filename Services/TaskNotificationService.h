#pragma once

#include "Models/JSONCoding.h"
#include "Platform/DesktopNotificationCenter.h"
#include "Platform/UserNotificationCenterDelegate.h"
#include "Services/TaskCompletionTracker.h"
#include "Utilities/Date.h"

#include <QCoro/QCoroTask>
#include <QObject>

// Desktop notifications about tasks: a summary reminder every day at a set time, and one
// notification per completed task, with a celebration whenever the day's count reaches a
// multiple of the threshold. Clicking a task's notification posts "openTaskFromNotification"
// with the task's id under "taskId". Settings are read once from "TaskNotificationSettings".
class TaskNotificationService : public QObject, public UserNotificationCenterDelegate
{
    Q_OBJECT
    Q_PROPERTY(
        bool isNotificationEnabled READ isNotificationEnabled NOTIFY isNotificationEnabledChanged)

public:
    struct NotificationSettings
    {
        bool enableCompletionNotifications = true;
        bool enableDailySummary = true;
        Date dailySummaryTime = defaultDailySummaryTime(); // only hour and minute count
        int celebrationThreshold = 5;

        static Date defaultDailySummaryTime();
        bool operator==(const NotificationSettings &) const = default;
    };

    static QString settingsKey() { return QStringLiteral("TaskNotificationSettings"); }
    static QString dailySummaryIdentifier() { return QStringLiteral("daily-summary"); }

    // Asks for permission (and then schedules the summary) without waiting, and starts
    // listening for completions.
    explicit TaskNotificationService(
        DesktopNotificationCenter &center = DesktopNotificationCenter::current(),
        QObject *parent = nullptr);
    ~TaskNotificationService() override;

    bool isNotificationEnabled() const { return m_isNotificationEnabled; }
    const NotificationSettings &notificationSettings() const { return m_notificationSettings; }

    QCoro::Task<void> scheduleDailySummary();

    // --- UserNotificationCenterDelegate ------------------------------------------------------
    PresentationOptions willPresent(const QVariantMap &userInfo) override;
    void didReceive(const QVariantMap &userInfo) override;

    static NotificationSettings loadSettings();

Q_SIGNALS:
    void isNotificationEnabledChanged();

private:
    QCoro::Task<void> requestNotificationPermission();
    void observeTaskCompletions();
    QCoro::Task<void> handleTaskCompletion(TaskCompletionTracker::CompletedTask completion);

    bool m_isNotificationEnabled = false;
    NotificationSettings m_notificationSettings;
    DesktopNotificationCenter &m_notificationCenter;
    QMetaObject::Connection m_notificationObserver;
};

template<>
struct JsonCoding<TaskNotificationService::NotificationSettings>
{
    static boost::json::value encode(const TaskNotificationService::NotificationSettings &settings,
        const CodingContext &context);
    static TaskNotificationService::NotificationSettings decode(
        const boost::json::value &value, const CodingContext &context);
};
