#pragma once

#include "Models/JSONCodingDeclarations.h"

#include <QString>
#include <QUuid>

#include <optional>

// One choice of a select or multi-select property; a select value stores `value`, not `id`.
struct SelectOption
{
    QUuid id;
    QString value;
    std::optional<QString> color; // "#RRGGBB"

    bool operator==(const SelectOption &) const = default;
};

size_t qHash(const SelectOption &option, size_t seed = 0);

template<>
struct JsonCoding<SelectOption>
{
    static boost::json::value encode(const SelectOption &option, const CodingContext &context);
    static SelectOption decode(const boost::json::value &value, const CodingContext &context);
};
