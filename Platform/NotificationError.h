#pragma once

#include <QString>

#include <exception>

// A notification request the desktop's notification service did not take.
class NotificationError : public std::exception
{
public:
    explicit NotificationError(QString description) : m_description(std::move(description)) { }

    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return "notification request failed"; }

private:
    QString m_description;
};
