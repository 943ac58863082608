#pragma once

#include "Models/Calendar.h"
#include "Models/CalendarEvent.h"
#include "Services/DateInterval.h"
#include "Services/EventUpdateReport.h"

#include <QColor>
#include <QDateTime>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class SystemCalendarStore;
struct SystemCalendar;
struct SystemEvent;
class SystemCalendarError;

// The back end of the system calendar store ("Apple Calendar" in the console lines): the
// user's calendar folders and their events as Calendar and CalendarEvent records, and single
// events created, changed and removed there. An event read here keeps its identity: its id is
// derived from its calendar and iCalendar UID (and, for an occurrence of a series, its start
// within the series), so a later change or removal finds exactly that event, wherever it has
// moved, and the copies of one invitation in two calendars stay apart. Its etag is the version
// of the stored event it was read from. The store's work runs
// on a thread of its own, so reading a large calendar folder never stops the window.
// Throws CalendarError only.
class CalendarService : public QObject
{
    Q_OBJECT

public:
    // The program's calendars folder.
    explicit CalendarService(QObject *parent = nullptr);
    // Any folder of calendar folders.
    explicit CalendarService(const QString &rootPath, QObject *parent = nullptr);
    ~CalendarService() override;

    QCoro::Task<QList<Calendar>> fetchCalendars();
    // Granted when the calendars folder can be used.
    QCoro::Task<bool> requestCalendarAccess();
    QCoro::Task<bool> createEvent(CalendarEvent event);
    // Writes only what changed from `base` (the copy the edit started from; without it, the
    // copy read under the event's etag) onto the stored event as it is now, so changes another
    // program made meanwhile stay, also where the user changed the same member (the report
    // names those); nothing is written when nothing differs. An event removed elsewhere is
    // notFound, never made again.
    QCoro::Task<bool> updateEvent(CalendarEvent event,
        std::optional<CalendarEvent> base = std::nullopt, EventUpdateReport *report = nullptr);
    QCoro::Task<bool> deleteEvent(CalendarEvent event);
    // Brings back an event this process deleted as it was: the same UID in the same calendar and
    // file. Any other event (deleted by an earlier run, or one occurrence) is created anew.
    QCoro::Task<bool> restoreEvent(CalendarEvent event);
    // Every calendar's events overlapping [from, to), recurring series expanded.
    QCoro::Task<QList<CalendarEvent>> getEventsForDateRange(Date from, Date to);

    // Gaps of at least `duration` seconds between the events of [from, to).
    QCoro::Task<QList<DateInterval>> findAvailableSlots(double duration, Date from, Date to);
    // eventId: the text of an event's id as this service handed it out.
    QCoro::Task<bool> cancelEvent(QString eventId);
    QCoro::Task<bool> rescheduleEvent(QString eventId, Date newStartTime, Date newEndTime);

    // "#rrggbb", lower case, each component truncated; "#000000" for an invalid colour.
    static QString colorToHex(const QColor &color);
    // The id every read gives this event (or occurrence).
    static QUuid eventIdentifier(const SystemEvent &event);

    static Calendar toCalendar(const SystemCalendar &calendar);
    static CalendarEvent toCalendarEvent(
        const SystemEvent &event, const std::optional<SystemCalendar> &calendar);

    // Where an id handed out by this service points.
    struct EventReference
    {
        QString calendar;
        QString uid;
        QDateTime occurrenceDate; // invalid for a single event or a whole series
    };

private:
    QCoro::Task<void> requireAccess();
    static std::optional<EventReference> reference(const QUuid &id);
    static std::optional<SystemEvent> findEvent(SystemCalendarStore &store,
        const CalendarEvent &event, const std::optional<EventReference> &known);

    using ErrorReport = std::function<void(const SystemCalendarError &)>;
    // A change made on the store thread to the stored event an id stands for.
    using StoredChange = std::function<void(SystemCalendarStore &, SystemEvent &)>;
    // Finds the event (throws notFound without it) and applies the change.
    QCoro::Task<bool> changeStoredEvent(CalendarEvent event, StoredChange change);
    template <typename Result, typename Work>
    QCoro::Task<Result> onStoreThread(Work work, const ErrorReport *onError = nullptr);

    std::shared_ptr<SystemCalendarStore> m_store;
};
