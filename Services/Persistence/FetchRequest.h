#pragma once

#include <QList>
#include <QString>

// What to read from the chat store: every object of one entity, in the given order.
struct FetchRequest
{
    struct SortDescriptor
    {
        QString key;
        bool ascending = true;
    };

    QString entityName;
    QList<SortDescriptor> sortDescriptors;
};
