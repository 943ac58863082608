#include "Services/CalendarService.h"

#include "Models/AllDaySpan.h"
#include "Platform/SystemCalendarError.h"
#include "Platform/SystemCalendarStore.h"
#include "Services/CalendarError.h"
#include "Utilities/Console.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

// NSColor.systemBlue in sRGB, for events of a calendar without a colour.
const QString systemBlueHex = QStringLiteral("#007aff");
// Namespace of the name-based ids of system events.
const QUuid eventNamespace = QUuid(QStringLiteral("{5b1c7f0e-3a47-4f4e-9a5e-2c6d8f1e0b93}"));

struct EventReference
{
    QString uid;
    QDateTime occurrenceDate; // invalid for a single event or a whole series
};

// Every id handed out in this process, so a change finds its event without a search, from
// any CalendarService instance.
QHash<QUuid, EventReference> &references()
{
    static QHash<QUuid, EventReference> table;
    return table;
}

CalendarError storeError(const SystemCalendarError &error)
{
    if (error.kind() == SystemCalendarError::Kind::accessDenied)
        return CalendarError::accessDenied();
    if (error.kind() == SystemCalendarError::Kind::notFound)
        return CalendarError::notFound();
    return CalendarError::saveFailed(
        {QStringLiteral("SystemCalendarStore"), int(error.kind()), error.message()});
}

AttendeeResponse responseFor(const QString &status)
{
    const QString upper = status.toUpper();
    if (upper == u"ACCEPTED" || upper == u"COMPLETED")
        return AttendeeResponse::accepted;
    if (upper == u"DECLINED")
        return AttendeeResponse::declined;
    if (upper == u"TENTATIVE" || upper == u"IN-PROCESS")
        return AttendeeResponse::tentative;
    return AttendeeResponse::needsAction;
}

EventStatus statusFor(const QString &status)
{
    const QString upper = status.toUpper();
    if (upper == u"TENTATIVE")
        return EventStatus::tentative;
    if (upper == u"CANCELLED")
        return EventStatus::cancelled;
    return EventStatus::confirmed;
}

std::optional<QString> presentText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString calendarColor(const std::optional<SystemCalendar> &calendar)
{
    if (!calendar || calendar->colorHex.isEmpty())
        return systemBlueHex;
    return CalendarService::colorToHex(QColor(calendar->colorHex));
}

bool isSubscribed(const SystemCalendar &calendar)
{
    return calendar.type.startsWith(QStringLiteral("subscri"));
}

// The file keeps a bare rule as an RRULE line.
QString ruleLine(const std::optional<QString> &rule)
{
    if (!rule || rule->trimmed().isEmpty())
        return {};
    const QString text = rule->trimmed();
    return text.startsWith(QStringLiteral("RRULE:"), Qt::CaseInsensitive)
        ? text
        : QStringLiteral("RRULE:") + text;
}

// Times as the store keeps them: a timed event in its own zone (so the file names it), an
// all-day event as local midnights with the day after its last day as the end.
void setTimes(SystemEvent &target, const CalendarEvent &event, const QTimeZone &fallbackZone)
{
    target.isAllDay = event.isAllDay;
    if (event.isAllDay) {
        const AllDaySpan days = AllDaySpan::of(event.startTime, event.endTime);
        target.startDate = days.first.startOfDay(Qt::LocalTime);
        target.endDate = days.endExclusive.startOfDay(Qt::LocalTime);
        return;
    }
    QTimeZone zone = fallbackZone;
    if (event.timeZone) {
        const QTimeZone named(event.timeZone->toUtf8());
        if (named.isValid())
            zone = named;
    }
    target.startDate = event.startTime.toDateTime().toTimeZone(zone);
    target.endDate = event.endTime.toDateTime().toTimeZone(zone);
}

} // namespace

CalendarService::CalendarService(QObject *parent)
    : QObject(parent), m_store(std::make_unique<SystemCalendarStore>())
{ }

CalendarService::CalendarService(const QString &rootPath, QObject *parent)
    : QObject(parent), m_store(std::make_unique<SystemCalendarStore>(rootPath))
{ }

CalendarService::~CalendarService() = default;

QString CalendarService::colorToHex(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("#000000");
    const QColor rgb = color.toRgb();
    const auto component = [](float value) {
        return int(std::trunc(double(value) * 255.0));
    };
    return QString::asprintf(
        "#%02x%02x%02x", component(rgb.redF()), component(rgb.greenF()), component(rgb.blueF()));
}

QUuid CalendarService::eventIdentifier(const SystemEvent &event)
{
    const QString name
        = event.occurrenceDate.isValid() ? event.occurrenceIdentifier() : event.identifier;
    return QUuid::createUuidV5(eventNamespace, name);
}

Calendar CalendarService::toCalendar(const SystemCalendar &calendar)
{
    Calendar result;
    result.id = calendar.identifier;
    result.name = calendar.title;
    const bool subscribed = isSubscribed(calendar);
    result.accessRole = calendar.allowsContentModifications && !subscribed
        ? CalendarAccessRole::owner
        : CalendarAccessRole::reader;
    result.isSelected = true;
    result.isPrimary = calendar.isDefault;
    result.isOwner = !subscribed;
    result.backgroundColor = calendarColor(calendar);
    result.foregroundColor = QStringLiteral("#ffffff");
    result.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return result;
}

CalendarEvent CalendarService::toCalendarEvent(
    const SystemEvent &event, const std::optional<SystemCalendar> &calendar)
{
    CalendarEvent result;
    result.id = eventIdentifier(event);
    result.calendarId = presentText(event.calendarIdentifier);
    result.title = event.title.isEmpty() ? QStringLiteral("(No Title)") : event.title;
    result.description = presentText(event.notes);
    result.location = presentText(event.location);
    result.startTime = Date::fromDateTime(event.startDate);
    result.endTime = Date::fromDateTime(event.endDate);
    result.isAllDay = event.isAllDay;
    result.timeZone = presentText(event.timeZoneIdentifier());
    result.recurrenceRule = presentText(event.recurrenceRule);
    if (event.organizer) {
        EventAttendee organizer;
        organizer.email = event.organizer->url;
        organizer.displayName = presentText(event.organizer->name);
        organizer.responseStatus = AttendeeResponse::accepted;
        organizer.isOrganizer = true;
        result.organizer = organizer;
    }
    for (const SystemParticipant &participant : event.attendees) {
        EventAttendee attendee;
        attendee.email = participant.url;
        attendee.displayName = presentText(participant.name);
        attendee.responseStatus = responseFor(participant.status);
        attendee.isOptional
            = participant.role.compare(u"OPT-PARTICIPANT", Qt::CaseInsensitive) == 0;
        // CUTYPE defaults to INDIVIDUAL, a person.
        const bool isPerson = participant.type.isEmpty()
            || participant.type.compare(u"INDIVIDUAL", Qt::CaseInsensitive) == 0;
        attendee.isOrganizer = isPerson && event.organizer
            && participant.url.compare(event.organizer->url, Qt::CaseInsensitive) == 0;
        result.attendees.append(attendee);
    }
    result.status = statusFor(event.status);
    result.visibility = EventVisibility::default_;
    if (event.creationDate.isValid())
        result.created = Date::fromDateTime(event.creationDate);
    if (event.lastModifiedDate.isValid())
        result.updated = Date::fromDateTime(event.lastModifiedDate);
    result.color = calendarColor(calendar);
    return result;
}

QCoro::Task<bool> CalendarService::requestCalendarAccess()
{
    co_return m_store->requestAccess();
}

QCoro::Task<void> CalendarService::requireAccess()
{
    if (!(co_await requestCalendarAccess()))
        throw CalendarError::accessDenied();
}

QCoro::Task<QList<Calendar>> CalendarService::fetchCalendars()
{
    QPointer<CalendarService> self(this);
    co_await requireAccess();
    if (!self)
        co_return {};
    QList<Calendar> calendars;
    try {
        for (const SystemCalendar &calendar : m_store->calendars())
            calendars.append(toCalendar(calendar));
    } catch (const SystemCalendarError &error) {
        throw storeError(error);
    }
    co_return calendars;
}

QCoro::Task<QList<CalendarEvent>> CalendarService::getEventsForDateRange(Date from, Date to)
{
    QPointer<CalendarService> self(this);
    co_await requireAccess();
    if (!self)
        co_return {};
    QList<CalendarEvent> events;
    try {
        QHash<QString, std::optional<SystemCalendar>> calendars;
        for (const SystemCalendar &calendar : m_store->calendars())
            calendars.insert(calendar.identifier, calendar);
        for (const SystemEvent &event : m_store->events(from, to)) {
            CalendarEvent converted
                = toCalendarEvent(event, calendars.value(event.calendarIdentifier));
            references().insert(converted.id, {event.identifier, event.occurrenceDate});
            events.append(std::move(converted));
        }
    } catch (const SystemCalendarError &error) {
        throw storeError(error);
    }
    co_return events;
}

QCoro::Task<bool> CalendarService::createEvent(CalendarEvent event)
{
    QPointer<CalendarService> self(this);
    co_await requireAccess();
    if (!self)
        co_return false;
    SystemEvent stored;
    stored.calendarIdentifier = event.calendarId.value_or(QString());
    stored.title = event.title;
    stored.notes = event.description.value_or(QString());
    stored.location = event.location.value_or(QString());
    stored.recurrenceRule = ruleLine(event.recurrenceRule);
    setTimes(stored, event, QTimeZone::systemTimeZone());
    try {
        m_store->saveEvent(stored, SystemCalendarStore::Span::thisEvent);
    } catch (const SystemCalendarError &error) {
        Console::print(QStringLiteral("❌ Failed to save event '") + event.title
            + QStringLiteral("': ") + error.message());
        throw storeError(error);
    }
    // The caller's in-memory copy can still be changed or removed by its own id.
    references().insert(event.id, {stored.identifier, QDateTime()});
    Console::print(QStringLiteral("✅ Successfully created local event: ") + event.title);
    co_return true;
}

std::optional<SystemEvent> CalendarService::findEvent(const CalendarEvent &event)
{
    const auto known = references().constFind(event.id);
    if (known != references().constEnd()) {
        if (known->occurrenceDate.isValid())
            return m_store->occurrence(known->uid, known->occurrenceDate);
        return m_store->event(known->uid);
    }
    // An id from an earlier run of the program: look where the event was last seen.
    return findEvent(event.id, event.startTime.addingTimeInterval(-3600),
        event.endTime.addingTimeInterval(3600));
}

std::optional<SystemEvent> CalendarService::findEvent(const QUuid &id, Date around, Date aroundEnd)
{
    for (const SystemEvent &candidate : m_store->events(around, aroundEnd)) {
        if (eventIdentifier(candidate) == id) {
            references().insert(id, {candidate.identifier, candidate.occurrenceDate});
            return candidate;
        }
    }
    return std::nullopt;
}

QCoro::Task<bool> CalendarService::updateEvent(CalendarEvent event)
{
    QPointer<CalendarService> self(this);
    co_await requireAccess();
    if (!self)
        co_return false;
    try {
        std::optional<SystemEvent> found = findEvent(event);
        if (!found)
            throw CalendarError::notFound();
        found->title = event.title;
        found->notes = event.description.value_or(QString());
        found->location = event.location.value_or(QString());
        const QTimeZone storedZone = found->startDate.timeSpec() == Qt::TimeZone
            ? found->startDate.timeZone()
            : QTimeZone::systemTimeZone();
        setTimes(*found, event, storedZone);
        m_store->saveEvent(*found, SystemCalendarStore::Span::thisEvent);
    } catch (const SystemCalendarError &error) {
        throw storeError(error);
    }
    co_return true;
}

QCoro::Task<bool> CalendarService::deleteEvent(CalendarEvent event)
{
    QPointer<CalendarService> self(this);
    co_await requireAccess();
    if (!self)
        co_return false;
    try {
        const std::optional<SystemEvent> found = findEvent(event);
        if (!found)
            throw CalendarError::notFound();
        m_store->removeEvent(*found, SystemCalendarStore::Span::thisEvent);
    } catch (const SystemCalendarError &error) {
        throw storeError(error);
    }
    references().remove(event.id);
    co_return true;
}

QCoro::Task<QList<DateInterval>> CalendarService::findAvailableSlots(
    double duration, Date from, Date to)
{
    QPointer<CalendarService> self(this);
    const QList<CalendarEvent> events = co_await getEventsForDateRange(from, to);
    if (!self)
        co_return {};
    QList<DateInterval> busy;
    for (const CalendarEvent &event : events) {
        if (event.status != EventStatus::cancelled)
            busy.append({std::max(event.startTime, from), std::min(event.endTime, to)});
    }
    std::sort(busy.begin(), busy.end(),
        [](const DateInterval &a, const DateInterval &b) { return a.start < b.start; });
    QList<DateInterval> gaps;
    Date cursor = from;
    for (const DateInterval &interval : busy) {
        if (interval.start.timeIntervalSince(cursor) >= duration)
            gaps.append({cursor, interval.start});
        cursor = std::max(cursor, interval.end);
    }
    if (to.timeIntervalSince(cursor) >= duration)
        gaps.append({cursor, to});
    co_return gaps;
}

QCoro::Task<bool> CalendarService::cancelEvent(QString eventId)
{
    const QUuid id = QUuid::fromString(eventId);
    if (id.isNull() || !references().contains(id))
        throw CalendarError::notFound();
    CalendarEvent event;
    event.id = id;
    co_return co_await deleteEvent(event);
}

QCoro::Task<bool> CalendarService::rescheduleEvent(
    QString eventId, Date newStartTime, Date newEndTime)
{
    QPointer<CalendarService> self(this);
    co_await requireAccess();
    if (!self)
        co_return false;
    const QUuid id = QUuid::fromString(eventId);
    if (id.isNull() || !references().contains(id))
        throw CalendarError::notFound();
    try {
        CalendarEvent lookup;
        lookup.id = id;
        std::optional<SystemEvent> found = findEvent(lookup);
        if (!found)
            throw CalendarError::notFound();
        const QTimeZone zone = found->startDate.timeSpec() == Qt::TimeZone
            ? found->startDate.timeZone()
            : QTimeZone::systemTimeZone();
        found->startDate = newStartTime.toDateTime().toTimeZone(zone);
        found->endDate = newEndTime.toDateTime().toTimeZone(zone);
        m_store->saveEvent(*found, SystemCalendarStore::Span::thisEvent);
    } catch (const SystemCalendarError &error) {
        throw storeError(error);
    }
    co_return true;
}
