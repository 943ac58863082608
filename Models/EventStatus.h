#pragma once

#include "Models/RawValueEnum.h"

// An event's confirmation state, in Google Calendar's words.
enum class EventStatus { confirmed, tentative, cancelled };

template<>
struct RawValueTable<EventStatus>
{
    static constexpr const char *typeName = "EventStatus";
    static constexpr std::array<RawValueEntry<EventStatus>, 3> entries = {{
        {EventStatus::confirmed, "confirmed"},
        {EventStatus::tentative, "tentative"},
        {EventStatus::cancelled, "cancelled"},
    }};
};
