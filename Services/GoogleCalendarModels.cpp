#include "Services/GoogleCalendarModels.h"

#include "Models/JSONCoding.h"
#include "Models/RawValueEnum.h"
#include "Utilities/ColorTheme.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace {

// RFC 3339 internet date-time without a fraction of a second, the only form Google writes for
// dateTime values.
std::optional<Date> parseInternetDateTime(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(Z|[+-]\d{2}:\d{2})$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QDateTime dateTime
        = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!dateTime.isValid())
        return std::nullopt;
    const QString zone = match.captured(2);
    int offset = 0;
    if (zone != u"Z") {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (zone.startsWith(u'-') ? -1 : 1);
    }
    dateTime.setTimeZone(QTimeZone(offset));
    return Date::fromTimeIntervalSince1970(double(dateTime.toSecsSinceEpoch()));
}

// created/updated come with or without milliseconds.
std::optional<Date> parseTimestamp(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression fraction(QStringLiteral(R"(\.\d+(?=Z|[+-]\d{2}:\d{2}$))"));
    const QRegularExpressionMatch match = fraction.match(*text);
    if (!match.hasMatch())
        return parseInternetDateTime(*text);
    QString whole = *text;
    whole.remove(match.capturedStart(), match.capturedLength());
    const std::optional<Date> seconds = parseInternetDateTime(whole);
    if (!seconds)
        return std::nullopt;
    const double part = QStringView(match.captured()).toDouble();
    return seconds->addingTimeInterval(part);
}

// Midnight at the start of that day in the current time zone.
std::optional<Date> parseLocalDay(const QString &text)
{
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return Date::fromDateTime(day.startOfDay(Qt::LocalTime));
}

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate localDay(Date date)
{
    return date.toDateTime().toLocalTime().date();
}

// Google reads the recurrence array as iCalendar lines, so a bare rule needs its "RRULE:".
std::optional<QStringList> recurrenceLines(const std::optional<QString> &rule)
{
    if (!rule)
        return std::nullopt;
    const QString text = rule->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression property(QStringLiteral("^(RRULE|EXRULE|RDATE|EXDATE)[:;]"),
        QRegularExpression::CaseInsensitiveOption);
    if (property.match(text).hasMatch())
        return QStringList {text};
    return QStringList {QStringLiteral("RRULE:") + text};
}

} // namespace

QString googleDateTimeText(Date date)
{
    const double seconds = std::floor(date.timeIntervalSince1970());
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc())
               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        + u'Z';
}

// --- conversions --------------------------------------------------------------------------

Calendar GoogleCalendarItem::toCalendar() const
{
    Calendar calendar;
    calendar.id = id;
    calendar.googleCalendarId = id;
    calendar.name = summary;
    calendar.description = description;
    calendar.location = location;
    calendar.accessRole
        = fromRawValue<CalendarAccessRole>(accessRole).value_or(CalendarAccessRole::reader);
    calendar.isSelected = selected.value_or(false);
    calendar.isPrimary = primary.value_or(false);
    calendar.isOwner = calendar.accessRole == CalendarAccessRole::owner;
    if (backgroundColor) {
        calendar.backgroundColor = *backgroundColor;
    } else {
        const QStringList &palette = ColorTheme::categoryColorHexes();
        calendar.backgroundColor
            = palette.isEmpty() ? QStringLiteral("#78B9E6") : palette.constFirst();
    }
    calendar.foregroundColor = foregroundColor.value_or(QStringLiteral("#ffffff"));
    calendar.timeZone = timeZone;
    calendar.etag = etag;
    return calendar;
}

std::optional<Date> GoogleEventDate::asDate() const
{
    if (dateTime)
        return parseInternetDateTime(*dateTime);
    if (date)
        return parseLocalDay(*date);
    return std::nullopt;
}

std::optional<Date> GoogleEventDate::asEndDateForAllDay() const
{
    if (!date)
        return asDate();
    const std::optional<Date> day = parseLocalDay(*date);
    if (!day)
        return std::nullopt;
    return day->addingTimeInterval(-1);
}

EventAttendee GoogleEventAttendee::toEventAttendee() const
{
    EventAttendee attendee;
    attendee.email = email;
    attendee.displayName = displayName;
    attendee.responseStatus
        = fromRawValue<AttendeeResponse>(responseStatus.value_or(QStringLiteral("needsAction")))
              .value_or(AttendeeResponse::needsAction);
    attendee.isOptional = optional.value_or(false);
    attendee.isOrganizer = organizer.value_or(false);
    return attendee;
}

std::optional<CalendarEvent> GoogleEvent::toCalendarEvent(const QString &calendarId) const
{
    const bool isAllDay = start.date.has_value();
    const std::optional<Date> startTime = start.asDate();
    const std::optional<Date> endTime = isAllDay ? end.asEndDateForAllDay() : end.asDate();
    if (!startTime || !endTime)
        return std::nullopt;

    CalendarEvent event;
    event.id = QUuid::createUuid();
    event.googleEventId = id;
    event.calendarId = calendarId;
    event.title = summary.value_or(QStringLiteral("(No Title)"));
    event.description = description;
    event.location = location;
    event.startTime = *startTime;
    event.endTime = *endTime;
    event.isAllDay = isAllDay;
    event.timeZone = start.timeZone;
    if (recurrence && !recurrence->isEmpty())
        event.recurrenceRule = recurrence->constFirst();
    event.recurringEventId = recurringEventId;
    if (organizer)
        event.organizer = organizer->toEventAttendee();
    if (attendees) {
        for (const GoogleEventAttendee &attendee : *attendees)
            event.attendees.append(attendee.toEventAttendee());
    }
    event.status = fromRawValue<EventStatus>(status.value_or(QStringLiteral("confirmed")))
                       .value_or(EventStatus::confirmed);
    event.visibility = fromRawValue<EventVisibility>(visibility.value_or(QStringLiteral("default")))
                           .value_or(EventVisibility::default_);
    event.created = parseTimestamp(created);
    event.updated = parseTimestamp(updated);
    event.etag = etag;
    const QHash<QString, QString> &colors = ColorTheme::googleToTaskListColorMap();
    event.color
        = colorId && colors.contains(*colorId) ? colors.value(*colorId) : QStringLiteral("#3788d8");
    return event;
}

GoogleEventCreate GoogleEventCreate::from(const CalendarEvent &event)
{
    GoogleEventCreate body;
    body.summary = event.title;
    body.description = event.description;
    body.location = event.location;
    if (!event.attendees.isEmpty()) {
        QList<GoogleEventAttendeeCreate> attendees;
        for (const EventAttendee &attendee : event.attendees)
            attendees.append({attendee.email, attendee.displayName, attendee.isOptional});
        body.attendees = attendees;
    }
    body.recurrence = recurrenceLines(event.recurrenceRule);
    body.visibility = rawValue(event.visibility);
    if (event.color) {
        const QHash<QString, QString> &colors = ColorTheme::taskListToGoogleColorMap();
        body.colorId = colors.value(event.color->toUpper(), QStringLiteral("9"));
    }
    if (!event.isAllDay) {
        const QString zone
            = event.timeZone.value_or(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
        body.start.dateTime = googleDateTimeText(event.startTime);
        body.start.timeZone = zone;
        body.end.dateTime = googleDateTimeText(event.endTime);
        body.end.timeZone = zone;
    } else {
        // Google's end day is exclusive. An end at midnight (the editor's form) already names
        // the day after; any other end (23:59:59 as read from Google) lies on the last day.
        const QDate first = localDay(event.startTime);
        const QDateTime endLocal = event.endTime.toDateTime().toLocalTime();
        QDate last = endLocal.date();
        if (endLocal.time() == QTime(0, 0))
            last = last.addDays(-1);
        if (last < first)
            last = first;
        body.start.date = dayText(first);
        body.end.date = dayText(last.addDays(1));
    }
    return body;
}

// --- JSON ---------------------------------------------------------------------------------

GoogleCalendarItem JsonCoding<GoogleCalendarItem>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    GoogleCalendarItem item;
    item.id = reader.required<QString>("id");
    item.summary = reader.required<QString>("summary");
    item.description = reader.optional<QString>("description");
    item.location = reader.optional<QString>("location");
    item.timeZone = reader.required<QString>("timeZone");
    item.backgroundColor = reader.optional<QString>("backgroundColor");
    item.foregroundColor = reader.optional<QString>("foregroundColor");
    item.accessRole = reader.required<QString>("accessRole");
    item.selected = reader.optional<bool>("selected");
    item.primary = reader.optional<bool>("primary");
    item.etag = reader.optional<QString>("etag");
    return item;
}

GoogleCalendarListWrapper JsonCoding<GoogleCalendarListWrapper>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    return {reader.required<QList<GoogleCalendarItem>>("items"),
        reader.optional<QString>("nextPageToken")};
}

GoogleEventDate JsonCoding<GoogleEventDate>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    return {reader.optional<QString>("dateTime"), reader.optional<QString>("date"),
        reader.optional<QString>("timeZone")};
}

GoogleEventAttendee JsonCoding<GoogleEventAttendee>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    return {reader.required<QString>("email"), reader.optional<QString>("displayName"),
        reader.optional<QString>("responseStatus"), reader.optional<bool>("optional"),
        reader.optional<bool>("organizer")};
}

GoogleEvent JsonCoding<GoogleEvent>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    GoogleEvent event;
    event.id = reader.optional<QString>("id");
    event.summary = reader.optional<QString>("summary");
    event.description = reader.optional<QString>("description");
    event.location = reader.optional<QString>("location");
    event.start = reader.required<GoogleEventDate>("start");
    event.end = reader.required<GoogleEventDate>("end");
    event.recurrence = reader.optional<QStringList>("recurrence");
    event.recurringEventId = reader.optional<QString>("recurringEventId");
    event.organizer = reader.optional<GoogleEventAttendee>("organizer");
    event.attendees = reader.optional<QList<GoogleEventAttendee>>("attendees");
    event.status = reader.optional<QString>("status");
    event.visibility = reader.optional<QString>("visibility");
    event.created = reader.optional<QString>("created");
    event.updated = reader.optional<QString>("updated");
    event.etag = reader.optional<QString>("etag");
    event.colorId = reader.optional<QString>("colorId");
    return event;
}

GoogleEventsWrapper JsonCoding<GoogleEventsWrapper>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    return {
        reader.required<QList<GoogleEvent>>("items"), reader.optional<QString>("nextPageToken")};
}

boost::json::value JsonCoding<GoogleEventDateCreate>::encode(
    const GoogleEventDateCreate &value, const CodingContext &context)
{
    JsonObjectWriter writer(context, 3);
    writer.addOptional("dateTime", value.dateTime);
    writer.addOptional("date", value.date);
    writer.addOptional("timeZone", value.timeZone);
    return writer.take();
}

boost::json::value JsonCoding<GoogleEventAttendeeCreate>::encode(
    const GoogleEventAttendeeCreate &value, const CodingContext &context)
{
    JsonObjectWriter writer(context, 3);
    writer.add("email", value.email);
    writer.addOptional("displayName", value.displayName);
    writer.addOptional("optional", value.optional);
    return writer.take();
}

boost::json::value JsonCoding<GoogleEventCreate>::encode(
    const GoogleEventCreate &value, const CodingContext &context)
{
    JsonObjectWriter writer(context, 9);
    writer.add("summary", value.summary);
    writer.addOptional("description", value.description);
    writer.addOptional("location", value.location);
    writer.add("start", value.start);
    writer.add("end", value.end);
    writer.addOptional("attendees", value.attendees);
    writer.addOptional("recurrence", value.recurrence);
    writer.addOptional("visibility", value.visibility);
    writer.addOptional("colorId", value.colorId);
    return writer.take();
}
