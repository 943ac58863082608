#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <exception>

// The chat store's own error: thrown by PersistentContainer::resetPersistentStore() when the
// store has no file location to reset.
class CoreDataError : public std::exception
{
public:
    enum class Code { storeURLNotFound };

    static CoreDataError storeURLNotFound() { return CoreDataError(Code::storeURLNotFound); }

    Code code() const { return m_code; }
    // The case name.
    QString description() const;
    const char *what() const noexcept override;

    friend bool operator==(const CoreDataError &a, const CoreDataError &b)
    {
        return a.m_code == b.m_code;
    }

private:
    explicit CoreDataError(Code code);

    Code m_code;
    QByteArray m_what;
};

inline size_t qHash(const CoreDataError &error, size_t seed = 0) noexcept
{
    return qHash(int(error.code()), seed);
}
