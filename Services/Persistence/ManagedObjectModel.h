#pragma once

#include <QStringList>

// The chat store's schema as it is built in code: the statements that create it in an empty
// database, and one probe per entity that fails when an existing database does not fit.
struct ManagedObjectModel
{
    int version = 1;
    QStringList entityNames;
    QStringList createStatements;
    QStringList probeStatements;
};
