#pragma once

#include "Features/Calendar/Rooms/CalendarBackend.h"

#include <QPointer>

#include <functional>

class GoogleAuthManager;
class LocalCalendarServiceOffline;
class PendingLocalBackend;

// The events kept on this computer while signed out, where every change but one to the local
// events goes then. Signed in its events are not shown; only a restoration (an undo of a
// deletion made while signed out) still brings one back to it.
class OfflineStoreBackend : public CalendarBackend
{
    Q_OBJECT

public:
    struct Context
    {
        LocalCalendarServiceOffline *offline = nullptr;
        // Signed in, a restored event waits in the store unshown.
        const GoogleAuthManager *auth = nullptr;
        // Where an event of a calendar out of reach comes back while signed out.
        PendingLocalBackend *outOfReach = nullptr;
        // Shows the offline store's events of the shown range again.
        std::function<QCoro::Task<void>()> reload;
    };

    explicit OfflineStoreBackend(Context context, QObject *parent = nullptr);

    QCoro::Task<std::optional<CalendarEvent>> create(CalendarEvent event) override;
    QCoro::Task<Update> update(CalendarEvent &event, std::optional<CalendarEvent> base) override;
    QCoro::Task<bool> remove(CalendarEvent event) override;
    QCoro::Task<std::optional<CalendarEvent>> restore(CalendarEvent event) override;
    std::optional<CalendarEvent> seriesOf(const CalendarEvent &occurrence) const override;

private:
    Context m_context;
};
