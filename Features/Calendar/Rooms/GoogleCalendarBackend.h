#pragma once

#include "Features/Calendar/Rooms/CalendarBackend.h"

#include <QHash>
#include <QUuid>

#include <functional>

class CalendarEventIndex;
class CalendarRangeCache;
class CalendarSelection;
class GoogleCalendarService;

// The user's Google calendars, while signed in.
class GoogleCalendarBackend : public CalendarBackend
{
    Q_OBJECT

public:
    struct Context
    {
        GoogleCalendarService *google = nullptr;
        const CalendarSelection *selection = nullptr;
        const CalendarEventIndex *index = nullptr;
        CalendarRangeCache *cache = nullptr;
        // Drops the cache and loads the shown range from the back ends.
        std::function<QCoro::Task<void>()> reload;
    };

    explicit GoogleCalendarBackend(Context context, QObject *parent = nullptr);

    QCoro::Task<std::optional<CalendarEvent>> create(CalendarEvent event) override;
    QCoro::Task<Update> update(CalendarEvent &event, std::optional<CalendarEvent> base) override;
    QCoro::Task<bool> remove(CalendarEvent event) override;
    // Every return is a new event at Google, under an id of its own that a repeated attempt of
    // the same return reuses; the copy loaded back is the event as it lives now.
    QCoro::Task<std::optional<CalendarEvent>> restore(CalendarEvent event) override;

private:
    // The Google calendar the event is written to: its own, else the primary one loaded.
    QString target(const CalendarEvent &event) const;

    Context m_context;
    // How often each deleted event came back.
    QHash<QUuid, int> m_restores;
};
