#pragma once

#include "Models/JSONCoding.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One tool offered to the chat model, in the chat API's function-tool form: a function name,
// prose for the model and a restricted JSON Schema of its arguments object.
struct ToolDescriptor
{
    struct PropertyDescriptor
    {
        // Written as "string" or "boolean", the nullable kinds as a two-element array with
        // "null" second.
        enum class PropertyType { string, boolean, stringOrNull, booleanOrNull };

        PropertyType type = PropertyType::string;
        std::optional<QString> description;
    };

    struct ParameterSchema
    {
        QString type;
        // Keyed by argument name; encoded in key order so the same schema gives the same text.
        QMap<QString, PropertyDescriptor> properties;
        QStringList required;
    };

    struct FunctionDescriptor
    {
        QString name;
        QString description;
        ParameterSchema parameters;
    };

    QString type;
    FunctionDescriptor function;
};

template<>
struct JsonCoding<ToolDescriptor::PropertyDescriptor::PropertyType>
{
    using PropertyType = ToolDescriptor::PropertyDescriptor::PropertyType;
    static boost::json::value encode(PropertyType type, const CodingContext &context);
    static PropertyType decode(const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<ToolDescriptor::PropertyDescriptor>
{
    static boost::json::value encode(
        const ToolDescriptor::PropertyDescriptor &property, const CodingContext &context);
    static ToolDescriptor::PropertyDescriptor decode(
        const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<ToolDescriptor::ParameterSchema>
{
    static boost::json::value encode(
        const ToolDescriptor::ParameterSchema &schema, const CodingContext &context);
    static ToolDescriptor::ParameterSchema decode(
        const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<ToolDescriptor::FunctionDescriptor>
{
    static boost::json::value encode(
        const ToolDescriptor::FunctionDescriptor &function, const CodingContext &context);
    static ToolDescriptor::FunctionDescriptor decode(
        const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<ToolDescriptor>
{
    static boost::json::value encode(const ToolDescriptor &tool, const CodingContext &context);
    static ToolDescriptor decode(const boost::json::value &value, const CodingContext &context);
};
