/*
 * Turns completed tasks into desktop notifications and schedules a daily summary. Construction
 * loads the settings, registers the service as the notification centre's delegate, starts the
 * permission request and subscribes to "taskCompleted"; the summary is scheduled once permission
 * is granted. Each completion posted by TaskCompletionTracker then runs through
 * handleTaskCompletion, which builds and adds a request. In the other direction, didReceive reads
 * the task id back out of a notification's userInfo and posts it inside the program as
 * "openTaskFromNotification".
 */
#include "Services/TaskNotificationService.h"

#include "Models/JSONCoding.h"
#include "Platform/NotificationError.h"
#include "Services/NotificationCenter.h"
#include "Utilities/Console.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <QPointer>
#include <QSettings>

namespace json = boost::json;

using NotificationSettings = TaskNotificationService::NotificationSettings;

json::value JsonCoding<NotificationSettings>::encode(
    const NotificationSettings &settings, const CodingContext &context)
{
    JsonObjectWriter writer(context, 4);
    writer.add("enableCompletionNotifications", settings.enableCompletionNotifications);
    writer.add("enableDailySummary", settings.enableDailySummary);
    writer.add("dailySummaryTime", settings.dailySummaryTime);
    writer.add("celebrationThreshold", settings.celebrationThreshold);
    return writer.take();
}

// All four fields are required; when decoding raises a DecodingError, loadSettings falls back to
// the defaults for every setting, not just the unreadable one.
NotificationSettings JsonCoding<NotificationSettings>::decode(
    const json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    NotificationSettings settings;
    settings.enableCompletionNotifications = reader.required<bool>("enableCompletionNotifications");
    settings.enableDailySummary = reader.required<bool>("enableDailySummary");
    settings.dailySummaryTime = reader.required<Date>("dailySummaryTime");
    settings.celebrationThreshold = reader.required<int>("celebrationThreshold");
    return settings;
}

Date NotificationSettings::defaultDailySummaryTime()
{
    // 18:00 local on the calendar's first day: a time of day with no date of its own.
    return Date::fromDateTime(QDateTime(QDate(1, 1, 1), QTime(18, 0), Qt::LocalTime));
}

// The centre is kept by reference and used again in the destructor, so it must outlive this
// service.
TaskNotificationService::TaskNotificationService(DesktopNotificationCenter &center, QObject *parent)
    : QObject(parent), m_notificationSettings(loadSettings()), m_notificationCenter(center)
{
    m_notificationCenter.setDelegate(this);
    // A constructor cannot await, so the request runs detached and the enabled flag is settled
    // later, with a signal.
    DetachedTask::start(requestNotificationPermission(), lcGeneral,
        QStringLiteral("Asking for notification permission"));
    observeTaskCompletions();
}

TaskNotificationService::~TaskNotificationService()
{
    if (m_notificationObserver)
        disconnect(m_notificationObserver);
    // The centre outlives this object and would otherwise keep a pointer to a destroyed delegate.
    m_notificationCenter.setDelegate(nullptr);
}

// Called from the constructor's initialiser list, so it works from the settings store and not from
// other members.
NotificationSettings TaskNotificationService::loadSettings()
{
    const QVariant stored = QSettings().value(settingsKey());
    if (stored.isValid()) {
        try {
            return JSONDecoder().decode<NotificationSettings>(stored.toByteArray());
        } catch (const DecodingError &) { }
    }
    return NotificationSettings();
}

QCoro::Task<void> TaskNotificationService::requestNotificationPermission()
{
    // The answer may arrive after the service is gone. Both the normal path and the error path
    // check this pointer before touching a member.
    QPointer<TaskNotificationService> self(this);
    bool granted = false;
    try {
        granted = co_await m_notificationCenter.requestAuthorization();
    } catch (const NotificationError &error) {
        if (!self)
            co_return;
        Console::print(
            QStringLiteral("Failed to request notification permission: ") + error.description());
        // A failed request counts as not granted, and the signal goes out just as it does for an
        // answer.
        m_isNotificationEnabled = false;
        Q_EMIT isNotificationEnabledChanged();
        co_return;
    }
    if (!self)
        co_return;
    m_isNotificationEnabled = granted;
    Q_EMIT isNotificationEnabledChanged();
    if (granted)
        co_await scheduleDailySummary();
}

QCoro::Task<void> TaskNotificationService::scheduleDailySummary()
{
    if (!m_notificationSettings.enableDailySummary)
        co_return;
    // The summary has one fixed identifier, and the pending request under it is withdrawn first,
    // so scheduling again replaces the old one instead of leaving two.
    m_notificationCenter.removePendingNotificationRequests({dailySummaryIdentifier()});

    NotificationRequest request;
    request.identifier = dailySummaryIdentifier();
    request.content.title = QStringLiteral("📊 Daily Task Summary");
    request.content.defaultSound = true;
    // Just the local hour and minute are used; the date part of the stored value has no effect.
    const QTime time = m_notificationSettings.dailySummaryTime.toDateTime().toLocalTime().time();
    request.trigger = NotificationCalendarTrigger {time.hour(), time.minute(), true};
    try {
        // The request lives in the coroutine frame, so it stays valid while the call is suspended.
        // Nothing after this point touches a member, which is why no QPointer is needed here.
        co_await m_notificationCenter.add(request);
    } catch (const NotificationError &error) {
        Console::print(QStringLiteral("Failed to schedule daily summary: ") + error.description());
    }
}

void TaskNotificationService::observeTaskCompletions()
{
    m_notificationObserver = NotificationCenter::shared().observe(
        QStringLiteral("taskCompleted"), this, [this](const QVariantMap &userInfo) {
            const QVariant completion = userInfo.value(QStringLiteral("completion"));
            // A post without a usable record under "completion" is ignored instead of yielding a
            // notification with empty fields.
            if (!completion.canConvert<TaskCompletionTracker::CompletedTask>())
                return;
            DetachedTask::start(
                handleTaskCompletion(completion.value<TaskCompletionTracker::CompletedTask>()),
                lcGeneral, QStringLiteral("Notifying a task completion"));
        });
}

// The record is taken by value so that the coroutine owns a copy; the one made from the QVariant
// is gone once the observer returns.
QCoro::Task<void> TaskNotificationService::handleTaskCompletion(
    TaskCompletionTracker::CompletedTask completion)
{
    if (!m_notificationSettings.enableCompletionNotifications)
        co_return;
    // The tracker updates its total before it posts, so the count already includes this
    // completion. It is read before the await, so later completions cannot change the wording.
    const int count = TaskCompletionTracker::shared().totalCompletedToday();
    const int threshold = m_notificationSettings.celebrationThreshold;

    NotificationRequest request;
    // Built from the record's id and not the task's, so completing the same task twice gives two
    // separate notifications.
    request.identifier = QStringLiteral("task-completion-") + uuidText(completion.id);
    // A threshold of zero or less has no multiples: every completion gets the plain wording.
    if (threshold > 0 && count % threshold == 0) {
        request.content.title = QStringLiteral("🎉 Amazing Progress!");
        request.content.body = QStringLiteral("You've completed ") + QString::number(count)
            + QStringLiteral(" tasks today! You just finished \"") + completion.title + u'"';
    } else {
        request.content.title = QStringLiteral("✅ Task Completed!");
        request.content.body
            = u'"' + completion.title + QStringLiteral("\" from ") + completion.listName;
    }
    request.content.defaultSound = true;
    // didReceive depends on "taskId" being stored as text under this very name.
    request.content.userInfo = {
        {QStringLiteral("taskId"), uuidText(completion.taskId)},
        {QStringLiteral("taskTitle"), completion.title},
        {QStringLiteral("listName"), completion.listName},
    };
    try {
        co_await m_notificationCenter.add(request);
    } catch (const NotificationError &error) {
        Console::print(
            QStringLiteral("Failed to send task completion notification: ") + error.description());
    }
}

// The same options apply to every notification, whatever its userInfo holds.
UserNotificationCenterDelegate::PresentationOptions TaskNotificationService::willPresent(
    const QVariantMap &)
{
    return PresentationOption::banner | PresentationOption::sound | PresentationOption::badge;
}

void TaskNotificationService::didReceive(const QVariantMap &userInfo)
{
    const QVariant taskId = userInfo.value(QStringLiteral("taskId"));
    // The daily summary carries no userInfo, so it has no task id and stops here.
    if (taskId.typeId() != QMetaType::QString)
        return;
    // The view refers to a temporary string that lives until the end of this statement; the parsed
    // id is a value of its own. Text that is not a UUID ends the handling.
    const std::optional<QUuid> id = uuidFromText(QStringView(taskId.toString()));
    if (!id)
        return;
    // Observers get the id as a QUuid, not as the text carried by the notification.
    NotificationCenter::shared().post(QStringLiteral("openTaskFromNotification"),
        {{QStringLiteral("taskId"), QVariant::fromValue(*id)}});
}
