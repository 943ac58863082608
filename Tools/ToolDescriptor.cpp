/*
 * Converts tool descriptors to and from JSON, one JsonCoding specialisation for each level of
 * nesting. A tool holds a function, the function holds a parameter schema, and the schema holds
 * properties whose types are written as a word or as an array of words. Encoding passes the same
 * context down through the levels, so the JSON values built here use its storage. Decoding mirrors
 * this and throws DecodingError for a property type it does not know.
 */
#include "Tools/ToolDescriptor.h"

namespace {

using PropertyType = ToolDescriptor::PropertyDescriptor::PropertyType;

// The array is created in the context's storage and its elements take that storage over, so the
// result can be moved into the surrounding document without a copy.
boost::json::value nullableKind(const char *kind, const CodingContext &context)
{
    boost::json::array array(context.storage);
    array.emplace_back(kind);
    array.emplace_back("null");
    return array;
}

// The elements must all be strings, since as_string() throws on any other kind; decode() makes
// sure of that before it calls this.
bool containsWord(const boost::json::array &array, std::string_view word)
{
    for (const boost::json::value &element : array) {
        if (element.as_string() == word)
            return true;
    }
    return false;
}

} // namespace

boost::json::value JsonCoding<PropertyType>::encode(PropertyType type, const CodingContext &context)
{
    switch (type) {
    case PropertyType::string: return boost::json::string("string", context.storage);
    case PropertyType::boolean: return boost::json::string("boolean", context.storage);
    case PropertyType::stringOrNull: return nullableKind("string", context);
    // The last kind leaves the switch instead of returning, so that the function ends in a return
    // on every path.
    case PropertyType::booleanOrNull: break;
    }
    return nullableKind("boolean", context);
}

// Accepts more forms than encode() writes: the words of an array may stand in either order, so
// ["null", "string"] is read as stringOrNull and would be written again as ["string", "null"]. A
// single word outside the two known ones, such as "integer", is refused.
PropertyType JsonCoding<PropertyType>::decode(
    const boost::json::value &value, const CodingContext &)
{
    if (const boost::json::string *word = value.if_string()) {
        if (*word == "string")
            return PropertyType::string;
        if (*word == "boolean")
            return PropertyType::boolean;
        throw DecodingError(QStringLiteral("Invalid property type"));
    }
    const boost::json::array *array = value.if_array();
    // Starts false when the value is not an array, so passing the test below also proves that the
    // pointer may be dereferenced. An empty array passes it too and is refused at the end, because
    // it holds no "null".
    bool allStrings = array != nullptr;
    if (array) {
        for (const boost::json::value &element : *array)
            allStrings = allStrings && element.is_string();
    }
    if (!allStrings)
        throw DecodingError(QStringLiteral("Unable to decode property type"));
    const bool nullable = containsWord(*array, "null");
    // Without "null" neither array form matches, so ["string"] is refused although the plain word
    // is accepted. "string" is looked for first and wins if the array also names "boolean".
    if (nullable && containsWord(*array, "string"))
        return PropertyType::stringOrNull;
    if (nullable && containsWord(*array, "boolean"))
        return PropertyType::booleanOrNull;
    throw DecodingError(QStringLiteral("Invalid property type array"));
}

boost::json::value JsonCoding<ToolDescriptor::PropertyDescriptor>::encode(
    const ToolDescriptor::PropertyDescriptor &property, const CodingContext &context)
{
    JsonObjectWriter writer(context, 2);
    writer.add("type", property.type);
    writer.addOptional("description", property.description);
    return writer.take();
}

ToolDescriptor::PropertyDescriptor JsonCoding<ToolDescriptor::PropertyDescriptor>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    ToolDescriptor::PropertyDescriptor property;
    property.type = reader.required<PropertyType>("type");
    property.description = reader.optional<QString>("description");
    return property;
}

boost::json::value JsonCoding<ToolDescriptor::ParameterSchema>::encode(
    const ToolDescriptor::ParameterSchema &schema, const CodingContext &context)
{
    JsonObjectWriter writer(context, 3);
    writer.add("type", schema.type);
    boost::json::object properties(context.storage);
    for (auto it = schema.properties.cbegin(); it != schema.properties.cend(); ++it) {
        // The key bytes need a name because the view passed on points into them; the object copies
        // the key when it inserts it.
        const QByteArray name = it.key().toUtf8();
        properties.insert_or_assign(std::string_view(name.constData(), std::size_t(name.size())),
            encodeJson(it.value(), context));
    }
    // The finished object is moved out here, so nothing may be added to properties after this
    // line.
    writer.addValue("properties", std::move(properties));
    writer.add("required", schema.required);
    return writer.take();
}

ToolDescriptor::ParameterSchema JsonCoding<ToolDescriptor::ParameterSchema>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    ToolDescriptor::ParameterSchema schema;
    schema.type = reader.required<QString>("type");
    const auto properties
        = reader.required<QHash<QString, ToolDescriptor::PropertyDescriptor>>("properties");
    // The hash has no dependable order. Copying its entries into the map sorts them by name, so a
    // decoded schema is encoded in the same key order as one built in code.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        schema.properties.insert(it.key(), it.value());
    schema.required = reader.required<QStringList>("required");
    return schema;
}

boost::json::value JsonCoding<ToolDescriptor::FunctionDescriptor>::encode(
    const ToolDescriptor::FunctionDescriptor &function, const CodingContext &context)
{
    JsonObjectWriter writer(context, 3);
    writer.add("name", function.name);
    writer.add("description", function.description);
    writer.add("parameters", function.parameters);
    return writer.take();
}

ToolDescriptor::FunctionDescriptor JsonCoding<ToolDescriptor::FunctionDescriptor>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    ToolDescriptor::FunctionDescriptor function;
    function.name = reader.required<QString>("name");
    // Required here, whereas the description of a single property may be absent.
    function.description = reader.required<QString>("description");
    function.parameters = reader.required<ToolDescriptor::ParameterSchema>("parameters");
    return function;
}

boost::json::value JsonCoding<ToolDescriptor>::encode(
    const ToolDescriptor &tool, const CodingContext &context)
{
    JsonObjectWriter writer(context, 2);
    writer.add("type", tool.type);
    writer.add("function", tool.function);
    return writer.take();
}

ToolDescriptor JsonCoding<ToolDescriptor>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    ToolDescriptor tool;
    // The type is kept as the text it came in; a value other than "function" is not refused.
    tool.type = reader.required<QString>("type");
    tool.function = reader.required<ToolDescriptor::FunctionDescriptor>("function");
    return tool;
}
