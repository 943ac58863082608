#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed file operation of a store: what went wrong, in words fit for the console line that
// reports it.
class StorageError : public std::exception
{
public:
    explicit StorageError(QString description) : m_description(std::move(description)) { }

    const QString &description() const { return m_description; }
    const char *what() const noexcept override;

private:
    QString m_description;
    mutable QByteArray m_what;
};
