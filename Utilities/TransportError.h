#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A request that got no HTTP answer at all (no connection, time-out, cancelled). The calendar
// client passes it on as it is rather than wrapping it, so callers can tell "offline" from
// "Google said no".
class TransportError : public std::exception
{
public:
    // code: the QNetworkReply::NetworkError number.
    TransportError(int code, QString description)
        : m_code(code), m_description(std::move(description)), m_what(m_description.toUtf8())
    { }

    int code() const { return m_code; }
    const QString &localizedDescription() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_code;
    QString m_description;
    QByteArray m_what;
};
