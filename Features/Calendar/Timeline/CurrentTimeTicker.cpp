/*
 * Keeps a local-time "now" fresh with a single-shot timer: each tick reads the clock, reports the
 * change and schedules the next, so every wait is worked out anew.
 */
#include "Features/Calendar/Timeline/CurrentTimeTicker.h"

#include "Utilities/Clock.h"

#include <cmath>

CurrentTimeTicker::CurrentTimeTicker(QObject *parent)
    : QObject(parent), m_now(Clock::now().toDateTime().toLocalTime()), m_timer(new ClockTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &CurrentTimeTicker::tick);
    schedule();
}

void CurrentTimeTicker::setAlignedToMinute(bool aligned)
{
    if (m_alignedToMinute == aligned)
        return;
    m_alignedToMinute = aligned;
    Q_EMIT alignedToMinuteChanged();
    schedule();
}

void CurrentTimeTicker::tick()
{
    m_now = Clock::now().toDateTime().toLocalTime();
    Q_EMIT nowChanged();
    schedule();
}

void CurrentTimeTicker::schedule()
{
    double wait = 60.0;
    if (m_alignedToMinute) {
        const double seconds = Clock::now().timeIntervalSince1970();
        // At 125 seconds the remainder is 5 and the wait 55; exactly on a minute it is 60, never
        // 0.
        wait = 60.0 - std::fmod(seconds, 60.0);
        if (wait <= 0.0 || wait > 60.0)
            wait = 60.0;
    }
    m_timer->start(wait);
}
