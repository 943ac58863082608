/*
 * Gives the chat store's error its text, as a QString and as the bytes behind what().
 */
#include "Services/Persistence/CoreDataError.h"

// description() reads m_code, so m_code must stay declared before m_what.
CoreDataError::CoreDataError(Code code) : m_code(code), m_what(description().toUtf8())
{ }

QString CoreDataError::description() const
{
    switch (m_code) {
    case Code::storeURLNotFound: break;
    }
    return QStringLiteral("storeURLNotFound");
}

const char *CoreDataError::what() const noexcept
{
    return m_what.constData();
}
