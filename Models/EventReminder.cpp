/*
 * Hashes event reminders and converts them to and from JSON, using both members each time.
 */
#include "Models/EventReminder.h"

#include "Models/JSONCoding.h"
#include "Models/RecordHasher.h"

size_t qHash(const EventReminder &reminder, size_t seed)
{
    return RecordHasher(seed).add(reminder.method).add(reminder.minutes).result();
}

boost::json::value JsonCoding<EventReminder>::encode(
    const EventReminder &reminder, const CodingContext &context)
{
    JsonObjectWriter writer(context, 2);
    writer.add("method", reminder.method);
    writer.add("minutes", reminder.minutes);
    return writer.take();
}

EventReminder JsonCoding<EventReminder>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    EventReminder reminder;
    reminder.method = reader.required<ReminderMethod>("method");
    // Taken as a plain int with no range check here, so -15, a reminder after the start, is kept
    // as it is. A missing value does not fall back to the struct's 10.
    reminder.minutes = reader.required<int>("minutes");
    return reminder;
}
