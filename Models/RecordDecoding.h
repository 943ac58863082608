#pragma once

// Number readers for the records. The JSON parser turns an out-of-range literal such as 1e400
// into infinity; such a value has no JSON form to be written back in, so a record holding one
// is refused when it is read instead of failing later, when it is saved.

#include "Models/JSONCoding.h"
#include "Utilities/Date.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace RecordDecoding {

inline double checkedFinite(double value, std::string_view key)
{
    if (std::isfinite(value))
        return value;
    DecodingError error(QStringLiteral("the number is out of range"));
    error.prependKey(key);
    throw error;
}

inline Date requiredDate(const JsonObjectReader &reader, std::string_view key)
{
    const Date date = reader.required<Date>(key);
    checkedFinite(date.timeIntervalSinceReferenceDate(), key);
    return date;
}

inline std::optional<Date> optionalDate(const JsonObjectReader &reader, std::string_view key)
{
    const std::optional<Date> date = reader.optional<Date>(key);
    if (date)
        checkedFinite(date->timeIntervalSinceReferenceDate(), key);
    return date;
}

inline std::optional<double> optionalNumber(const JsonObjectReader &reader, std::string_view key)
{
    const std::optional<double> number = reader.optional<double>(key);
    if (number)
        checkedFinite(*number, key);
    return number;
}

} // namespace RecordDecoding
