/*
 * Brings a deleted event back by creating it again, passing on createEvent's result.
 */
#include "Features/Calendar/CalendarEventOperations.h"

QCoro::Task<bool> CalendarEventOperations::restoreDeletedEvent(CalendarEvent event)
{
    const bool created = co_await createEvent(std::move(event));
    co_return created;
}
