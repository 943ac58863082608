#pragma once

#include "Models/RawValueEnum.h"

// An event's visibility to others, in Google Calendar's words. Three of the words are C++
// keywords, so those cases carry a trailing underscore; the stored texts are the plain words.
enum class EventVisibility { default_, public_, private_, confidential };

template<>
struct RawValueTable<EventVisibility>
{
    static constexpr const char *typeName = "EventVisibility";
    static constexpr std::array<RawValueEntry<EventVisibility>, 4> entries = {{
        {EventVisibility::default_, "default"},
        {EventVisibility::public_, "public"},
        {EventVisibility::private_, "private"},
        {EventVisibility::confidential, "confidential"},
    }};
};
