#pragma once

#include "Models/DateFormat.h"
#include "Models/JSONCodingDeclarations.h"
#include "Models/NumberFormat.h"
#include "Models/SelectOption.h"

#include <QList>
#include <QUuid>

#include <optional>

// The type-specific settings of a property definition; every field is optional.
struct PropertyOptions
{
    std::optional<QList<SelectOption>> selectOptions; // in menu order
    std::optional<NumberFormat> numberFormat;
    std::optional<DateFormat> dateFormat;
    std::optional<QUuid> relationListId;

    bool operator==(const PropertyOptions &) const = default;
};

size_t qHash(const PropertyOptions &options, size_t seed = 0);

template<>
struct JsonCoding<PropertyOptions>
{
    static boost::json::value encode(const PropertyOptions &options, const CodingContext &context);
    static PropertyOptions decode(const boost::json::value &value, const CodingContext &context);
};
