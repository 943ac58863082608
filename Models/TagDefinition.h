#pragma once

#include "Models/JSONCodingDeclarations.h"

#include <QString>
#include <QUuid>

#include <optional>

// One tag a list offers; tasks refer to it by `id`.
struct TagDefinition
{
    QUuid id;
    QString name;
    QString color; // "#RRGGBB"
    std::optional<QString> description;

    bool operator==(const TagDefinition &) const = default;
};

size_t qHash(const TagDefinition &tag, size_t seed = 0);

template<>
struct JsonCoding<TagDefinition>
{
    static boost::json::value encode(const TagDefinition &tag, const CodingContext &context);
    static TagDefinition decode(const boost::json::value &value, const CodingContext &context);
};
