#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Models/PropertyOptions.h"
#include "Models/PropertyType.h"
#include "Models/PropertyValue.h"

#include <QString>
#include <QUuid>

#include <optional>

// One typed property of a list's schema. Tasks store their value under `name`; sort and
// filter settings and column widths refer to `id`.
struct PropertyDefinition
{
    QUuid id;
    QString name;
    PropertyType type = PropertyType::text;
    std::optional<PropertyOptions> options;
    bool isRequired = false;
    bool isSystem = false; // built-in definitions a list never removes
    std::optional<PropertyValue> defaultValue;
    double width = 0.0; // column width in points until the user resizes it

    bool operator==(const PropertyDefinition &) const = default;
};

size_t qHash(const PropertyDefinition &definition, size_t seed = 0);

template<>
struct JsonCoding<PropertyDefinition>
{
    static boost::json::value encode(
        const PropertyDefinition &definition, const CodingContext &context);
    static PropertyDefinition decode(const boost::json::value &value, const CodingContext &context);
};
