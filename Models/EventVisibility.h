#pragma once

#include "Utilities/RawValueEnum.h"

// An event's visibility to others, in Google Calendar's words. Three of the words are C++
// keywords, so those cases carry a trailing underscore; the stored texts are the plain words.
enum class EventVisibility { default_, public_, private_, confidential };

template<>
struct RawValueTable<EventVisibility>
{
    static constexpr std::string_view typeName = "EventVisibility";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 4> rawValues
        = {"default", "public", "private", "confidential"};
};

inline size_t qHash(EventVisibility value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}
