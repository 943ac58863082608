/*
 * Seeds an editable copy of a calendar event, lets the views change it field by field, and turns
 * it back into a whole event on save. Loading also records the times and colour as first shown,
 * and the setters note whether the repeat rule or the reminders were edited. On save, panelEvent
 * and popoverEvent start from the loaded original, overwrite the fields their editor covers, and
 * end with keepUntouched, which puts back derived values the user left alone. Days are worked out
 * in the user calendar's zone; an all-day span is shown by its last day but stored with an end at
 * the start of the day after.
 */
#include "Features/Calendar/Editor/EventEditorDraft.h"

#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Timeline/TimelineGeometry.h"
#include "Models/JSONCoding.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/RecurringEventOccurrences.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/LogCategories.h"

namespace {

// Asked for on each call, so the draft holds no zone of its own and every conversion here goes
// through the same one.
QTimeZone userZone()
{
    return UserCalendar::current().timeZone;
}

QDateTime local(Date date)
{
    return date.toDateTime().toTimeZone(userZone());
}

// The day is the one the instant falls on in the user's zone, not in the zone the value carries:
// 23:30 UTC on 1 March gives 00:00 on 2 March for a user one hour ahead.
QDateTime startOfDay(const QDateTime &time)
{
    return time.toTimeZone(userZone()).date().startOfDay(userZone());
}

// A cleared field is saved as absent rather than as empty text. It mirrors the value_or(QString())
// on load, so an event without notes does not gain an empty description.
std::optional<QString> textOrNothing(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QVariantMap calendarChoice(const QString &id, const QString &name, const QString &color)
{
    return QVariantMap {{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("backgroundColor"), color}};
}

// The calendars the user can write, and first the event's own when it is none of them (an
// event not uploaded yet, or one of a calendar the user only reads), so the picker always
// shows where the event is now and saving without a choice keeps it there.
QVariantList calendarChoicesFor(const QList<Calendar> &calendars, const QString &current)
{
    QVariantList choices;
    // An empty id counts as offered already, so no extra entry is made for an event without a
    // calendar or for a new one.
    bool currentOffered = current.isEmpty();
    for (const Calendar &calendar : calendars) {
        if (!canEditEvents(calendar.accessRole))
            continue;
        choices.append(calendarChoice(calendar.id, calendar.name, calendar.backgroundColor));
        currentOffered = currentOffered || calendar.id == current;
    }
    if (!currentOffered) {
        // The raw id stands in as the name unless the loop below finds that calendar in the full
        // list, which includes the ones skipped above as not writable.
        QString name = current == u"local" ? QStringLiteral("Not synced yet") : current;
        QString color;
        for (const Calendar &calendar : calendars) {
            if (calendar.id == current) {
                name = calendar.name;
                color = calendar.backgroundColor;
            }
        }
        choices.prepend(calendarChoice(current, name, color));
    }
    return choices;
}

} // namespace

EventEditorDraft::EventEditorDraft(QObject *parent)
    : QObject(parent), m_reminders(new EventReminderListModel(this))
{
    // Only the flag is set here; popoverEvent reads it to decide whether the rows replace the
    // event's own reminders.
    connect(m_reminders, &EventReminderListModel::edited, this, [this] { m_remindersTouched = true; });
}

void EventEditorDraft::loadEvent(const QVariant &value, CalendarViewModel *viewModel)
{
    std::optional<CalendarEvent> event = CalendarEventGadget::fromVariant(value);
    if (!event) {
        qCWarning(lcData) << "The event editor was given no event";
        // The draft keeps whatever it held before, and no loaded signal is sent.
        return;
    }
    if (viewModel) {
        if (std::optional<CalendarEvent> stored = viewModel->findEvent(event->id))
            event = std::move(stored);
    }
    loadEvent(*event, viewModel ? viewModel->calendars() : QList<Calendar>());
}

void EventEditorDraft::loadNew(
    const QDateTime &start, const QDateTime &end, CalendarViewModel *viewModel)
{
    loadNew(Date::fromDateTime(start),
        end.isValid() ? std::optional<Date>(Date::fromDateTime(end)) : std::nullopt,
        viewModel ? viewModel->calendars() : QList<Calendar>());
}

// The order matters: all-day dates are normalised before the loaded times are recorded, and the
// calendar id is set before the choices are built around it.
void EventEditorDraft::loadEvent(const CalendarEvent &event, const QList<Calendar> &calendars)
{
    m_original = event;
    m_title = event.title;
    m_notes = event.description.value_or(QString());
    m_location = event.location.value_or(QString());
    m_isAllDay = event.isAllDay;
    m_startDate = local(event.startTime);
    m_endDate = local(event.endTime);
    if (m_isAllDay) {
        // Shown as the last day of the span; the stored end is the next day's start.
        m_startDate = startOfDay(m_startDate);
        // The stored end is exclusive, so one second is taken off to land in the last day. From 1
        // March 00:00 to 3 March 00:00 the end falls on 2 March, days is 1, the span is 2 and 2
        // March is shown. An end equal to the start gives -1, which the next line raises to a span
        // of one day.
        const qint64 days = m_startDate.daysTo(startOfDay(m_endDate.addSecs(-1)));
        m_allDayDays = int(std::max<qint64>(days + 1, 1));
        m_endDate = m_startDate.addDays(m_allDayDays - 1);
    }
    // Taken after the all-day conversion, because keepUntouched compares it with the fields as the
    // editor shows them.
    m_loadedTimes = {m_startDate, m_endDate, m_isAllDay};
    m_selectedCalendarId = event.calendarId.value_or(QString());
    // An event without a colour is shown in the default one. Remembering that as the loaded colour
    // lets a save leave the event without a colour.
    m_selectedColor = event.color.value_or(ColorTheme::defaultCategoryColorHex());
    m_loadedColor = m_selectedColor;
    m_calendarChoices = calendarChoicesFor(calendars, m_selectedCalendarId);
    m_isRecurring = event.recurrenceRule.has_value();
    m_recurrenceTouched = false;
    loadReminders(event.reminders);
    m_controls = {};
    m_controls.endDate = local(Clock::now().addingTimeInterval(30 * 86400.0)).date();
    if (event.recurrenceRule) {
        // Reading the rule replaces all the controls, so the default end date, thirty days from
        // now, is carried over for a rule that has no end date.
        const QDate endDefault = m_controls.endDate;
        m_controls = RecurrenceRuleBuilder::read(
            *event.recurrenceRule, event.startTime, event.isAllDay, userZone());
        if (!m_controls.endDate.isValid())
            m_controls.endDate = endDefault;
    }
    setError(QString());
    // Both signals are needed: isEditing, calendarChoices and the series properties notify through
    // loaded alone, the other fields through changed.
    Q_EMIT loaded();
    Q_EMIT changed();
}

// Without an original the draft is in create mode. The recorded times and colour may stay from an
// earlier event, since keepUntouched returns at once when there is no original.
void EventEditorDraft::loadNew(Date start, std::optional<Date> end, const QList<Calendar> &calendars)
{
    m_original.reset();
    m_title.clear();
    m_notes.clear();
    m_location.clear();
    m_isAllDay = false;
    m_allDayDays = 1;
    m_startDate = local(start);
    m_endDate = end ? local(*end) : m_startDate.addSecs(3600);
    m_selectedCalendarId = QStringLiteral("local");
    m_selectedColor = ColorTheme::defaultCategoryColorHex();
    // Built for no current calendar, so the list gets no "Not synced yet" entry although the
    // selected id is "local".
    m_calendarChoices = calendarChoicesFor(calendars, QString());
    m_isRecurring = false;
    m_recurrenceTouched = false;
    loadReminders(std::nullopt);
    m_controls = {};
    m_controls.endDate = local(Clock::now().addingTimeInterval(30 * 86400.0)).date();
    setError(QString());
    Q_EMIT loaded();
    Q_EMIT changed();
}

// A timed event keeps its end until the start reaches it: with 10:00 to 11:00, a start of 10:30
// leaves the end alone, and a start of 11:00 moves it to 12:00. An all-day event moves as a whole:
// three days from 1 March, moved to 5 March, end on 7 March.
void EventEditorDraft::setStartDate(const QDateTime &start)
{
    if (m_startDate == start)
        return;
    if (m_isAllDay) {
        // Whole days, the span kept.
        m_startDate = startOfDay(start);
        m_endDate = m_startDate.addDays(m_allDayDays - 1);
    } else {
        m_startDate = start;
        if (m_startDate >= m_endDate)
            m_endDate = m_startDate.addSecs(3600);
    }
    Q_EMIT changed();
}

void EventEditorDraft::setAllDay(bool allDay)
{
    if (m_isAllDay == allDay)
        return;
    m_isAllDay = allDay;
    if (allDay) {
        // Turning all-day on gives a single day, that of the start, however long the timed event
        // was; start and end are then the same moment.
        m_startDate = startOfDay(m_startDate);
        m_allDayDays = 1;
        m_endDate = m_startDate;
    } else if (m_startDate.toTimeZone(userZone()).time().hour() == 0) {
        // An all-day start is normally midnight, so switching back offers 9:00 to 10:00 on that
        // day instead of an event at night.
        m_startDate = QDateTime(m_startDate.toTimeZone(userZone()).date(), QTime(9, 0), userZone());
        m_endDate = m_startDate.addSecs(3600);
    } else if (m_endDate <= m_startDate) {
        // Covers a start outside the midnight hour whose end does not follow it, for example when
        // a clock change makes the day begin at 01:00.
        m_endDate = m_startDate.addSecs(3600);
    }
    Q_EMIT changed();
}

// Weekdays are numbered from 0 for Sunday to 6 for Saturday; any other index is ignored.
void EventEditorDraft::toggleWeekday(int index)
{
    if (index < 0 || index > 6)
        return;
    // remove tells whether the day was in the set, so a day that was not there is added.
    if (!m_controls.weekdays.remove(index))
        m_controls.weekdays.insert(index);
    recurrenceEdited();
}

void EventEditorDraft::setRecurring(bool recurring)
{
    if (m_isRecurring == recurring)
        return;
    m_isRecurring = recurring;
    recurrenceEdited();
}

void EventEditorDraft::setRecurrenceType(const QString &type)
{
    // An unknown name leaves the type as it is, unlike the end and monthly types below, which fall
    // back to a default.
    const auto parsed = RecurrenceRuleBuilder::recurrenceTypeFromRawValue(type);
    if (!parsed || *parsed == m_controls.type)
        return;
    m_controls.type = *parsed;
    // A new weekly rule starts on the event's own weekday, the day it repeats on anyway.
    if (*parsed == RecurrenceType::weekly && m_controls.weekdays.isEmpty())
        m_controls.weekdays.insert(m_startDate.toTimeZone(userZone()).date().dayOfWeek() % 7);
    recurrenceEdited();
}

void EventEditorDraft::setRecurrenceInterval(int interval)
{
    if (m_controls.interval == interval)
        return;
    m_controls.interval = interval;
    recurrenceEdited();
}

QString EventEditorDraft::recurrenceEndType() const
{
    switch (m_controls.endType) {
    case RecurrenceEndType::never: return QStringLiteral("never");
    case RecurrenceEndType::onDate: return QStringLiteral("onDate");
    case RecurrenceEndType::afterOccurrences: break;
    }
    return QStringLiteral("afterOccurrences");
}

void EventEditorDraft::setRecurrenceEndType(const QString &type)
{
    // Any text other than the two named here means never.
    const RecurrenceEndType parsed = type == QStringLiteral("onDate") ? RecurrenceEndType::onDate
        : type == QStringLiteral("afterOccurrences")                  ? RecurrenceEndType::afterOccurrences
                                                                      : RecurrenceEndType::never;
    if (parsed == m_controls.endType)
        return;
    m_controls.endType = parsed;
    recurrenceEdited();
}

QDateTime EventEditorDraft::recurrenceEndDate() const
{
    // The end is held as a plain day and shown as that day's start; the setter converts back
    // through the same zone, so the day survives the round trip.
    return m_controls.endDate.startOfDay(userZone());
}

void EventEditorDraft::setRecurrenceEndDate(const QDateTime &date)
{
    const QDate day = date.toTimeZone(userZone()).date();
    // Days are compared, not times, so another time on the same day does not mark the rule as
    // edited.
    if (day == m_controls.endDate)
        return;
    m_controls.endDate = day;
    recurrenceEdited();
}

void EventEditorDraft::setRecurrenceCount(int count)
{
    if (m_controls.count == count)
        return;
    m_controls.count = count;
    recurrenceEdited();
}

QVariantList EventEditorDraft::selectedWeekdays() const
{
    QVariantList days;
    // Walking the days in order gives the views a sorted list whatever order the set keeps.
    for (int day = 0; day < 7; ++day) {
        if (m_controls.weekdays.contains(day))
            days.append(day);
    }
    return days;
}

int EventEditorDraft::firstDayOfWeek() const
{
    return int(UserCalendar::current().firstDayOfWeek);
}

QString EventEditorDraft::monthlyRecurrenceType() const
{
    return m_controls.monthlyType == MonthlyRecurrenceType::sameWeekday ? QStringLiteral("sameWeekday")
                                                                         : QStringLiteral("sameDay");
}

void EventEditorDraft::setMonthlyRecurrenceType(const QString &type)
{
    const auto parsed = type == QStringLiteral("sameWeekday") ? MonthlyRecurrenceType::sameWeekday
                                                              : MonthlyRecurrenceType::sameDay;
    if (parsed == m_controls.monthlyType)
        return;
    m_controls.monthlyType = parsed;
    recurrenceEdited();
}

void EventEditorDraft::setCustomRRule(const QString &rule)
{
    if (m_controls.customRule == rule)
        return;
    m_controls.customRule = rule;
    recurrenceEdited();
}

// Looks at the calendar the event was loaded from, not the one chosen in the picker, so the answer
// stays the same until the next load.
bool EventEditorDraft::changesWholeSeries() const
{
    // Their record holds one rule: there is no single occurrence to change apart.
    return m_original && RecurringEventOccurrences::isRepeating(*m_original)
        && (m_original->calendarId == QStringLiteral("local")
            || m_original->calendarId == LocalCalendarServiceOffline::calendarIdentifier());
}

QString EventEditorDraft::seriesNote() const
{
    if (changesWholeSeries())
        return QStringLiteral("This event repeats: changes apply to every occurrence.");
    // Elsewhere each occurrence stands apart: a calendar file keeps the change as an exception
    // of its series, Google as a change of that instance.
    const bool isOccurrence = m_original
        && (m_original->recurringEventId
            || !m_original->recurrenceRule.value_or(QString()).trimmed().isEmpty());
    return isOccurrence
        ? QStringLiteral("This event repeats: changes apply to this occurrence only.")
        : QString();
}

QString EventEditorDraft::intervalLabel() const
{
    return RecurrenceRuleBuilder::intervalLabel(m_controls.type, m_controls.interval);
}

// The setters of the repeat controls end here. The flag makes popoverEvent build a new rule from
// the controls; while it is unset, an existing rule is saved as it was.
void EventEditorDraft::recurrenceEdited()
{
    m_recurrenceTouched = true;
    Q_EMIT changed();
}

void EventEditorDraft::setError(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

std::pair<Date, Date> EventEditorDraft::allDaySpan(int days) const
{
    const QDateTime start = startOfDay(m_startDate);
    // Days are added to the date rather than as hours, so a day of 23 or 25 hours does not shift
    // the end. One day from 1 March ends at the start of 2 March.
    const QDateTime end = start.date().addDays(std::max(days, 1)).startOfDay(userZone());
    return {Date::fromDateTime(start), Date::fromDateTime(end)};
}

// An end equal to the start passes. Success leaves an earlier message in place; the callers clear
// it once the event is complete.
bool EventEditorDraft::timesAreValid(Date start, Date end)
{
    if (end < start) {
        setError(QStringLiteral("The end must not be before the start."));
        return false;
    }
    return true;
}

// Must run after the other fields are written, since it overwrites them. The start, end and
// all-day switch are compared together: a change to one of them keeps all the edited times and the
// new zone.
void EventEditorDraft::keepUntouched(CalendarEvent &event) const
{
    if (!m_original)
        return;
    // What the editor shows of the times, the zone and the colour is derived from the event;
    // written back untouched it would change what the user did not (an all-day end, a zone
    // the event had, no colour of its own), so a save without changes writes nothing.
    if (LoadedTimes {m_startDate, m_endDate, m_isAllDay} == m_loadedTimes) {
        event.startTime = m_original->startTime;
        event.endTime = m_original->endTime;
        event.timeZone = m_original->timeZone;
    }
    if (m_selectedColor == m_loadedColor)
        event.color = m_original->color;
}

// Does not write the selected calendar, the repeat controls or the reminders, so an existing event
// keeps its own.
std::optional<CalendarEvent> EventEditorDraft::panelEvent()
{
    const QString title = m_title.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    CalendarEvent event = m_original.value_or(CalendarEvent());
    // One reading of the clock serves both stamps, so a new event has equal created and updated
    // times.
    const Date now = Clock::now();
    if (!m_original) {
        event = CalendarEvent();
        event.calendarId = QStringLiteral("local");
        event.created = now;
        event.status = EventStatus::confirmed;
        event.visibility = EventVisibility::default_;
    }
    event.title = title;
    event.description = textOrNothing(m_notes.trimmed());
    event.location = textOrNothing(m_location.trimmed());
    event.isAllDay = m_isAllDay;
    if (m_isAllDay) {
        // The length comes from the stored day count here, while popoverEvent works it out from
        // the two dates.
        const auto [start, end] = allDaySpan(m_allDayDays);
        event.startTime = start;
        event.endTime = end;
    } else {
        event.startTime = Date::fromDateTime(m_startDate);
        event.endTime = Date::fromDateTime(m_endDate);
    }
    if (!timesAreValid(event.startTime, event.endTime))
        return std::nullopt;
    event.updated = now;
    event.color = m_selectedColor;
    keepUntouched(event);
    setError(QString());
    return event;
}

// Needs a loaded event: in create mode it returns nothing. Texts are saved as typed, without
// trimming.
std::optional<CalendarEvent> EventEditorDraft::popoverEvent()
{
    if (m_title.isEmpty() || !m_original)
        return std::nullopt;
    CalendarEvent event = *m_original;
    event.calendarId = textOrNothing(m_selectedCalendarId);
    event.title = m_title;
    event.description = textOrNothing(m_notes);
    event.location = textOrNothing(m_location);
    event.isAllDay = m_isAllDay;
    if (m_isAllDay) {
        // Both dates are whole days and both count, hence the added one: 1 to 3 March gives 3, and
        // allDaySpan(3) ends at the start of 4 March.
        const qint64 days = startOfDay(m_startDate).daysTo(startOfDay(m_endDate)) + 1;
        const auto [start, end] = allDaySpan(int(std::clamp<qint64>(days, 1, 36600)));
        event.startTime = start;
        event.endTime = end;
        // The clamp above always yields an end after the start, so timesAreValid could not notice
        // reversed dates. The unclamped count does: from 3 March back to 1 March it is -1.
        if (days < 1) {
            setError(QStringLiteral("The end must not be before the start."));
            return std::nullopt;
        }
    } else {
        event.startTime = Date::fromDateTime(m_startDate);
        event.endTime = Date::fromDateTime(m_endDate);
    }
    if (!timesAreValid(event.startTime, event.endTime))
        return std::nullopt;
    // Edited times take the system's zone; keepUntouched restores the event's own zone if the
    // times were not changed.
    event.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (!m_isRecurring) {
        event.recurrenceRule.reset();
    } else if (m_recurrenceTouched || !m_original->recurrenceRule) {
        // Built from the start time set above, so the times must be settled first. A refused rule
        // stops the save with the builder's message.
        const auto built = RecurrenceRuleBuilder::build(
            m_controls, event.startTime, event.isAllDay, userZone());
        if (!built.ok()) {
            setError(built.error);
            return std::nullopt;
        }
        event.recurrenceRule = built.rule;
    }
    if (m_remindersTouched) {
        // Written only after an edit, so an event with no reminder list does not turn into one
        // with an empty list.
        event.reminders = m_reminders->reminders();
    }
    event.updated = Clock::now();
    event.color = m_selectedColor;
    keepUntouched(event);
    setError(QString());
    return event;
}

void EventEditorDraft::loadReminders(const std::optional<QList<EventReminder>> &reminders)
{
    // The flag is cleared after the rows are filled, so an edited signal sent while filling them
    // would not count as the user's change.
    m_reminders->setReminders(reminders.value_or(QList<EventReminder>()));
    m_remindersTouched = false;
}

QVariant EventEditorDraft::savePanel()
{
    return CalendarEventGadget::toVariant(panelEvent());
}

QVariant EventEditorDraft::savePopover()
{
    return CalendarEventGadget::toVariant(popoverEvent());
}
