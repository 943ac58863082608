#pragma once

#include "Features/Calendar/Rooms/CalendarBackend.h"

#include <functional>

class CalendarRangeCache;
class CalendarSelection;
class CalendarService;

// The system's calendar store, while signed in.
class SystemStoreBackend : public CalendarBackend
{
    Q_OBJECT

public:
    struct Context
    {
        CalendarService *system = nullptr;
        const CalendarSelection *selection = nullptr;
        CalendarRangeCache *cache = nullptr;
        // Drops the cache and loads the shown range from the back ends.
        std::function<QCoro::Task<void>()> reload;
    };

    explicit SystemStoreBackend(Context context, QObject *parent = nullptr);

    QCoro::Task<std::optional<CalendarEvent>> create(CalendarEvent event) override;
    QCoro::Task<Update> update(CalendarEvent &event, std::optional<CalendarEvent> base) override;
    QCoro::Task<bool> remove(CalendarEvent event) override;
    QCoro::Task<std::optional<CalendarEvent>> restore(CalendarEvent event) override;

private:
    Context m_context;
};
