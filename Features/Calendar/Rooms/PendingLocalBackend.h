#pragma once

#include "Features/Calendar/Rooms/CalendarBackend.h"

class CalendarEventIndex;
class CalendarRangeCache;
class PendingLocalEvents;

// The events made here and not synchronised yet, kept in their own file: a change is made where
// they live. Signed out, an event of a calendar out of reach comes back here when restored.
class PendingLocalBackend : public CalendarBackend
{
    Q_OBJECT

public:
    PendingLocalBackend(PendingLocalEvents *events, const CalendarEventIndex *index,
        CalendarRangeCache *cache, QObject *parent = nullptr);

    QCoro::Task<std::optional<CalendarEvent>> create(CalendarEvent event) override;
    QCoro::Task<Update> update(CalendarEvent &event, std::optional<CalendarEvent> base) override;
    QCoro::Task<bool> remove(CalendarEvent event) override;
    QCoro::Task<std::optional<CalendarEvent>> restore(CalendarEvent event) override;
    std::optional<CalendarEvent> seriesOf(const CalendarEvent &occurrence) const override;
    void pickUp() override;

private:
    PendingLocalEvents *m_events;
    const CalendarEventIndex *m_index;
    CalendarRangeCache *m_cache;
};
