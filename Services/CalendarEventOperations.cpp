/*
 * Supplies the default restore, which hands the event to the subclass's createEvent and passes on
 * its answer.
 */
#include "Services/CalendarEventOperations.h"

QCoro::Task<bool> CalendarEventOperations::restoreDeletedEvent(CalendarEvent event)
{
    auto creation = createEvent(std::move(event));
    const bool created = co_await std::move(creation);
    co_return created;
}
