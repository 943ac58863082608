/*
 * Shows notifications through the desktop's D-Bus notification service. A request without a
 * trigger is delivered at once; one with a trigger waits in m_pending with its own timer until its
 * time of day comes. Delivery asks the delegate how to present the request, sends it, and files
 * its user info in m_shown under the id the service returned. That id later leads a click back to
 * the delegate, until the service reports the notification closed.
 */
#include "Platform/DesktopNotificationCenter.h"

#include "Platform/NotificationError.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroDBusPendingReply>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotificationCenter::DesktopNotificationCenter(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
    // The slots are looked up by their signature text, so their parameter types must match the
    // signal's arguments: an unsigned id and a string here, two unsigned numbers below.
    m_bus.connect(serviceName(), objectPath(), interfaceName, QStringLiteral("ActionInvoked"), this,
        SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(serviceName(), objectPath(), interfaceName, QStringLiteral("NotificationClosed"),
        this, SLOT(onNotificationClosed(uint, uint)));
}

DesktopNotificationCenter::~DesktopNotificationCenter() = default;

DesktopNotificationCenter &DesktopNotificationCenter::current()
{
    // Created on first use and never deleted, so it stays valid while other static objects are
    // torn down.
    static DesktopNotificationCenter *instance = new DesktopNotificationCenter;
    return *instance;
}

QCoro::Task<bool> DesktopNotificationCenter::requestAuthorization()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        serviceName(), objectPath(), interfaceName, QStringLiteral("GetServerInformation"));
    // Only whether the service answers matters here; the server details in the reply are not read.
    // An error reply becomes a NotificationError.
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw NotificationError(reply.errorMessage());
    co_return true;
}

QCoro::Task<void> DesktopNotificationCenter::add(NotificationRequest request)
{
    // An immediate delivery is awaited, so its error reaches the caller. A scheduled request
    // returns as soon as its timer is set.
    if (!request.trigger) {
        co_await deliver(std::move(request));
        co_return;
    }
    auto pending = std::make_shared<Pending>();
    pending->request = std::move(request);
    m_pending.push_back(pending);
    schedule(*pending);
}

void DesktopNotificationCenter::removePendingNotificationRequests(const QStringList &identifiers)
{
    // Drops every waiting entry whose identifier is listed; notifications already sent are not
    // withdrawn.
    m_pending.removeIf([&](const std::shared_ptr<Pending> &pending) {
        return identifiers.contains(pending->request.identifier);
    });
}

QList<NotificationRequest> DesktopNotificationCenter::pendingNotificationRequests() const
{
    QList<NotificationRequest> requests;
    for (const std::shared_ptr<Pending> &pending : m_pending)
        requests << pending->request;
    return requests;
}

double DesktopNotificationCenter::secondsUntil(const NotificationCalendarTrigger &trigger)
{
    const QDateTime now = Clock::now().toDateTime().toLocalTime();
    QDateTime next(now.date(), QTime(trigger.hour, trigger.minute), Qt::LocalTime);
    // A time equal to now counts as passed. At 08:30 a 09:00 trigger gives 1800 seconds; at
    // exactly 09:00 it moves to tomorrow. The next day is built as a local date and time, so a
    // clock change in between is counted.
    if (next <= now)
        next = QDateTime(now.date().addDays(1), QTime(trigger.hour, trigger.minute), Qt::LocalTime);
    return Date::fromDateTime(next).timeIntervalSince(Clock::now());
}

void DesktopNotificationCenter::schedule(Pending &pending)
{
    pending.timer = std::make_unique<ClockTimer>();
    pending.timer->setSingleShot(true);
    ClockTimer *timer = pending.timer.get();
    connect(timer, &ClockTimer::timeout, this, [this, timer] {
        // The timer's address serves only to find its entry; an entry no longer in the list is not
        // delivered.
        const auto found = std::find_if(m_pending.begin(), m_pending.end(),
            [&](const std::shared_ptr<Pending> &each) { return each->timer.get() == timer; });
        if (found == m_pending.end())
            return;
        // This shared pointer keeps the entry alive after the erase below, since its request is
        // still read.
        const std::shared_ptr<Pending> due = *found;
        // A repeating entry is set for its next time before delivery starts, so a refused delivery
        // does not end the series.
        if (due->request.trigger->repeats)
            schedule(*due);
        else
            m_pending.erase(found);
        // The trigger is cleared on a copy, because a repeating entry still needs its own.
        NotificationRequest request = due->request;
        request.trigger.reset();
        // Nobody waits for a scheduled delivery; a refusal is logged.
        DetachedTask::start(deliver(std::move(request)), lcGeneral,
            QStringLiteral("Delivering a scheduled notification"));
    });
    timer->start(secondsUntil(*pending.request.trigger));
}

QCoro::Task<void> DesktopNotificationCenter::deliver(NotificationRequest request)
{
    // The object may be destroyed while the reply is awaited; this pointer then turns null, and
    // m_shown must not be touched.
    QPointer<DesktopNotificationCenter> self(this);
    UserNotificationCenterDelegate::PresentationOptions options
        = UserNotificationCenterDelegate::PresentationOption::banner
        | UserNotificationCenterDelegate::PresentationOption::sound;
    if (m_delegate)
        options = m_delegate->willPresent(request.content.userInfo);
    // Without the banner option nothing is sent, even when sound is allowed.
    if (!options.testFlag(UserNotificationCenterDelegate::PresentationOption::banner))
        co_return;

    QVariantMap hints;
    if (request.content.defaultSound
        && options.testFlag(UserNotificationCenterDelegate::PresentationOption::sound))
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    QDBusMessage call = QDBusMessage::createMethodCall(
        serviceName(), objectPath(), interfaceName, QStringLiteral("Notify"));
    // The order is fixed by the Notify method: 0 replaces no earlier notification, actions are
    // listed as key and label pairs, and -1 leaves the display time to the server.
    call << QStringLiteral("Tovrela") << uint(0) << QString() << request.content.title
         << request.content.body << QStringList {QStringLiteral("default"), QStringLiteral("Open")}
         << hints << int(-1);
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw NotificationError(reply.errorMessage());
    if (!self || reply.arguments().isEmpty())
        co_return;
    // Kept by the id the service assigned, which its later signals carry.
    m_shown.insert(reply.arguments().first().toUInt(), request.content.userInfo);
}

void DesktopNotificationCenter::onActionInvoked(uint id, const QString &actionKey)
{
    Q_UNUSED(actionKey);
    const auto found = m_shown.constFind(id);
    if (found == m_shown.cend())
        return; // another program's notification
    // Copied out first, so the delegate's work cannot invalidate what it was given. The entry
    // stays until the close signal arrives.
    const QVariantMap userInfo = *found;
    if (m_delegate)
        m_delegate->didReceive(userInfo);
}

void DesktopNotificationCenter::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    // Ids that were never stored are ignored by remove, so other programs' notifications need no
    // check.
    m_shown.remove(id);
}
