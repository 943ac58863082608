/*
 * Codes an enumeration as its table text, either through a JSON value with encode and decode or
 * straight into a text writer with write.
 */
#pragma once

// The JSON form of an enumeration with stored texts: its raw text, read back exactly.

#include "Models/JSONCoding.h"
#include "Utilities/RawValueEnum.h"

template<RawValueEnum E>
struct JsonCoding<E>
{
    static boost::json::value encode(E value, const CodingContext &context)
    {
        // The string takes its memory from the context's storage rather than the default one.
        return boost::json::string(rawValueView(value), context.storage);
    }

    static void write(JsonTextWriter &writer, E value, const CodingContext &)
    {
        writer.string(rawValueView(value));
    }

    static E decode(const boost::json::value &value, const CodingContext &)
    {
        const boost::json::string *string = value.if_string();
        if (!string)
            JsonDetail::throwTypeMismatch("a string", value);
        const std::string_view text(string->data(), string->size());
        // The comparison is exact: if the table holds "done", the text "Done" finds no entry and
        // ends in the error below, which names the type and the text.
        if (const auto result = fromRawValue<E>(text))
            return *result;
        const std::string_view type = RawValueTable<E>::typeName;
        throw DecodingError(QStringLiteral("data corrupted: cannot make %1 from the value \"%2\"")
                                .arg(QLatin1StringView(type.data(), qsizetype(type.size())),
                                    QString::fromUtf8(text.data(), qsizetype(text.size()))));
    }
};
