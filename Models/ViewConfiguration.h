#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Models/ViewType.h"

#include <QHash>
#include <QSet>
#include <QUuid>

// How a list is displayed. Written when a list is made; widths are keyed by definition id.
struct ViewConfiguration
{
    ViewType viewType = ViewType::table;
    QSet<QUuid> visiblePropertyIds;
    QHash<QUuid, double> columnWidths;
    double rowHeight = 0.0;

    bool operator==(const ViewConfiguration &) const = default;
};

size_t qHash(const ViewConfiguration &configuration, size_t seed = 0);

template<>
struct JsonCoding<ViewConfiguration>
{
    static boost::json::value encode(
        const ViewConfiguration &configuration, const CodingContext &context);
    static ViewConfiguration decode(const boost::json::value &value, const CodingContext &context);
};
