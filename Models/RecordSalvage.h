#pragma once

#include "Models/JSONCoding.h"

#include <QList>

// An array of records of which some may not decode.
template<typename T>
struct RecordSalvage
{
    QList<T> records;
    // Elements that did not decode as a T.
    qsizetype unreadable = 0;
    // The bytes decoded as they are, with nothing left out or mended.
    bool intact = true;

    // Decodes bytes as an array of T, keeping every element that decodes. Throws DecodingError
    // only when the bytes are no array at all.
    static RecordSalvage decode(const QByteArray &bytes, const JSONDecoder &decoder = {})
    {
        RecordSalvage result;
        try {
            result.records = decoder.decode<QList<T>>(bytes);
            return result;
        } catch (const DecodingError &) {
        }
        result.intact = false;
        boost::json::monotonic_resource arena;
        const CodingContext context {decoder.dateDecodingStrategy};
        const boost::json::value value = parseDamagedJson(bytes, &arena);
        if (!value.is_array())
            JsonDetail::throwTypeMismatch("an array", value);
        for (const boost::json::value &element : value.get_array()) {
            try {
                result.records.push_back(JsonCoding<T>::decode(element, context));
            } catch (const DecodingError &) {
                ++result.unreadable;
            }
        }
        return result;
    }
};
