#pragma once

#include "Platform/SystemCalendarStore/IcsTimeZones.h"
#include "Platform/SystemEvent.h"

namespace ics {

// One decoded VEVENT with what expansion needs beside the public fields.
struct DecodedEvent
{
    SystemEvent event;
    icaltimetype start = icaltime_null_time(); // naive local fields of DTSTART
    TimeContext startContext;
    TimeContext endContext;
    qint64 wallDuration = 0; // seconds (timed) or days (all-day) from start to end
    bool endInStartZone = true;
    qint64 exactDuration = 0; // milliseconds, when DTEND has another zone
};

} // namespace ics
