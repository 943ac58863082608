#include "Services/Persistence/PersistentStoreError.h"

PersistentStoreError::PersistentStoreError(QString description)
    : m_description(std::move(description)), m_what(m_description.toUtf8())
{ }
