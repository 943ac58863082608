#include "Services/Persistence/StorageError.h"

const char *StorageError::what() const noexcept
{
    if (m_what.isEmpty())
        m_what = m_description.toUtf8();
    return m_what.constData();
}
