#include "Services/CalendarService.h"

#include "Models/AllDaySpan.h"
#include "Models/UuidText.h"
#include "Platform/SystemCalendarError.h"
#include "Platform/SystemCalendarStore.h"
#include "Services/CalendarError.h"
#include "Utilities/Console.h"
#include "Utilities/LogCategories.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QThreadPool>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

// NSColor.systemBlue in sRGB, for events of a calendar without a colour.
const QString systemBlueHex = QStringLiteral("#007aff");
// Namespace of the name-based ids of system events.
const QUuid eventNamespace = QUuid(QStringLiteral("{5b1c7f0e-3a47-4f4e-9a5e-2c6d8f1e0b93}"));

// Every store of the process works on this one thread, one call after another: libical and
// the stores' caches are then only ever used by one thread at a time.
QThreadPool &storeThread()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *pool;
}

// What a call on the store thread brings back: its result, or the store's error.
template <typename Result>
struct StoreOutcome
{
    std::optional<Result> value;
    std::optional<SystemCalendarError> error;
};

// Every id handed out in this process, so a change finds its event without a search, from
// any CalendarService instance.
QHash<QUuid, CalendarService::EventReference> &references()
{
    static QHash<QUuid, CalendarService::EventReference> table;
    return table;
}

// The version of a stored event as read: it changes with every member this program shows or
// writes, whoever changed it. It is the etag of the events handed out.
QString versionOf(const SystemEvent &event)
{
    const auto instant = [](const QDateTime &time) {
        return time.isValid() ? time.toString(Qt::ISODateWithMs) + time.timeZoneAbbreviation()
                              : QString();
    };
    QString alarms;
    for (const SystemAlarm &alarm : event.alarms)
        alarms += QStringLiteral("%1:%2;").arg(int(alarm.action)).arg(alarm.relativeOffset);
    const size_t hash = qHashMulti(0, alarms, event.identifier, event.calendarIdentifier, event.title,
        event.notes, event.location, instant(event.startDate), instant(event.endDate),
        event.isAllDay, event.timeZoneIdentifier(), event.recurrenceRule,
        instant(event.occurrenceDate), event.status, instant(event.lastModifiedDate),
        event.isTaskBlock, event.taskListIdentifier);
    return QString::number(quint64(hash), 16);
}

// What the removals of whole events took away, by the id of the removed event, so that an undo
// brings back the same event rather than a copy under a new UID.
QHash<QUuid, SystemCalendarStore::RemovedEvent> &removedEvents()
{
    static QHash<QUuid, SystemCalendarStore::RemovedEvent> removed;
    return removed;
}

// Each event as this program read it, under the version it was read with: the copy an edit
// started from, so that only what the user changed since is written.
QHash<QString, CalendarEvent> &readCopies()
{
    static QHash<QString, CalendarEvent> copies;
    return copies;
}

QString readKey(const QUuid &id, const QString &version)
{
    return id.toString() + u'/' + version;
}

std::optional<CalendarEvent> readCopy(const CalendarEvent &event)
{
    if (!event.etag)
        return std::nullopt;
    const auto found = readCopies().constFind(readKey(event.id, *event.etag));
    if (found == readCopies().constEnd())
        return std::nullopt;
    return *found;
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

const QString taskBlockKey = QStringLiteral("isTaskBlock");
const QString taskListKey = QStringLiteral("taskListId");

// The task-block entries of an event's metadata as the store keeps them; a list identifier
// that is no UUID cannot be stored and is left out.
void setMarks(SystemEvent &target, const CalendarEvent &event)
{
    target.isTaskBlock = false;
    target.taskListIdentifier.clear();
    if (!event.metadata)
        return;
    target.isTaskBlock = event.metadata->value(taskBlockKey) == u"true";
    if (event.metadata->contains(taskListKey)) {
        const QString text = event.metadata->value(taskListKey);
        if (const std::optional<QUuid> list = uuidFromText(QStringView(text)))
            target.taskListIdentifier = uuidText(*list);
    }
}

// A reminder is a DISPLAY or EMAIL alarm before the start; other kinds of alarm (a sound) show
// as notifications.
std::optional<QList<EventReminder>> remindersOf(const QList<SystemAlarm> &alarms)
{
    if (alarms.isEmpty())
        return std::nullopt;
    QList<EventReminder> reminders;
    for (const SystemAlarm &alarm : alarms) {
        reminders.append({alarm.action == SystemAlarm::Action::email ? ReminderMethod::email
                                                                     : ReminderMethod::popup,
            int(-alarm.relativeOffset / 60)});
    }
    return reminders;
}

QList<SystemAlarm> alarmsFor(const std::optional<QList<EventReminder>> &reminders)
{
    QList<SystemAlarm> alarms;
    for (const EventReminder &reminder : reminders.value_or(QList<EventReminder>())) {
        alarms.append({reminder.method == ReminderMethod::email ? SystemAlarm::Action::email
                                                                : SystemAlarm::Action::display,
            -qint64(reminder.minutes) * 60});
    }
    return alarms;
}

// The alarms the file has stay as they are (sounds, triggers after the end, what other programs
// keep in them) unless the reminders they show were changed.
void setReminders(SystemEvent &target, const CalendarEvent &event)
{
    if (remindersOf(target.alarms) != event.reminders)
        target.alarms = alarmsFor(event.reminders);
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

// Whether an update writes the field into the event's file; the others stay as the file has
// them (an event's colour, for one, is its calendar's).
constexpr bool updateStores(CalendarEventField field)
{
    switch (field) {
    case CalendarEventField::title:
    case CalendarEventField::description:
    case CalendarEventField::location:
    case CalendarEventField::start:
    case CalendarEventField::end:
    case CalendarEventField::allDay:
    case CalendarEventField::timeZone:
    case CalendarEventField::marks:
    case CalendarEventField::reminders: return true;
    case CalendarEventField::calendar:
    case CalendarEventField::recurrence:
    case CalendarEventField::attendees:
    case CalendarEventField::status:
    case CalendarEventField::visibility:
    case CalendarEventField::color: return false;
    }
    return false;
}

constexpr CalendarEventFields storedFields = fieldsWhere(updateStores);

// The zone a stored event's times are written in when it moves.
QTimeZone storedZone(const SystemEvent &event)
{
    return event.startDate.timeSpec() == Qt::TimeZone ? event.startDate.timeZone()
                                                      : QTimeZone::systemTimeZone();
}

} // namespace

CalendarService::CalendarService(QObject *parent)
    : QObject(parent), m_store(std::make_shared<SystemCalendarStore>())
{ }

CalendarService::CalendarService(const QString &rootPath, QObject *parent)
    : QObject(parent), m_store(std::make_shared<SystemCalendarStore>(rootPath))
{ }

// Runs `work(store)` on the store thread and awaits it; the store stays alive until the work
// is done even when this service goes first. The store's errors come back as CalendarError.
template <typename Result, typename Work>
QCoro::Task<Result> CalendarService::onStoreThread(Work work, const ErrorReport *onError)
{
    auto promise = std::make_shared<QPromise<StoreOutcome<Result>>>();
    QFuture<StoreOutcome<Result>> future = promise->future();
    promise->start();
    storeThread().start([promise, store = m_store, work = std::move(work)]() mutable {
        StoreOutcome<Result> outcome;
        try {
            outcome.value = work(*store);
        } catch (const SystemCalendarError &error) {
            outcome.error = error;
        } catch (const std::exception &error) {
            outcome.error = SystemCalendarError(
                SystemCalendarError::Kind::writeFailed, QString::fromUtf8(error.what()));
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    StoreOutcome<Result> outcome = co_await future;
    if (outcome.error) {
        if (onError)
            (*onError)(*outcome.error);
        throw storeError(*outcome.error);
    }
    co_return std::move(*outcome.value);
}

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
    return QUuid::createUuidV5(eventNamespace, event.calendarIdentifier + u'/' + name);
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
    result.etag = versionOf(event);
    result.color = calendarColor(calendar);
    // Marks count only in a calendar the user writes: a subscribed or read-only file may say
    // anything.
    const bool ownCalendar
        = calendar && calendar->allowsContentModifications && !isSubscribed(*calendar);
    if (ownCalendar && (event.isTaskBlock || !event.taskListIdentifier.isEmpty())) {
        QHash<QString, QString> marks;
        if (event.isTaskBlock)
            marks.insert(taskBlockKey, QStringLiteral("true"));
        if (!event.taskListIdentifier.isEmpty())
            marks.insert(taskListKey, event.taskListIdentifier);
        result.metadata = std::move(marks);
    }
    result.reminders = remindersOf(event.alarms);
    return result;
}

QCoro::Task<bool> CalendarService::requestCalendarAccess()
{
    const auto work = [](SystemCalendarStore &store) { return store.requestAccess(); };
    QCoro::Task<bool> task = onStoreThread<bool>(work);
    co_return co_await task;
}

QCoro::Task<void> CalendarService::requireAccess()
{
    QCoro::Task<bool> access = requestCalendarAccess();
    const bool granted = co_await access;
    if (!granted)
        throw CalendarError::accessDenied();
}

QCoro::Task<QList<Calendar>> CalendarService::fetchCalendars()
{
    QPointer<CalendarService> self(this);
    QCoro::Task<void> access = requireAccess();
    co_await access;
    if (!self)
        co_return {};
    const auto work = [](SystemCalendarStore &store) { return store.calendars(); };
    QCoro::Task<QList<SystemCalendar>> task = onStoreThread<QList<SystemCalendar>>(work);
    const QList<SystemCalendar> found = co_await task;
    QList<Calendar> calendars;
    for (const SystemCalendar &calendar : found)
        calendars.append(toCalendar(calendar));
    co_return calendars;
}

QCoro::Task<QList<CalendarEvent>> CalendarService::getEventsForDateRange(Date from, Date to)
{
    QPointer<CalendarService> self(this);
    QCoro::Task<void> access = requireAccess();
    co_await access;
    if (!self)
        co_return {};
    using Read = QList<std::pair<CalendarEvent, EventReference>>;
    const auto work = [from, to](SystemCalendarStore &store) {
        QHash<QString, std::optional<SystemCalendar>> calendars;
        for (const SystemCalendar &calendar : store.calendars())
            calendars.insert(calendar.identifier, calendar);
        Read result;
        for (const SystemEvent &event : store.events(from, to)) {
            result.append({toCalendarEvent(event, calendars.value(event.calendarIdentifier)),
                {event.calendarIdentifier, event.identifier, event.occurrenceDate}});
        }
        return result;
    };
    QCoro::Task<Read> task = onStoreThread<Read>(work);
    const Read read = co_await task;
    if (!self)
        co_return {};
    QList<CalendarEvent> events;
    events.reserve(read.size());
    // Older versions are kept too, a window may still be editing one; past a bound the
    // oldest reads go with the rest.
    constexpr qsizetype keptCopies = 20000;
    if (readCopies().size() > keptCopies)
        readCopies().clear();
    for (const auto &[event, reference] : read) {
        references().insert(event.id, reference);
        readCopies().insert(readKey(event.id, *event.etag), event);
        events.append(event);
    }
    co_return events;
}

QCoro::Task<bool> CalendarService::createEvent(CalendarEvent event)
{
    QPointer<CalendarService> self(this);
    QCoro::Task<void> access = requireAccess();
    co_await access;
    if (!self)
        co_return false;
    SystemEvent stored;
    stored.calendarIdentifier = event.calendarId.value_or(QString());
    stored.title = event.title;
    stored.notes = event.description.value_or(QString());
    stored.location = event.location.value_or(QString());
    stored.recurrenceRule = ruleLine(event.recurrenceRule);
    setMarks(stored, event);
    stored.alarms = alarmsFor(event.reminders);
    setTimes(stored, event, QTimeZone::systemTimeZone());
    const QString title = event.title;
    const QString id = uuidText(event.id);
    const auto work = [stored](SystemCalendarStore &store) mutable {
        store.saveEvent(stored, SystemCalendarStore::Span::thisEvent);
        return stored;
    };
    // The title is detail, off unless enabled; the ordinary line names the event by id.
    const ErrorReport report = [title, id](const SystemCalendarError &error) {
        Console::print(QStringLiteral("❌ Failed to save event ") + id + QStringLiteral(": ")
            + error.message());
        qCDebug(lcDetail).noquote()
            << QStringLiteral("❌ Failed to save event '") + logSafeText(title)
                + QStringLiteral("': ") + error.message();
    };
    QCoro::Task<SystemEvent> task = onStoreThread<SystemEvent>(work, &report);
    stored = co_await task;
    if (!self)
        co_return false;
    // The caller's in-memory copy can still be changed or removed by its own id.
    references().insert(event.id, {stored.calendarIdentifier, stored.identifier, QDateTime()});
    Console::print(QStringLiteral("✅ Successfully created local event: ") + event.title);
    co_return true;
}

// On the store thread: the stored event an id stands for.
std::optional<SystemEvent> CalendarService::findEvent(
    SystemCalendarStore &store, const CalendarEvent &event, const std::optional<EventReference> &known)
{
    if (known) {
        if (known->occurrenceDate.isValid())
            return store.occurrence(known->calendar, known->uid, known->occurrenceDate);
        return store.event(known->calendar, known->uid);
    }
    // An id from an earlier run of the program: look where the event was last seen.
    for (const SystemEvent &candidate : store.events(
             event.startTime.addingTimeInterval(-3600), event.endTime.addingTimeInterval(3600))) {
        if (eventIdentifier(candidate) == event.id)
            return candidate;
    }
    return std::nullopt;
}

QCoro::Task<bool> CalendarService::changeStoredEvent(CalendarEvent event, StoredChange change)
{
    QPointer<CalendarService> self(this);
    QCoro::Task<void> access = requireAccess();
    co_await access;
    if (!self)
        co_return false;
    const std::optional<EventReference> known = reference(event.id);
    const auto work = [event, known, change](SystemCalendarStore &store) {
        std::optional<SystemEvent> found = findEvent(store, event, known);
        if (!found)
            return false;
        change(store, *found);
        return true;
    };
    QCoro::Task<bool> task = onStoreThread<bool>(work);
    const bool done = co_await task;
    if (!done)
        throw CalendarError::notFound();
    co_return true;
}

QCoro::Task<bool> CalendarService::updateEvent(
    CalendarEvent event, std::optional<CalendarEvent> base, EventUpdateReport *report)
{
    // What the user changed is measured from the copy the edit started from; everything else
    // stays as the file has it now, whoever wrote it meanwhile.
    const std::optional<CalendarEvent> from = base ? base : readCopy(event);
    auto outcome = std::make_shared<EventUpdateReport>();
    const StoredChange change = [event, from, outcome](
                                    SystemCalendarStore &store, SystemEvent &found) {
        // Without the starting copy, only an edit of the file's current version can be
        // written, and then as a whole.
        if (!from && event.etag && *event.etag != versionOf(found))
            throw SystemCalendarError(SystemCalendarError::Kind::writeFailed,
                QStringLiteral("The event was changed elsewhere; reload it and edit it again."));
        CalendarEventFields mine = storedFields;
        CalendarEventFields kept;
        if (from) {
            mine = changedFields(*from, event) & storedFields;
            // A member changed in the file since the edit's copy was read keeps the file's
            // value; where the user changed it to something else, the user is told.
            const CalendarEvent current
                = toCalendarEvent(found, store.calendar(found.calendarIdentifier));
            kept = conflictingFields(*from, event, current) & storedFields;
            mine &= ~(changedFields(*from, current) | kept);
        }
        const SystemEvent before = found;
        const bool untitled = event.title == u"(No Title)" && found.title.isEmpty();
        if (mine.testFlag(CalendarEventField::title) && !untitled)
            found.title = event.title;
        if (mine.testFlag(CalendarEventField::description))
            found.notes = event.description.value_or(QString());
        if (mine.testFlag(CalendarEventField::location))
            found.location = event.location.value_or(QString());
        if (mine.testFlag(CalendarEventField::marks))
            setMarks(found, event);
        if (mine.testFlag(CalendarEventField::reminders))
            setReminders(found, event);
        if (mine & eventTimeFields) {
            SystemEvent timed = found;
            setTimes(timed, event, storedZone(found));
            // Start and end are set apart, so lengthening an event keeps a start moved
            // elsewhere; an unmoved time stays as written (floating, or in the file's zone).
            const bool toggled = timed.isAllDay != before.isAllDay;
            const auto moved = [toggled](const QDateTime &now, const QDateTime &was) {
                return now != was || (toggled && !SystemEvent::sameDateTime(now, was));
            };
            found.isAllDay = timed.isAllDay;
            if ((toggled || mine.testFlag(CalendarEventField::start))
                && moved(timed.startDate, before.startDate))
                found.startDate = timed.startDate;
            if ((toggled || mine.testFlag(CalendarEventField::end))
                && moved(timed.endDate, before.endDate))
                found.endDate = timed.endDate;
            if (found.endDate < found.startDate)
                found.endDate = found.startDate;
        }
        outcome->notApplied = kept;
        // Nothing differs from the file: no write, so no new stamp, sequence or changed
        // occurrence either.
        if (found == before)
            return;
        outcome->applied = mine;
        store.saveEvent(found, SystemCalendarStore::Span::thisEvent);
    };
    QCoro::Task<bool> task = changeStoredEvent(event, change);
    const bool updated = co_await task;
    if (report)
        *report = *outcome;
    co_return updated;
}

QCoro::Task<bool> CalendarService::deleteEvent(CalendarEvent event)
{
    QPointer<CalendarService> self(this);
    auto removed = std::make_shared<std::optional<SystemCalendarStore::RemovedEvent>>();
    const StoredChange change = [removed](SystemCalendarStore &store, SystemEvent &found) {
        *removed = store.removeEvent(found, SystemCalendarStore::Span::thisEvent);
    };
    QCoro::Task<bool> task = changeStoredEvent(event, change);
    const bool done = co_await task;
    if (done && self) {
        references().remove(event.id);
        if (*removed)
            removedEvents().insert(event.id, **removed);
    }
    co_return done;
}

QCoro::Task<bool> CalendarService::restoreEvent(CalendarEvent event)
{
    QPointer<CalendarService> self(this);
    const auto found = removedEvents().constFind(event.id);
    if (found == removedEvents().constEnd()) {
        QCoro::Task<bool> creation = createEvent(event);
        co_return co_await creation;
    }
    const SystemCalendarStore::RemovedEvent removed = *found;
    QCoro::Task<void> access = requireAccess();
    co_await access;
    if (!self)
        co_return false;
    const auto work = [removed](SystemCalendarStore &store) {
        store.restoreEvent(removed);
        return true;
    };
    QCoro::Task<bool> task = onStoreThread<bool>(work);
    const bool restored = co_await task;
    if (!self)
        co_return restored;
    removedEvents().remove(event.id);
    references().insert(
        event.id, {removed.calendarIdentifier, removed.identifier, removed.occurrenceDate});
    co_return restored;
}

QCoro::Task<QList<DateInterval>> CalendarService::findAvailableSlots(
    double duration, Date from, Date to)
{
    QPointer<CalendarService> self(this);
    QCoro::Task<QList<CalendarEvent>> read = getEventsForDateRange(from, to);
    const QList<CalendarEvent> events = co_await read;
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
    if (id.isNull() || !reference(id))
        throw CalendarError::notFound();
    CalendarEvent event;
    event.id = id;
    QCoro::Task<bool> removal = deleteEvent(event);
    co_return co_await removal;
}

QCoro::Task<bool> CalendarService::rescheduleEvent(
    QString eventId, Date newStartTime, Date newEndTime)
{
    const QUuid id = QUuid::fromString(eventId);
    if (id.isNull() || !reference(id))
        throw CalendarError::notFound();
    CalendarEvent lookup;
    lookup.id = id;
    const StoredChange change = [newStartTime, newEndTime](
                                    SystemCalendarStore &store, SystemEvent &found) {
        const QTimeZone zone = storedZone(found);
        found.startDate = newStartTime.toDateTime().toTimeZone(zone);
        found.endDate = newEndTime.toDateTime().toTimeZone(zone);
        store.saveEvent(found, SystemCalendarStore::Span::thisEvent);
    };
    QCoro::Task<bool> task = changeStoredEvent(lookup, change);
    co_return co_await task;
}

std::optional<CalendarService::EventReference> CalendarService::reference(const QUuid &id)
{
    const auto found = references().constFind(id);
    if (found == references().constEnd())
        return std::nullopt;
    return *found;
}
