#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of the chat store's database: opening, reading or writing it.
class PersistentStoreError : public std::exception
{
public:
    explicit PersistentStoreError(QString description);

    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};
