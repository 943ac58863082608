/*
 * Serves the time and timers from the system or from one process-wide manual state. In manual mode
 * a started ClockTimer enters a shared list, and advance() fires the list's due timers deadline by
 * deadline. A timer picks its source when it starts, so setManual() has to come before start() for
 * advance() to reach it.
 */
#include "Utilities/Clock.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct ManualTime
{
    bool enabled = false;
    Date now;
    std::vector<ClockTimer *> timers;
};

ManualTime &manualTime()
{
    static ManualTime state;
    return state;
}

void unregisterTimer(ClockTimer *timer)
{
    auto &timers = manualTime().timers;
    timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
}

} // namespace

Date Clock::now()
{
    if (manualTime().enabled)
        return manualTime().now;
    return Date::fromTimeIntervalSince1970(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

void Clock::setManual(Date start)
{
    manualTime().enabled = true;
    manualTime().now = start;
}

void Clock::advance(double seconds)
{
    ManualTime &state = manualTime();
    if (!state.enabled)
        return;
    const Date target = state.now.addingTimeInterval(seconds);
    // The search starts afresh after each firing, because a slot may start, stop or destroy timers
    // and so change the list. With equal deadlines the timer started first wins. A repeating 3 s
    // timer started at 0 fires at 3, 6 and 9 in advance(10), and time then ends at 10.
    for (;;) {
        ClockTimer *next = nullptr;
        for (ClockTimer *timer : state.timers) {
            if (timer->m_manualActive && timer->m_deadline <= target
                && (!next || timer->m_deadline < next->m_deadline))
                next = timer;
        }
        if (!next)
            break;
        // Time moves before the signal, so a slot that reads Clock::now() sees its own deadline.
        // The maximum keeps time from running back when the deadline is already past.
        state.now = std::max(state.now, next->m_deadline);
        next->fireManual();
    }
    state.now = target;
}

void Clock::reset()
{
    ManualTime &state = manualTime();
    for (ClockTimer *timer : state.timers)
        timer->m_manualActive = false;
    state.timers.clear();
    state.enabled = false;
}

bool Clock::isManual()
{
    return manualTime().enabled;
}

ClockTimer::ClockTimer(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
}

ClockTimer::~ClockTimer()
{
    // A destroyed timer must leave the list, or advance() would follow a dangling pointer.
    unregisterTimer(this);
}

void ClockTimer::start(double seconds)
{
    m_interval = seconds;
    start();
}

void ClockTimer::start()
{
    // Stopping first keeps a restarted timer from entering the list twice.
    stop();
    if (Clock::isManual()) {
        m_manualActive = true;
        m_deadline = Clock::now().addingTimeInterval(std::max(0.0, m_interval));
        manualTime().timers.push_back(this);
        return;
    }
    m_timer.setSingleShot(m_singleShot);
    // QTimer takes an int of milliseconds: 1.5 s becomes 1500, a negative interval 0, and anything
    // over INT_MAX (about 24.8 days) is cut to it.
    m_timer.start(int(std::clamp(std::llround(m_interval * 1000.0), 0LL, qint64(INT_MAX))));
}

void ClockTimer::stop()
{
    m_timer.stop();
    if (m_manualActive) {
        m_manualActive = false;
        unregisterTimer(this);
    }
}

bool ClockTimer::isActive() const
{
    return m_manualActive || m_timer.isActive();
}

double ClockTimer::remaining() const
{
    if (m_manualActive)
        return std::max(0.0, m_deadline.timeIntervalSince(Clock::now()));
    if (m_timer.isActive())
        return m_timer.remainingTime() / 1000.0;
    return -1.0;
}

void ClockTimer::fireManual()
{
    if (m_singleShot) {
        // Stopped before the signal goes out, so a slot can start the timer again.
        stop();
    } else {
        // Next deadline from the one just passed, so a repeating timer keeps its rhythm;
        // an interval of zero would fire forever within one advance().
        m_deadline = m_deadline.addingTimeInterval(std::max(m_interval, 0.001));
    }
    Q_EMIT timeout();
}

void ClockTimer::singleShot(double seconds, QObject *context, std::function<void()> function)
{
    auto *timer = new ClockTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, timer, [timer, function = std::move(function)] {
        // The timer is still emitting here, so its deletion waits for the event loop.
        timer->deleteLater();
        function();
    });
    timer->start(seconds);
}
