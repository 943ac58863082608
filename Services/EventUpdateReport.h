#pragma once

#include "Models/CalendarEventField.h"

// What an update of a stored event did with the members the user changed: those written, and
// those left as another device or program had meanwhile changed them.
struct EventUpdateReport
{
    CalendarEventFields applied;
    CalendarEventFields notApplied;
};
