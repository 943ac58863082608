#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Utilities/Date.h"

#include <QString>
#include <QUuid>

#include <optional>

// One block of the ideal week. The record checks nothing about its span: a block whose end
// precedes its start is kept as it was made.
struct IdealBlock
{
    QUuid id;
    QString title;
    Date startTime;
    Date endTime;
    QString colorHex;
    std::optional<QUuid> taskListId;
    Date createdAt;
    Date updatedAt;

    bool operator==(const IdealBlock &) const = default;
};

size_t qHash(const IdealBlock &block, size_t seed = 0);

template<>
struct JsonCoding<IdealBlock>
{
    static boost::json::value encode(const IdealBlock &block, const CodingContext &context);
    static IdealBlock decode(const boost::json::value &value, const CodingContext &context);
};
