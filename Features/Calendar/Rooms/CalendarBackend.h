#pragma once

#include "Models/CalendarEvent.h"
#include "Services/EventUpdateReport.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// One place an event can live, as the write router writes to it: the local events made here,
// the offline store, the user's Google calendars or the system store. Each back end shows what
// it holds again after a change it made (the local events show themselves); a new event is the
// exception, it is shown by the caller once every back end it went to has it.
class CalendarBackend : public QObject
{
    Q_OBJECT

public:
    // What an update came to: nothing of the user's needed writing (or all of it was kept as
    // changed elsewhere), so there is nothing to undo; written; or failed.
    enum class Update { failed, unchanged, written };

    using QObject::QObject;

    // The event as stored now; nothing when it was not made. Throws what the back end throws.
    virtual QCoro::Task<std::optional<CalendarEvent>> create(CalendarEvent event) = 0;
    // base: the copy the change starts from, when it is not the one read under the event's
    // etag. A back end that stamps the event it wrote does so on `event`, so the undo record
    // holds the copy as written; the caller keeps it alive until the update finished.
    virtual QCoro::Task<Update> update(CalendarEvent &event, std::optional<CalendarEvent> base)
        = 0;
    virtual QCoro::Task<bool> remove(CalendarEvent event) = 0;
    // The deleted event back where it lived: as it lives now (under a new identity where the
    // back end gives it one), nothing when it is not back. Throws with the reason it is not.
    virtual QCoro::Task<std::optional<CalendarEvent>> restore(CalendarEvent event) = 0;
    // The stored repeating event this is an occurrence of, where the back end keeps a series
    // whole itself; the others store each occurrence as the server expands it.
    virtual std::optional<CalendarEvent> seriesOf(const CalendarEvent &) const
    {
        return std::nullopt;
    }
    // Reads again what another window may have written meanwhile, before a change.
    virtual void pickUp() { }

Q_SIGNALS:
    // A failure, or a change not applied, the user is told of.
    void failed(const QString &message);

protected:
    // Shows again what a back end holds, once it changed.
    using Reload = std::function<QCoro::Task<void>()>;

    // A store's update under way, to its end: the user is told when it threw, and of the
    // changes kept as they were changed elsewhere meanwhile; what was written is shown again.
    QCoro::Task<Update> finishUpdate(
        QCoro::Task<bool> update, const EventUpdateReport &report, Reload reload);
    // A store's deletion under way, to its end: the user is told when it threw; once it is
    // done, `doneLine` goes to the console and what is left is shown again.
    QCoro::Task<bool> finishRemoval(QCoro::Task<bool> deletion, QString doneLine, Reload reload);
    // The series among a back end's stored events that `occurrence` was expanded from.
    static std::optional<CalendarEvent> seriesAmong(
        const QList<CalendarEvent> &stored, const CalendarEvent &occurrence);
};
