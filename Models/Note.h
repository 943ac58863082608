#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Utilities/Date.h"

#include <QString>
#include <QStringList>
#include <QUuid>

// One free-text note. Notes are told apart by id only, so the record offers no equality.
struct Note
{
    QUuid id;
    QString title;
    QString content;
    // Free words in the user's order; duplicates are the user's to keep.
    QStringList tags;
    Date createdAt;
    Date modifiedAt;
    bool isArchived = false;
};

template<>
struct JsonCoding<Note>
{
    static boost::json::value encode(const Note &note, const CodingContext &context);
    static Note decode(const boost::json::value &value, const CodingContext &context);
};
