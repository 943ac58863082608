#pragma once

#include <QDateTime>
#include <QHashFunctions>

#include <compare>

// A point in time, held as seconds since 2001-01-01 00:00:00 UTC. That is the form the task
// files store, so a value read from a file is written back bit for bit.
class Date
{
public:
    static constexpr double secondsFrom1970ToReferenceDate = 978307200.0;

    constexpr Date() = default;

    static constexpr Date fromTimeIntervalSinceReferenceDate(double seconds)
    {
        return Date(seconds);
    }
    static constexpr Date fromTimeIntervalSince1970(double seconds)
    {
        return Date(seconds - secondsFrom1970ToReferenceDate);
    }
    static Date fromDateTime(const QDateTime &dateTime);

    constexpr double timeIntervalSinceReferenceDate() const { return m_seconds; }
    constexpr double timeIntervalSince1970() const
    {
        return m_seconds + secondsFrom1970ToReferenceDate;
    }
    constexpr double timeIntervalSince(Date other) const { return m_seconds - other.m_seconds; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(m_seconds + seconds); }

    // Millisecond precision, in UTC; convert with toTimeZone()/toLocalTime() for display.
    QDateTime toDateTime() const;

    constexpr auto operator<=>(const Date &) const = default;

private:
    constexpr explicit Date(double seconds) : m_seconds(seconds) { }

    double m_seconds = 0.0;
};

inline size_t qHash(Date date, size_t seed = 0) noexcept
{
    return qHash(date.timeIntervalSinceReferenceDate(), seed);
}
