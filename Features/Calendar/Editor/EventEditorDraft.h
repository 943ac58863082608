#pragma once

#include "Features/Calendar/Editor/EventReminderListModel.h"
#include "Features/Calendar/Editor/RecurrenceRuleBuilder.h"
#include "Models/Calendar.h"
#include "Models/CalendarEvent.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class CalendarViewModel;

// The editable copy behind the event edit panel and the tabbed popover: seeded once from an
// event (or a new start and end), edited by the views, turned into a whole event only on
// save. Saving keeps what the editors do not show (task-block tags, migration flags, the
// attendees and an existing recurrence rule the user did not touch); all-day events keep
// whole days and their day span; a rule the builder refuses, or an end before the start,
// keeps the editor open with a message instead of saving.
class EventEditorDraft : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY loaded)
    Q_PROPERTY(QString title MEMBER m_title NOTIFY changed)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY changed)
    Q_PROPERTY(QString location MEMBER m_location NOTIFY changed)
    Q_PROPERTY(QDateTime startDate READ startDate WRITE setStartDate NOTIFY changed)
    Q_PROPERTY(QDateTime endDate MEMBER m_endDate NOTIFY changed)
    Q_PROPERTY(bool isAllDay READ isAllDay WRITE setAllDay NOTIFY changed)
    Q_PROPERTY(QString selectedCalendarId MEMBER m_selectedCalendarId NOTIFY changed)
    Q_PROPERTY(QString selectedColor MEMBER m_selectedColor NOTIFY changed)
    // Calendars the user can write, as {id, name, backgroundColor}.
    Q_PROPERTY(QVariantList calendarChoices READ calendarChoices NOTIFY loaded)

    Q_PROPERTY(bool isRecurring READ isRecurring WRITE setRecurring NOTIFY changed)
    Q_PROPERTY(QString recurrenceType READ recurrenceType WRITE setRecurrenceType NOTIFY changed)
    Q_PROPERTY(int recurrenceInterval READ recurrenceInterval WRITE setRecurrenceInterval NOTIFY changed)
    // "never", "onDate", "afterOccurrences".
    Q_PROPERTY(QString recurrenceEndType READ recurrenceEndType WRITE setRecurrenceEndType NOTIFY changed)
    Q_PROPERTY(QDateTime recurrenceEndDate READ recurrenceEndDate WRITE setRecurrenceEndDate NOTIFY changed)
    Q_PROPERTY(int recurrenceCount READ recurrenceCount WRITE setRecurrenceCount NOTIFY changed)
    Q_PROPERTY(QVariantList selectedWeekdays READ selectedWeekdays NOTIFY changed)
    // The user's first day of the week (Qt's numbering, 7 for Sunday), for the weekday chips.
    Q_PROPERTY(int firstDayOfWeek READ firstDayOfWeek CONSTANT)
    // "sameDay" or "sameWeekday".
    Q_PROPERTY(QString monthlyRecurrenceType READ monthlyRecurrenceType WRITE
            setMonthlyRecurrenceType NOTIFY changed)
    Q_PROPERTY(QString customRRule READ customRRule WRITE setCustomRRule NOTIFY changed)
    Q_PROPERTY(QString intervalLabel READ intervalLabel NOTIFY changed)
    // The Reminders tab's rows, in the event's order.
    Q_PROPERTY(EventReminderListModel *reminders READ reminders CONSTANT)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    // A repeating local or offline event, or one of its occurrences: a save changes the whole
    // series.
    Q_PROPERTY(bool changesWholeSeries READ changesWholeSeries NOTIFY loaded)
    // What a save of a repeating event changes, said before Save: every occurrence (local and
    // offline series), or only the occurrence opened (a calendar file's or Google's series);
    // empty for an event that does not repeat.
    Q_PROPERTY(QString seriesNote READ seriesNote NOTIFY loaded)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    explicit EventEditorDraft(QObject *parent = nullptr);

    // Edit mode for a CalendarEventGadget: the event as the view model holds it now when it
    // has it, else the one given.
    Q_INVOKABLE void loadEvent(const QVariant &event, CalendarViewModel *viewModel);
    // Create mode; an invalid end means an hour after the start.
    Q_INVOKABLE void loadNew(const QDateTime &start, const QDateTime &end, CalendarViewModel *viewModel);
    void loadEvent(const CalendarEvent &event, const QList<Calendar> &calendars);
    void loadNew(Date start, std::optional<Date> end, const QList<Calendar> &calendars);

    Q_INVOKABLE void toggleWeekday(int index);
    // The edit panel's save (titles trimmed, a new event is "local") or the popover's (which
    // also writes the chosen calendar and the Repeat tab), as a CalendarEventGadget; an
    // invalid one with errorMessage set when the event cannot be saved.
    Q_INVOKABLE QVariant savePanel();
    Q_INVOKABLE QVariant savePopover();
    std::optional<CalendarEvent> panelEvent();
    std::optional<CalendarEvent> popoverEvent();

    bool isEditing() const { return m_original.has_value(); }
    QDateTime startDate() const { return m_startDate; }
    void setStartDate(const QDateTime &start);
    bool isAllDay() const { return m_isAllDay; }
    void setAllDay(bool allDay);
    QVariantList calendarChoices() const { return m_calendarChoices; }

    bool isRecurring() const { return m_isRecurring; }
    void setRecurring(bool recurring);
    QString recurrenceType() const { return RecurrenceRuleBuilder::rawValue(m_controls.type); }
    void setRecurrenceType(const QString &type);
    int recurrenceInterval() const { return m_controls.interval; }
    void setRecurrenceInterval(int interval);
    QString recurrenceEndType() const;
    void setRecurrenceEndType(const QString &type);
    QDateTime recurrenceEndDate() const;
    void setRecurrenceEndDate(const QDateTime &date);
    int recurrenceCount() const { return m_controls.count; }
    void setRecurrenceCount(int count);
    QVariantList selectedWeekdays() const;
    int firstDayOfWeek() const;
    QString monthlyRecurrenceType() const;
    void setMonthlyRecurrenceType(const QString &type);
    QString customRRule() const { return m_controls.customRule; }
    void setCustomRRule(const QString &rule);
    QString intervalLabel() const;
    EventReminderListModel *reminders() const { return m_reminders; }
    QString errorMessage() const { return m_errorMessage; }
    bool canSave() const { return !m_title.isEmpty(); }
    bool changesWholeSeries() const;
    QString seriesNote() const;

Q_SIGNALS:
    void loaded();
    void changed();
    void errorMessageChanged();

private:
    void loadReminders(const std::optional<QList<EventReminder>> &reminders);
    void recurrenceEdited();
    void setError(const QString &message);
    // Whole days of an all-day span: start at its day's start, end exclusive, at least a day.
    std::pair<Date, Date> allDaySpan(int days) const;
    std::optional<CalendarEvent> baseEvent();
    bool timesAreValid(Date start, Date end);
    // Puts back the original's times, zone and colour where the user left them as loaded.
    void keepUntouched(CalendarEvent &event) const;

    std::optional<CalendarEvent> m_original;
    QString m_title;
    QString m_notes;
    QString m_location;
    QDateTime m_startDate;
    QDateTime m_endDate;
    bool m_isAllDay = false;
    QString m_selectedCalendarId;
    QString m_selectedColor;
    QVariantList m_calendarChoices;
    // Days an all-day event spans, kept when only its start date is edited.
    int m_allDayDays = 1;
    // The times and colour as the editor showed them when the event was loaded.
    struct LoadedTimes
    {
        QDateTime start;
        QDateTime end;
        bool allDay = false;
        bool operator==(const LoadedTimes &) const = default;
    };
    LoadedTimes m_loadedTimes;
    QString m_loadedColor;

    bool m_isRecurring = false;
    bool m_recurrenceTouched = false;
    RecurrenceRuleBuilder::Controls m_controls;
    EventReminderListModel *m_reminders;
    // An event's reminders are written back only once the user changed them.
    bool m_remindersTouched = false;
    QString m_errorMessage;
};
