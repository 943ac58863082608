/*
 * Hashes a list's display settings and converts them to and from JSON. All three functions cover
 * the same four fields, so a new field has to be added to each of them.
 */
#include "Models/ViewConfiguration.h"

#include "Models/JSONCoding.h"
#include "Models/JsonNumber.h"
#include "Models/RecordHasher.h"

size_t qHash(const ViewConfiguration &configuration, size_t seed)
{
    // Equal configurations must hash alike, so only fields that operator== compares may go in
    // here.
    return RecordHasher(seed)
        .add(configuration.viewType)
        .add(configuration.visiblePropertyIds)
        .add(configuration.columnWidths)
        .add(configuration.rowHeight)
        .result();
}

boost::json::value JsonCoding<ViewConfiguration>::encode(
    const ViewConfiguration &configuration, const CodingContext &context)
{
    JsonObjectWriter writer(context, 4);
    writer.add("viewType", configuration.viewType);
    writer.add("visiblePropertyIds", configuration.visiblePropertyIds);
    // Widths form one flat array of alternating id and width: two columns give [id1, width1, id2,
    // width2]. The pairs follow the hash's iteration order, which is not fixed.
    boost::json::array widths(context.storage);
    // Two elements per column, so three columns reserve six.
    widths.reserve(std::size_t(configuration.columnWidths.size()) * 2);
    for (auto it = configuration.columnWidths.cbegin(); it != configuration.columnWidths.cend();
         ++it) {
        widths.push_back(JsonCoding<QUuid>::encode(it.key(), context));
        widths.push_back(jsonNumber(it.value(), context));
    }
    writer.addValue("columnWidths", std::move(widths));
    writer.addValue("rowHeight", jsonNumber(configuration.rowHeight, context));
    return writer.take();
}

ViewConfiguration JsonCoding<ViewConfiguration>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    ViewConfiguration configuration;
    configuration.viewType = reader.required<ViewType>("viewType");
    configuration.visiblePropertyIds = reader.required<QSet<QUuid>>("visiblePropertyIds");
    configuration.columnWidths = reader.required<QHash<QUuid, double>>("columnWidths");
    configuration.rowHeight = reader.required<double>("rowHeight");
    return configuration;
}
