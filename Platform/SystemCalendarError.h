#pragma once

#include <QString>

#include <exception>

// What the system calendar store throws; the calendar service turns it into its own error.
class SystemCalendarError : public std::exception
{
public:
    enum class Kind {
        accessDenied, // the calendars folder cannot be created or used
        notFound, // no event or calendar with that identifier
        readOnly, // the calendar's folder cannot be written
        invalidEvent, // e.g. an end before the start, a rule libical cannot read
        writeFailed, // the file could not be written or removed
        changedElsewhere, // the event's file changed since the copy being saved was read
    };

    SystemCalendarError(Kind kind, QString message)
        : m_kind(kind), m_message(std::move(message)), m_utf8(m_message.toUtf8())
    { }

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_utf8;
};
