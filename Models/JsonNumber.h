#pragma once

#include "Models/JSONCoding.h"

#include <cmath>

// A double in its JSON form, whole values written as integers ("width": 120, "rowHeight": 44)
// as people reading the files expect; they read back to the same double. -0 and values beyond
// 2^53 stay doubles so nothing is lost. Non-finite values have no JSON form and fail.
inline boost::json::value jsonNumber(double value, const CodingContext &context)
{
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9007199254740992.0
        && !(value == 0.0 && std::signbit(value)))
        return boost::json::value(std::int64_t(value));
    return JsonCoding<double>::encode(value, context);
}
