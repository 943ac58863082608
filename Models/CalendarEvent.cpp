/*
 * Answers time questions about an event, keeps its task-block marking and converts it to and from
 * JSON. The time tests compare the stored instants directly and do not look at isAllDay or the
 * time zone. The marking lives in two metadata entries, written by markAsTaskBlock and read by
 * isTaskBlock and taskListId, so their key texts must stay the same in all three.
 */
#include "Models/CalendarEvent.h"

#include "Models/JSONCoding.h"
#include "Models/RecordDecoding.h"
#include "Utilities/Clock.h"

#include <cmath>
#include <limits>

// A span of 90 seconds gives 1.5 and returns 1; if the end lies 90 seconds before the start, the
// result is -1.
qint64 CalendarEvent::durationMinutes() const
{
    const double minutes = std::trunc(endTime.timeIntervalSince(startTime) / 60.0);
    // NaN compares false with both limits below, so without this test it would reach the integer
    // cast, which is undefined for it.
    if (std::isnan(minutes))
        return 0;
    // 2^63 is exact as a double; anything at or past it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (minutes >= limit)
        return std::numeric_limits<qint64>::max();
    // Strict, unlike the upper test, because -2^63 itself fits in a qint64 while +2^63 does not.
    if (minutes < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(minutes);
}

bool CalendarEvent::conflictsWith(const CalendarEvent &other) const
{
    // For 9:00-10:00 against 10:00-11:00 the first test holds but 10:00 > 10:00 fails, so there is
    // no conflict. Ids are not compared: an event of positive length conflicts with itself, and
    // callers checking a list must skip it.
    return startTime < other.endTime && endTime > other.startTime;
}

bool CalendarEvent::isHappening() const
{
    const Date now = Clock::now();
    return now >= startTime && now <= endTime;
}

// Each of these tests reads the clock itself, so separate calls can straddle a boundary. At one
// instant, and with the start not after the end, exactly one of happening, future and past holds.
bool CalendarEvent::isFuture() const
{
    return startTime > Clock::now();
}

bool CalendarEvent::isPast() const
{
    return endTime < Clock::now();
}

bool CalendarEvent::isTaskBlock() const
{
    // A missing entry yields an empty string, which does not match. The comparison is exact, so
    // "True" would not count.
    return metadata && metadata->value(QStringLiteral("isTaskBlock")) == u"true";
}

// Does not check isTaskBlock: a taskListId entry is read even when the event is not marked as a
// block.
std::optional<QUuid> CalendarEvent::taskListId() const
{
    if (!metadata)
        return std::nullopt;
    const auto it = metadata->constFind(QStringLiteral("taskListId"));
    if (it == metadata->cend())
        return std::nullopt;
    return uuidFromText(QStringView(*it));
}

void CalendarEvent::markAsTaskBlock(const std::optional<QUuid> &listId)
{
    // Works on a copy, or on an empty hash when the event had no metadata, and inserting replaces
    // an existing entry. Marking twice with the same list therefore changes nothing further.
    QHash<QString, QString> entries = metadata.value_or(QHash<QString, QString>());
    entries.insert(QStringLiteral("isTaskBlock"), QStringLiteral("true"));
    // Without a list, no entry is written and a taskListId already present stays as it was.
    if (listId)
        entries.insert(QStringLiteral("taskListId"), uuidText(*listId));
    metadata = std::move(entries);
}

// qHash(CalendarEvent) is defined with the field list it reads (Models/CalendarEventField.cpp).

boost::json::value JsonCoding<CalendarEvent>::encode(
    const CalendarEvent &event, const CodingContext &context)
{
    // Bound member by member, so a new member does not build until it is written here (and
    // read back below).
    const auto &[id, googleEventId, calendarId, title, description, location, startTime, endTime,
        isAllDay, timeZone, recurrenceRule, recurringEventId, organizer, attendees, status,
        visibility, created, updated, etag, color, metadata, isLocalOnly, needsMigration, localId,
        reminders]
        = event;
    // The bindings above go by position, not by name. Swapping two members of the same type in the
    // struct, such as etag and color, would still build but store each under the other's key. The
    // count of 25 must grow with the members.
    JsonObjectWriter writer(context, 25);
    writer.add("id", id);
    writer.addOptional("googleEventId", googleEventId);
    writer.addOptional("calendarId", calendarId);
    writer.add("title", title);
    writer.addOptional("description", description);
    writer.addOptional("location", location);
    writer.add("startTime", startTime);
    writer.add("endTime", endTime);
    writer.add("isAllDay", isAllDay);
    writer.addOptional("timeZone", timeZone);
    writer.addOptional("recurrenceRule", recurrenceRule);
    writer.addOptional("recurringEventId", recurringEventId);
    writer.addOptional("organizer", organizer);
    // Written even when empty, because decode requires the key.
    writer.add("attendees", attendees);
    writer.add("status", status);
    writer.add("visibility", visibility);
    writer.addOptional("created", created);
    writer.addOptional("updated", updated);
    writer.addOptional("etag", etag);
    writer.addOptional("color", color);
    writer.addOptional("metadata", metadata);
    writer.add("isLocalOnly", isLocalOnly);
    writer.add("needsMigration", needsMigration);
    writer.addOptional("localId", localId);
    writer.addOptional("reminders", reminders);
    return writer.take();
}

CalendarEvent JsonCoding<CalendarEvent>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    // Designated initializers must follow the declaration order or the code does not build. A
    // member left out does build, however, and silently takes its default, so a new one has to be
    // added here by hand.
    const JsonObjectReader reader(value, context);
    // Every member from the record, in declaration order: a default-made event would first
    // draw a random id, which costs more than the rest of a large store's decoding.
    return CalendarEvent {
        .id = reader.required<QUuid>("id"),
        .googleEventId = reader.optional<QString>("googleEventId"),
        .calendarId = reader.optional<QString>("calendarId"),
        .title = reader.required<QString>("title"),
        .description = reader.optional<QString>("description"),
        .location = reader.optional<QString>("location"),
        .startTime = RecordDecoding::requiredDate(reader, "startTime"),
        .endTime = RecordDecoding::requiredDate(reader, "endTime"),
        .isAllDay = reader.required<bool>("isAllDay"),
        .timeZone = reader.optional<QString>("timeZone"),
        .recurrenceRule = reader.optional<QString>("recurrenceRule"),
        .recurringEventId = reader.optional<QString>("recurringEventId"),
        .organizer = reader.optional<EventAttendee>("organizer"),
        .attendees = reader.required<QList<EventAttendee>>("attendees"),
        .status = reader.required<EventStatus>("status"),
        .visibility = reader.required<EventVisibility>("visibility"),
        .created = RecordDecoding::optionalDate(reader, "created"),
        .updated = RecordDecoding::optionalDate(reader, "updated"),
        .etag = reader.optional<QString>("etag"),
        .color = reader.optional<QString>("color"),
        .metadata = reader.optional<QHash<QString, QString>>("metadata"),
        .isLocalOnly = reader.required<bool>("isLocalOnly"),
        .needsMigration = reader.required<bool>("needsMigration"),
        .localId = reader.optional<QString>("localId"),
        .reminders = reader.optional<QList<EventReminder>>("reminders"),
    };
}
