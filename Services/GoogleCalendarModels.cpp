/*
 * Translates between Google Calendar's JSON and the program's own calendar and event values. The
 * JsonCoding functions read replies into plain structs, whose conversion methods fill in defaults
 * and turn texts into dates; in the other direction GoogleEventCreate::from() builds a body that
 * is then encoded. googleEventPatch() encodes an event before and after an edit in that way,
 * compares the two, and merges changed lists and nested members with what Google holds.
 * googleTimeZoneName() supplies the zone names for both and remembers the zone it found for a
 * rule-based TZ setting.
 */
#include "Services/GoogleCalendarModels.h"

#include "Models/AllDaySpan.h"
#include "Models/JSONCoding.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/RawValueEnum.h"
#include "Utilities/TimeZoneNames.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace {

// RFC 3339 internet date-time, with or without a fraction of a second: Google writes dateTime
// values without one, but its documentation allows it and created/updated carry milliseconds.
std::optional<Date> parseInternetDateTime(const QString &text)
{
    // Group 1 is the date and time, 2 the fraction with its point, 3 the zone. The zone is
    // required: a time without one names no instant and is refused.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(\.\d+)?(Z|z|[+-]\d{2}:\d{2})$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QDateTime dateTime
        = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The pattern checks digits alone; a month 13 or an hour 25 has the right shape and is stopped
    // here.
    if (!dateTime.isValid())
        return std::nullopt;
    const QString zone = match.captured(3);
    int offset = 0;
    if (zone.compare(u"Z", Qt::CaseInsensitive) != 0) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // "-05:30" gives -(5 * 3600 + 30 * 60), which is -19800 seconds.
        offset = (hours * 3600 + minutes * 60) * (zone.startsWith(u'-') ? -1 : 1);
    }
    // Keeps the digits and changes only the zone they are read in, so 10:00:00 with offset -18000
    // becomes the instant 15:00:00 UTC. The fraction is added afterwards, as the whole seconds
    // were parsed without it.
    dateTime.setTimeZone(QTimeZone(offset));
    const double fraction = match.hasCaptured(2) ? QStringView(match.captured(2)).toDouble() : 0.0;
    return Date::fromTimeIntervalSince1970(double(dateTime.toSecsSinceEpoch()) + fraction);
}

std::optional<Date> parseTimestamp(const std::optional<QString> &text)
{
    // No text and text that cannot be read give the same empty result, so a bad created or updated
    // time does not cost the whole event.
    return text ? parseInternetDateTime(*text) : std::nullopt;
}

// Midnight at the start of that day in the current time zone.
std::optional<Date> parseLocalDay(const QString &text)
{
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    // startOfDay() also copes with zones where a clock change skips midnight: the day then starts
    // at its first existing moment.
    return Date::fromDateTime(day.startOfDay(Qt::LocalTime));
}

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Google reads the recurrence array as iCalendar lines, so a bare rule needs its "RRULE:".
std::optional<QStringList> recurrenceLines(const std::optional<QString> &rule)
{
    if (!rule)
        return std::nullopt;
    const QString text = rule->trimmed();
    // A blank rule counts as no rule; otherwise a lone "RRULE:" would be sent.
    if (text.isEmpty())
        return std::nullopt;
    // The semicolon is allowed because a property may carry parameters before its value, as
    // RDATE;TZID=... does. A text such as FREQ=DAILY begins with none of the names and becomes
    // RRULE:FREQ=DAILY.
    static const QRegularExpression property(QStringLiteral("^(RRULE|EXRULE|RDATE|EXDATE)[:;]"),
        QRegularExpression::CaseInsensitiveOption);
    if (property.match(text).hasMatch())
        return QStringList {text};
    return QStringList {QStringLiteral("RRULE:") + text};
}

const QString untitled = QStringLiteral("(No Title)");

// The metadata entries that mark a task block; they travel as private extended properties.
const QStringList &taskBlockKeys()
{
    // Reading an event, writing a body and building a patch all go through this list, so a key
    // added here travels both ways, while other private properties stay out of the event's
    // metadata.
    static const QStringList keys {QStringLiteral("isTaskBlock"), QStringLiteral("taskListId")};
    return keys;
}

} // namespace

QString googleDateTimeText(Date date)
{
    // floor() and not a cast: before 1970 a cast would move to the later second, -0.5 to 0 instead
    // of -1. Fractions are dropped, so two times within one second give the same text.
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
    // The name the user gave the calendar in their own list comes before the calendar's title, and
    // the identifier is the last resort.
    calendar.name = summaryOverride.value_or(summary.value_or(id));
    calendar.description = description;
    calendar.location = location;
    // A missing or unknown role reads as reader, so isOwner below stays false unless Google says
    // owner.
    calendar.accessRole = fromRawValue<CalendarAccessRole>(accessRole.value_or(QString()))
                              .value_or(CalendarAccessRole::reader);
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
    calendar.timeZone = timeZone.value_or(googleTimeZoneName());
    calendar.etag = etag;
    return calendar;
}

std::optional<Date> GoogleEventDate::asDate() const
{
    // dateTime is looked at first, and one that cannot be read gives an empty result without
    // falling back to date.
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
    // Google's all-day end is the day after the last one. An end of 2 May becomes 1 May 23:59:59,
    // which keeps a one-day event within its day; GoogleEventCreate::from() works out the
    // exclusive day again.
    return day->addingTimeInterval(-1);
}

EventAttendee GoogleEventAttendee::toEventAttendee() const
{
    EventAttendee attendee;
    attendee.email = email.value_or(QString());
    attendee.displayName = displayName;
    attendee.responseStatus
        = fromRawValue<AttendeeResponse>(responseStatus.value_or(QStringLiteral("needsAction")))
              .value_or(AttendeeResponse::needsAction);
    attendee.isOptional = optional.value_or(false);
    attendee.isOrganizer = organizer.value_or(false);
    attendee.isSelf = self.value_or(false);
    attendee.isResource = resource.value_or(false);
    return attendee;
}

std::optional<CalendarEvent> GoogleEvent::toCalendarEvent(
    const QString &calendarId, const std::optional<QString> &calendarColor) const
{
    // An event without usable times is dropped whole rather than given made-up ones, so callers
    // have to expect an empty result.
    if (!start || !end)
        return std::nullopt;
    const bool isAllDay = start->date.has_value();
    const std::optional<Date> startTime = start->asDate();
    const std::optional<Date> endTime = isAllDay ? end->asEndDateForAllDay() : end->asDate();
    if (!startTime || !endTime)
        return std::nullopt;

    CalendarEvent event;
    // A new identifier at each conversion: the same Google event read twice gets two, and
    // googleEventId is what links them.
    event.id = QUuid::createUuid();
    event.googleEventId = id;
    event.calendarId = calendarId;
    event.title = summary.value_or(untitled);
    event.description = description;
    event.location = location;
    event.startTime = *startTime;
    event.endTime = *endTime;
    event.isAllDay = isAllDay;
    // Just the start's zone is kept. An end in another zone is not recorded here;
    // googleEventPatch() takes it from Google's copy again.
    event.timeZone = start->timeZone;
    if (recurrence) {
        // The rule is the RRULE line; EXDATE and RDATE lines may come first.
        for (const QString &line : *recurrence) {
            if (line.startsWith(QStringLiteral("RRULE:"), Qt::CaseInsensitive)) {
                // Stored with its RRULE: prefix, which recurrenceLines() recognises when the event
                // is written back. The first rule found is taken.
                event.recurrenceRule = line;
                break;
            }
        }
    }
    event.recurringEventId = recurringEventId;
    if (organizer)
        event.organizer = organizer->toEventAttendee();
    if (attendees) {
        // An entry without an address (a group Google could not expand) cannot be shown or
        // written as a guest; an update keeps it on the server all the same.
        for (const GoogleEventAttendee &attendee : *attendees) {
            if (attendee.email && !attendee.email->isEmpty())
                event.attendees.append(attendee.toEventAttendee());
        }
    }
    event.status = fromRawValue<EventStatus>(status.value_or(QStringLiteral("confirmed")))
                       .value_or(EventStatus::confirmed);
    event.visibility = fromRawValue<EventVisibility>(visibility.value_or(QStringLiteral("default")))
                           .value_or(EventVisibility::default_);
    event.created = parseTimestamp(created);
    event.updated = parseTimestamp(updated);
    event.etag = etag;
    // A colour set on the event wins over the calendar's. The fixed colour is for the two
    // remaining cases: a colorId missing from the map, and no colorId with no calendar colour
    // given.
    const QHash<QString, QString> &colors = ColorTheme::googleToTaskListColorMap();
    if (colorId && colors.contains(*colorId))
        event.color = colors.value(*colorId);
    else if (!colorId && calendarColor)
        event.color = *calendarColor;
    else
        event.color = QStringLiteral("#3788d8");
    if (extendedProperties && extendedProperties->privateProperties) {
        const QHash<QString, QString> &stored = *extendedProperties->privateProperties;
        QHash<QString, QString> markers;
        for (const QString &key : taskBlockKeys()) {
            if (stored.contains(key))
                markers.insert(key, stored.value(key));
        }
        if (!markers.isEmpty())
            event.metadata = markers;
    }
    // An empty optional does not equal false, so a missing useDefault leaves event.reminders
    // unset, which stands for the calendar's defaults. An empty list is something else: the event
    // has its own setting without a reminder this program can show.
    if (reminders && reminders->useDefault == false) {
        // Methods this program cannot show (the retired "sms") stay on the server: only an edit
        // of the reminders themselves writes the list again.
        QList<EventReminder> own;
        for (const GoogleEventReminder &reminder : reminders->overrides.value_or(
                 QList<GoogleEventReminder>())) {
            const std::optional<ReminderMethod> method
                = fromRawValue<ReminderMethod>(reminder.method.value_or(QString()));
            if (method && reminder.minutes)
                own.append({*method, *reminder.minutes});
        }
        event.reminders = own;
    }
    return event;
}

// Writes the whole event, whatever was changed; googleEventPatch() relies on equal events giving
// equal bodies and picks out the differences.
GoogleEventCreate GoogleEventCreate::from(const CalendarEvent &event)
{
    GoogleEventCreate body;
    // "(No Title)" is how an untitled event is shown; written back, it stays untitled.
    if (!event.title.isEmpty() && event.title != untitled)
        body.summary = event.title;
    body.description = event.description;
    body.location = event.location;
    // No guests leaves the member unset; when an edit removed the last guest, googleEventPatch()
    // sees the difference and sends the merged list.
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
        // The map is searched with the upper-case form of the colour, and a colour it lacks is
        // sent as "9", so an event with a colour goes out with some colorId.
        body.colorId = colors.value(event.color->toUpper(), QStringLiteral("9"));
    }
    if (event.metadata) {
        QHash<QString, QString> markers;
        for (const QString &key : taskBlockKeys()) {
            if (event.metadata->contains(key))
                markers.insert(key, event.metadata->value(key));
        }
        if (!markers.isEmpty())
            body.privateProperties = markers;
    }
    body.reminders = event.reminders;
    if (!event.isAllDay) {
        // Both ends get the event's one zone. The times are written in UTC with a Z, so the zone
        // does not move them; Google uses it to repeat an event at the same local hour across
        // clock changes.
        const QString zone = googleTimeZoneName(event.timeZone);
        body.start.dateTime = googleDateTimeText(event.startTime);
        body.start.timeZone = zone;
        body.end.dateTime = googleDateTimeText(event.endTime);
        body.end.timeZone = zone;
    } else {
        // Google's end day is exclusive.
        const AllDaySpan days = AllDaySpan::of(event.startTime, event.endTime);
        body.start.date = dayText(days.first);
        body.end.date = dayText(days.endExclusive);
    }
    return body;
}

namespace {

// Whether the zone keeps the same clock as this program's local time: week by week all year
// round (so the daylight-saving changes fall in the same weeks), or, loosely, in midwinter and
// midsummer (a rule such as "CET-1CEST" names no change dates, and the C library then takes
// dates no European zone uses).
bool followsLocalTime(const QTimeZone &zone, bool loosely)
{
    const int year = QDate::currentDate().year();
    QList<QDate> days {QDate(year, 1, 15), QDate(year, 7, 15)};
    if (!loosely) {
        days.clear();
        // The 53 steps reach 364 days past 1 January, the last day of a common year, so a zone
        // whose clocks change in another week is found out.
        for (int week = 0; week < 53; ++week)
            days.append(QDate(year, 1, 1).addDays(week * 7));
    }
    for (const QDate &day : std::as_const(days)) {
        const QDateTime at(day, QTime(12, 0), QTimeZone::utc());
        // Offsets are compared, not names, and a single day that disagrees rules the zone out.
        if (zone.offsetFromUtc(at) != at.toLocalTime().offsetFromUtc())
            return false;
    }
    return true;
}

QString zoneInfoName(const QString &path)
{
    // A link to /usr/share/zoneinfo/Europe/Berlin gives Europe/Berlin: the 9 added is the length
    // of the marker. A file that is no link has an empty target, finds no marker and gives an
    // empty name.
    const QString link = QFileInfo(path).symLinkTarget();
    const qsizetype marker = link.indexOf(QStringLiteral("zoneinfo/"));
    return marker >= 0 ? link.mid(marker + 9) : QString();
}

} // namespace

QString googleTimeZoneName(const std::optional<QString> &preferred)
{
    // Region/City (with "Etc/GMT+5" and the like), or UTC itself.
    static const QRegularExpression ianaShape(
        QStringLiteral(R"(^(UTC|[A-Za-z_]+(/[A-Za-z0-9_+\-]+)+)$)"));
    // Both tests are needed: Qt can know names without a region, such as NZ or CET, and a name can
    // have the right shape without existing.
    const auto usable = [](const QString &name) {
        return ianaShape.match(name).hasMatch() && QTimeZone(name.toUtf8()).isValid();
    };
    if (preferred) {
        if (usable(*preferred))
            return *preferred;
        // Windows zone names are understood too: W. Europe Standard Time becomes Europe/Berlin. A
        // preferred zone that fails both ways is dropped in favour of the system's.
        const QByteArray fromWindows = QTimeZone::windowsIdToDefaultIanaId(preferred->toUtf8());
        if (!fromWindows.isEmpty() && usable(QString::fromUtf8(fromWindows)))
            return QString::fromUtf8(fromWindows);
    }
    const QString system = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (usable(system))
        return system;
    // TZ=":Europe/Berlin".
    QString candidate = qEnvironmentVariable("TZ");
    if (candidate.startsWith(u':'))
        candidate.remove(0, 1);
    if (usable(candidate))
        return candidate;
    const QString linked = zoneInfoName(QStringLiteral("/etc/localtime"));
    // TZ overrides /etc/localtime for the local clock, so the link is believed at once only when
    // TZ is empty; otherwise it becomes one candidate below and must prove that it keeps the same
    // clock.
    if (candidate.isEmpty() && usable(linked))
        return linked;
    // A zone given by its rules or by a tzdata name without a region (TZ="CET-1CEST", "NZ"):
    // a zone of the user's country that keeps the same clock, else the regional zone tzdata
    // or Windows give that name ("NZ" is a link to Pacific/Auckland, "EST5EDT" the rule of
    // America/New_York), else the system's named zone when it keeps the same clock, else the
    // first named zone that does. Google takes only regional names. Found once per rule.
    static QHash<QString, QString> byRule;
    // The search below may compare 53 days for each name, so a zone once found for this TZ text is
    // reused for later events.
    if (const auto found = byRule.constFind(candidate); found != byRule.constEnd())
        return *found;
    // Order is preference: within one pass the first name that passes wins. Names that come out
    // empty can be added without a test, as usable() turns them down.
    QStringList names;
    if (const QLocale::Territory country = QLocale::system().territory();
        country != QLocale::AnyTerritory) {
        for (const QByteArray &id : TimeZoneNames::ofCountry(country))
            names.append(QString::fromUtf8(id));
    }
    static const QRegularExpression ruleName(QStringLiteral("^[A-Za-z]+"));
    // CET-1CEST is tried whole and as its leading letters, CET. The second append goes to the
    // Windows name and back, which leads from an alias to the default regional zone of that name.
    for (const QString &name : {candidate, ruleName.match(candidate).captured()}) {
        names.append(QString::fromUtf8(TimeZoneNames::canonical(name.toUtf8())));
        names.append(QString::fromUtf8(
            QTimeZone::windowsIdToDefaultIanaId(QTimeZone::ianaIdToWindowsId(name.toUtf8()))));
    }
    names.append(linked);
    QFile file(QStringLiteral("/etc/timezone"));
    if (file.open(QIODevice::ReadOnly))
        names.append(QString::fromUtf8(file.readAll()).trimmed());
    for (const QByteArray &id : QTimeZone::availableTimeZoneIds(QLocale::system().territory()))
        names.append(QString::fromUtf8(id));
    for (const QByteArray &id : QTimeZone::availableTimeZoneIds())
        names.append(QString::fromUtf8(id));
    const qsizetype systemNames = names.size();
    if (followsLocalTime(QTimeZone::utc(), false))
        names.insert(systemNames, QStringLiteral("UTC"));
    // The list is gone through completely with the strict test before the loose one gets a turn,
    // so a zone that merely agrees in January and July cannot win over one that agrees all year.
    for (const bool loosely : {false, true}) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString &name = names[i];
            // Among all zones, a city's name rather than an offset's.
            const bool searched = i >= systemNames;
            if ((!searched || !name.startsWith(u"Etc/")) && usable(name)
                && followsLocalTime(QTimeZone(name.toUtf8()), loosely)) {
                byRule.insert(candidate, name);
                return name;
            }
        }
    }
    // No named zone keeps that clock: its present offset, when that is whole hours
    // ("Etc/GMT-2" is two hours east of Greenwich; the sign is POSIX's).
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    // Zero, parts of an hour such as 19800 (5:30) and more than twelve hours go on to UTC. These
    // results are not put in byRule, so the next call searches again.
    if (offset != 0 && offset % 3600 == 0 && std::abs(offset) <= 12 * 3600)
        return QStringLiteral("Etc/GMT%1%2")
            .arg(QChar(offset > 0 ? u'-' : u'+'))
            .arg(std::abs(offset) / 3600);
    return QStringLiteral("UTC");
}

namespace {

const boost::json::value *member(const boost::json::object &object, std::string_view key)
{
    return object.if_contains(key);
}

bool differs(const boost::json::object &a, const boost::json::object &b, std::string_view key)
{
    const boost::json::value *left = member(a, key);
    const boost::json::value *right = member(b, key);
    // With a side missing, the pointers themselves are compared: both null means equal, one null
    // means changed.
    if (!left || !right)
        return left != right;
    return *left != *right;
}

// Serves as the key for matching guests, so case does not matter. An entry without a readable
// address gives an empty text, which callers must treat as no key and not as a match.
QString lowerEmail(const boost::json::value &attendee)
{
    const boost::json::object *object = attendee.if_object();
    const boost::json::value *email = object ? object->if_contains("email") : nullptr;
    const boost::json::string *text = email ? email->if_string() : nullptr;
    return text ? QString::fromUtf8(text->data(), qsizetype(text->size())).toLower() : QString();
}

bool flag(const boost::json::object &object, std::string_view key)
{
    const boost::json::value *value = object.if_contains(key);
    // A missing flag and a false one are the same here, so Google leaving optional out does not
    // look like a change.
    return value && value->is_bool() && value->get_bool();
}

// The edited guest list written over Google's entries: a guest still invited keeps the entry
// Google has (answer, comment, self, resource, additional guests), with only a name or an
// optional flag changed here written over it; entries without an address, which this program
// cannot show, stay.
boost::json::array mergedAttendees(
    const boost::json::value *edited, const boost::json::value *current)
{
    // Needs a name because the two references below may bind to it and use it to the end of the
    // function.
    const boost::json::array empty;
    const boost::json::array &wanted = edited && edited->is_array() ? edited->get_array() : empty;
    const boost::json::array &existing
        = current && current->is_array() ? current->get_array() : empty;
    boost::json::array result;
    // The edited list decides who is invited. If Google holds A (accepted) and B, and the edit has
    // A and C, the result is A with the answer kept, then C as a new entry; B is gone.
    for (const boost::json::value &entry : wanted) {
        const QString email = lowerEmail(entry);
        const boost::json::object &asked = entry.as_object();
        const boost::json::value *known = nullptr;
        for (const boost::json::value &candidate : existing) {
            // Without the test for an empty address, two entries that lack one would be taken for
            // the same guest.
            if (!email.isEmpty() && candidate.is_object() && lowerEmail(candidate) == email) {
                known = &candidate;
                break;
            }
        }
        if (!known) {
            result.push_back(entry);
            continue;
        }
        boost::json::object merged = known->get_object();
        const boost::json::value *name = asked.if_contains("displayName");
        if (name) {
            const boost::json::value *had = merged.if_contains("displayName");
            if (!had || *had != *name)
                merged["displayName"] = *name;
        }
        if (flag(asked, "optional") != flag(merged, "optional"))
            merged["optional"] = flag(asked, "optional");
        result.push_back(std::move(merged));
    }
    // Google's entries with an address that the edit does not name are not brought back: leaving
    // them out is what removes a guest.
    for (const boost::json::value &known : existing) {
        if (lowerEmail(known).isEmpty())
            result.push_back(known);
    }
    return result;
}

// The recurrence lines after a rule edit: the new RRULE in place of the old one, the series'
// other lines (EXDATE, RDATE, EXRULE) kept, so removed and added occurrences stay as they are.
// Without any rule left, the event no longer repeats.
boost::json::array editedRecurrence(
    const boost::json::value *edited, const boost::json::value *current)
{
    const auto isRule = [](const boost::json::value &line) {
        const boost::json::string *text = line.if_string();
        // The length is tested first, as fromUtf8() is told to read six bytes and a shorter line
        // has fewer.
        return text && text->size() >= 6
            && QString::fromUtf8(text->data(), 6).compare(u"RRULE:", Qt::CaseInsensitive) == 0;
    };
    boost::json::array lines;
    if (edited && edited->is_array())
        lines = edited->get_array();
    // An empty array is the answer when the rule was removed; the old EXDATE and RDATE lines must
    // not be added, or they would remain without a rule.
    if (lines.empty())
        return lines;
    if (current && current->is_array()) {
        for (const boost::json::value &line : current->get_array()) {
            if (line.is_string() && !isRule(line))
                lines.push_back(line);
        }
    }
    return lines;
}

// The reminders as edited, with the overrides Google holds whose method this program does not
// show (the retired "sms"): the user never saw them, so never removed them. They are kept while
// Google's limit leaves room beside the user's own.
boost::json::value editedReminders(
    const boost::json::value *edited, const boost::json::value *current)
{
    // Back to the calendar's defaults: Google refuses overrides beside useDefault true.
    if (!edited || !edited->is_object())
        return boost::json::object {{"useDefault", true}, {"overrides", nullptr}};
    boost::json::object reminders = edited->get_object();
    boost::json::array *overrides = reminders["overrides"].if_array();
    const boost::json::object *held = current ? current->if_object() : nullptr;
    const boost::json::value *heldOverrides = held ? held->if_contains("overrides") : nullptr;
    if (!overrides || !heldOverrides || !heldOverrides->is_array())
        return reminders;
    for (const boost::json::value &entry : heldOverrides->get_array()) {
        const boost::json::object *reminder = entry.if_object();
        const boost::json::value *method = reminder ? reminder->if_contains("method") : nullptr;
        const boost::json::string *name = method ? method->if_string() : nullptr;
        // Methods the program knows are left to the edited list; carried over here, they would
        // appear twice, or come back after the user removed them.
        if (!name || fromRawValue<ReminderMethod>(QString::fromUtf8(name->data(), qsizetype(name->size()))))
            continue;
        // The user's own reminders are already in the list, so the limit cuts off just those
        // carried over.
        if (overrides->size() >= std::size_t(googleReminderLimit))
            break;
        overrides->push_back(entry);
    }
    return reminders;
}

} // namespace

// Sends what the user changed and no more: stored and edited are compared with each other, not
// with current, so a change made elsewhere to an untouched member is not reverted. An empty object
// means no difference.
boost::json::object googleEventPatch(
    const CalendarEvent &stored, const CalendarEvent &edited, const boost::json::object &current)
{
    const CodingContext context {};
    // Both sides take the same path, so what the conversion drops or rounds is lost on both and
    // does not show as a change.
    const boost::json::object before
        = JsonCoding<GoogleEventCreate>::encode(GoogleEventCreate::from(stored), context)
              .as_object();
    const boost::json::object after
        = JsonCoding<GoogleEventCreate>::encode(GoogleEventCreate::from(edited), context)
              .as_object();
    boost::json::object patch;
    // Members sent as written; those below are merged with what Google holds.
    static const QList<std::string_view> merged {
        "recurrence", "start", "end", "reminders", "attendees", "extendedProperties"};
    for (const std::string_view key : googleMembersOf(allCalendarEventFields)) {
        if (merged.contains(key) || !differs(before, after, key))
            continue;
        const boost::json::value *value = member(after, key);
        // A member that is gone after the edit is sent as null, which clears it under PATCH;
        // leaving it out would keep the old value.
        patch[key] = value ? *value : boost::json::value(nullptr);
    }
    if (differs(before, after, "recurrence"))
        patch["recurrence"] = editedRecurrence(member(after, "recurrence"), member(current, "recurrence"));
    // Start and end are members of their own: lengthening an event sends its end only, so a
    // new start set elsewhere stays.
    const bool startDiffers = differs(before, after, "start");
    const bool endDiffers = differs(before, after, "end");
    if (startDiffers || endDiffers) {
        boost::json::object start = after.at("start").as_object();
        boost::json::object end = after.at("end").as_object();
        // A PATCH merges the times member by member: the member a timed or all-day event does
        // not use is cleared, or a switch between the two would hold a day and a time at once.
        for (boost::json::object *side : {&start, &end}) {
            // Turning a timed event into an all-day one thus sends its day together with null for
            // dateTime and timeZone.
            if (side->contains("date")) {
                (*side)["dateTime"] = nullptr;
                (*side)["timeZone"] = nullptr;
            } else {
                (*side)["date"] = nullptr;
            }
        }
        if (startDiffers)
            patch["start"] = std::move(start);
        // An event that ends in another zone than it starts (a flight) keeps its end zone
        // unless the user chose a new zone.
        const boost::json::value *currentEnd = member(current, "end");
        const boost::json::object *currentEndObject = currentEnd ? currentEnd->if_object() : nullptr;
        const boost::json::value *endZone
            = currentEndObject ? currentEndObject->if_contains("timeZone") : nullptr;
        // at() finds dateTime in both forms, since the loop above wrote it as null for an all-day
        // end. The zones are compared by their Google names, so a Windows and an IANA spelling of
        // one zone do not count as a new choice.
        if (endZone && end.at("dateTime").is_string()
            && googleTimeZoneName(stored.timeZone) == googleTimeZoneName(edited.timeZone))
            end["timeZone"] = *endZone;
        if (endDiffers)
            patch["end"] = std::move(end);
    }
    if (differs(before, after, "reminders"))
        patch["reminders"] = editedReminders(member(after, "reminders"), member(current, "reminders"));
    if (differs(before, after, "attendees"))
        patch["attendees"] = mergedAttendees(member(after, "attendees"), member(current, "attendees"));
    if (differs(before, after, "extendedProperties")) {
        // Nested objects are merged by a PATCH: only the markers are set or cleared, other
        // programs' properties stay.
        boost::json::object markers;
        const auto privateOf = [](const boost::json::object &body) -> const boost::json::object * {
            const boost::json::value *properties = body.if_contains("extendedProperties");
            const boost::json::value *own
                = properties && properties->is_object() ? properties->get_object().if_contains("private")
                                                         : nullptr;
            return own ? own->if_object() : nullptr;
        };
        const boost::json::object *was = privateOf(before);
        const boost::json::object *now = privateOf(after);
        // A key in the new body is set, one that was there and is gone is sent as null, and one in
        // neither is not mentioned. If a task block turns into a plain event, its markers go out
        // as null.
        for (const QString &key : taskBlockKeys()) {
            const std::string name = key.toStdString();
            const boost::json::value *value = now ? now->if_contains(name) : nullptr;
            if (value)
                markers[name] = *value;
            else if (was && was->contains(name))
                markers[name] = nullptr;
        }
        patch["extendedProperties"] = boost::json::object {{"private", std::move(markers)}};
    }
    return patch;
}

namespace {

// Tells which members of Google's event a field of the program ends up in. The views point at
// string literals, so they can be kept after the call.
QList<std::string_view> membersOf(CalendarEventField field)
{
    switch (field) {
    // A move to another calendar is a call of its own, never a member of the event.
    case CalendarEventField::calendar: return {};
    case CalendarEventField::title: return {"summary"};
    case CalendarEventField::description: return {"description"};
    case CalendarEventField::location: return {"location"};
    case CalendarEventField::start: return {"start"};
    case CalendarEventField::end: return {"end"};
    case CalendarEventField::allDay:
    // Day form and zone are held inside both times, so a change of either touches both members.
    case CalendarEventField::timeZone: return {"start", "end"};
    case CalendarEventField::recurrence: return {"recurrence"};
    case CalendarEventField::attendees: return {"attendees"};
    case CalendarEventField::status: return {"status"};
    case CalendarEventField::visibility: return {"visibility"};
    case CalendarEventField::color: return {"colorId"};
    case CalendarEventField::marks: return {"extendedProperties"};
    case CalendarEventField::reminders: return {"reminders"};
    }
    return {};
}

} // namespace

QList<std::string_view> googleMembersOf(CalendarEventFields fields)
{
    QList<std::string_view> result;
    for (const CalendarEventField field : calendarEventFields) {
        if (!fields.testFlag(field))
            continue;
        for (const std::string_view member : membersOf(field)) {
            // start, allDay and timeZone all lead to "start", which is listed once. The order
            // follows calendarEventFields, whatever fields were asked for.
            if (!result.contains(member))
                result.append(member);
        }
    }
    return result;
}

// --- JSON ---------------------------------------------------------------------------------

GoogleCalendarItem JsonCoding<GoogleCalendarItem>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    GoogleCalendarItem item;
    // The one member read with required(): toCalendar() uses it as identifier and as the last
    // choice for a name.
    item.id = reader.required<QString>("id");
    item.summary = reader.optional<QString>("summary");
    item.summaryOverride = reader.optional<QString>("summaryOverride");
    item.description = reader.optional<QString>("description");
    item.location = reader.optional<QString>("location");
    item.timeZone = reader.optional<QString>("timeZone");
    item.backgroundColor = reader.optional<QString>("backgroundColor");
    item.foregroundColor = reader.optional<QString>("foregroundColor");
    item.accessRole = reader.optional<QString>("accessRole");
    item.selected = reader.optional<bool>("selected");
    item.primary = reader.optional<bool>("primary");
    item.etag = reader.optional<QString>("etag");
    return item;
}

GoogleCalendarListWrapper JsonCoding<GoogleCalendarListWrapper>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    // A page without items is read as an empty list. A nextPageToken says that more pages follow;
    // its absence marks the last.
    return {reader.valueOr<QList<GoogleCalendarItem>>("items", {}),
        reader.optional<QString>("nextPageToken")};
}

GoogleEventDate JsonCoding<GoogleEventDate>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    // Filled by position, so the order has to be that of the struct's members. These are three
    // optional texts, and a swap would compile without a word.
    return {reader.optional<QString>("dateTime"), reader.optional<QString>("date"),
        reader.optional<QString>("timeZone")};
}

GoogleEventAttendee JsonCoding<GoogleEventAttendee>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    // By position again, with four optional flags in a row: exchanging organizer and self here
    // would still compile.
    return {reader.optional<QString>("email"), reader.optional<QString>("displayName"),
        reader.optional<QString>("responseStatus"), reader.optional<bool>("optional"),
        reader.optional<bool>("organizer"), reader.optional<bool>("self"),
        reader.optional<bool>("resource")};
}

GoogleExtendedProperties JsonCoding<GoogleExtendedProperties>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    return {reader.optional<QHash<QString, QString>>("private"),
        reader.optional<QHash<QString, QString>>("shared")};
}

GoogleEventReminder JsonCoding<GoogleEventReminder>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    return {reader.optional<QString>("method"), reader.optional<int>("minutes")};
}

GoogleEventReminders JsonCoding<GoogleEventReminders>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    return {reader.optional<bool>("useDefault"),
        reader.optional<QList<GoogleEventReminder>>("overrides")};
}

GoogleEvent JsonCoding<GoogleEvent>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    GoogleEvent event;
    // Even the identifier is optional, so a sparse entry still decodes; toCalendarEvent() then
    // turns down those without usable times.
    event.id = reader.optional<QString>("id");
    event.summary = reader.optional<QString>("summary");
    event.description = reader.optional<QString>("description");
    event.location = reader.optional<QString>("location");
    event.start = reader.optional<GoogleEventDate>("start");
    event.end = reader.optional<GoogleEventDate>("end");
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
    event.eventType = reader.optional<QString>("eventType");
    event.transparency = reader.optional<QString>("transparency");
    event.extendedProperties = reader.optional<GoogleExtendedProperties>("extendedProperties");
    event.reminders = reader.optional<GoogleEventReminders>("reminders");
    return event;
}

GoogleEventsWrapper JsonCoding<GoogleEventsWrapper>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    return {reader.valueOr<QList<GoogleEvent>>("items", {}),
        reader.optional<QString>("nextPageToken")};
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
    JsonObjectWriter writer(context, 11);
    writer.addOptional("summary", value.summary);
    writer.addOptional("description", value.description);
    writer.addOptional("location", value.location);
    writer.add("start", value.start);
    writer.add("end", value.end);
    writer.addOptional("attendees", value.attendees);
    writer.addOptional("recurrence", value.recurrence);
    writer.addOptional("visibility", value.visibility);
    writer.addOptional("colorId", value.colorId);
    if (value.privateProperties) {
        // In key order, so a body is the same bytes every time.
        boost::json::object properties;
        // A QHash gives its keys in an order that can differ from run to run, hence the sorted
        // copy.
        QStringList keys = value.privateProperties->keys();
        keys.sort();
        for (const QString &key : keys)
            properties[key.toStdString()]
                = JsonCoding<QString>::encode(value.privateProperties->value(key), context);
        writer.addValue(
            "extendedProperties", boost::json::object {{"private", std::move(properties)}});
    }
    // An empty list still writes the member, with useDefault false and no overrides: the event
    // then has no reminders. Unset writes nothing here, and editedReminders() takes the missing
    // member as a return to the calendar's defaults.
    if (value.reminders) {
        boost::json::array overrides;
        for (const EventReminder &reminder : *value.reminders)
            overrides.push_back(JsonCoding<EventReminder>::encode(reminder, context));
        writer.addValue("reminders",
            boost::json::object {{"useDefault", false}, {"overrides", std::move(overrides)}});
    }
    return writer.take();
}
