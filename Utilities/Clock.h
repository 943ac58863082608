#pragma once

#include "Utilities/Date.h"

#include <QObject>
#include <QTimer>

#include <functional>

// The one source of "now" and of timers. In production it is the system clock and QTimer;
// tests switch it to manual time and advance it, so timeouts of minutes or days are tested
// without sleeping.
class Clock
{
public:
    static Date now();

    // --- for tests -------------------------------------------------------------------------
    // Freezes time at start; from then on only advance() moves it.
    static void setManual(Date start);
    // Moves manual time forward, firing every ClockTimer that falls due on the way, in order.
    static void advance(double seconds);
    // Back to the system clock. Timers started in manual time are dropped.
    static void reset();
    static bool isManual();
};

// A timer measured on the Clock: a QTimer in system time, a deadline in manual time.
class ClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit ClockTimer(QObject *parent = nullptr);
    ~ClockTimer() override;

    void setInterval(double seconds) { m_interval = seconds; }
    double interval() const { return m_interval; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

    void start();
    void start(double seconds);
    void stop();
    bool isActive() const;
    // Seconds until the timer fires, or a negative number when it is not running.
    double remaining() const;

    // Calls function once after the given seconds, unless context is destroyed first.
    static void singleShot(double seconds, QObject *context, std::function<void()> function);

Q_SIGNALS:
    void timeout();

private:
    friend class Clock;
    void fireManual();

    QTimer m_timer;
    double m_interval = 0.0;
    bool m_singleShot = false;
    bool m_manualActive = false;
    Date m_deadline;
};
