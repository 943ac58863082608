/*
 * Keeps the known calendars in a list model and the chosen ids in a set that starts as the
 * store's. Later changes to the set go through setSelected, which brings model and store along.
 * Replacing the calendars leaves the chosen ids alone, so an id may name no known calendar until
 * pruneUnknown drops it. The remaining lookups work on whatever calendars are loaded at the time
 * of the call.
 */
#include "Features/Calendar/Rooms/CalendarSelection.h"

#include "Features/Calendar/Model/CalendarListModel.h"
#include "Features/Calendar/Rooms/CalendarVisibilityStore.h"
#include "Features/Calendar/Timeline/EventBlockContent.h"
#include "Services/CalendarMigrationService.h"

#include <algorithm>

CalendarSelection::CalendarSelection(CalendarVisibilityStore *store, QObject *parent)
    : QObject(parent), m_store(store), m_model(new CalendarListModel(this)),
      m_selected(store->visibleIDs())
{
    m_model->setVisibleIDs(m_selected);
}

const QList<Calendar> &CalendarSelection::calendars() const
{
    return m_model->calendars();
}

void CalendarSelection::setCalendars(const QList<Calendar> &calendars)
{
    m_model->setCalendars(calendars);
    Q_EMIT calendarsChanged();
}

void CalendarSelection::setSelected(const QSet<QString> &ids)
{
    m_selected = ids;
    m_model->setVisibleIDs(m_selected);
    m_store->setVisibleIDs(m_selected);
    // Comes last, so a directly connected slot finds set, model and store already updated.
    Q_EMIT selectedChanged();
}

QStringList CalendarSelection::selectedSorted() const
{
    QStringList list(m_selected.cbegin(), m_selected.cend());
    list.sort();
    return list;
}

void CalendarSelection::toggle(const QString &id)
{
    QSet<QString> selection = m_selected;
    if (!selection.remove(id))
        selection.insert(id);
    setSelected(selection);
}

// With chosen {a, b, c} and known {b, c, d}, {b, c} stays and 1 is answered. An empty or partial
// calendar list would drop valid choices from the store too, so call this only after a complete
// load.
int CalendarSelection::pruneUnknown()
{
    QSet<QString> known;
    for (const Calendar &calendar : calendars())
        known.insert(calendar.id);
    const QSet<QString> pruned = m_selected & known;
    const int removed = int(m_selected.size() - pruned.size());
    setSelected(pruned);
    return removed;
}

QStringList CalendarSelection::validSelection() const
{
    QStringList valid;
    // The sorted order makes two answers comparable with !=, which CalendarSession uses to decide
    // whether to clear its cache.
    for (const QString &id : selectedSorted()) {
        if (calendarWithId(id))
            valid.append(id);
    }
    return valid;
}

std::optional<CalendarSelection::Choice> CalendarSelection::fillEmpty()
{
    // A chosen id that no known calendar has still counts as a choice here and prevents the
    // filling.
    if (!m_selected.isEmpty() || calendars().isEmpty())
        return std::nullopt;
    const auto primary = std::find_if(calendars().cbegin(), calendars().cend(),
        [](const Calendar &calendar) { return calendar.isPrimary; });
    // Choice holds its own copy of the calendar, so the answer stays valid even if a slot run by
    // setSelected replaces the list.
    const Choice choice = primary != calendars().cend() ? Choice {*primary, true}
                                                        : Choice {calendars().first(), false};
    QSet<QString> selection = m_selected;
    selection.insert(choice.calendar.id);
    setSelected(selection);
    return choice;
}

std::optional<Calendar> CalendarSelection::calendarWithId(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    for (const Calendar &calendar : calendars()) {
        if (calendar.id == *id)
            return calendar;
    }
    return std::nullopt;
}

bool CalendarSelection::isOwnEvent(const CalendarEvent &event) const
{
    // The one rule, so the task blocks and the day's layout never disagree about an event.
    return EventBlockContent::isOwnEvent(event, calendars());
}

std::optional<QString> CalendarSelection::googleTargetForLocalEvents() const
{
    // The calendar the migration uses: the first selected calendar may be one the user can only
    // read, where Google refuses every upload and the events would wait for good.
    return CalendarMigrationService::migrationTargetCalendarId(calendars());
}

QString CalendarSelection::loadedPrimaryGoogleCalendar() const
{
    // "primary" names the same calendar at Google; the loaded id says so without relying on it.
    for (const Calendar &calendar : calendars()) {
        // Both conditions matter: a primary calendar without a Google id is passed over.
        if (calendar.isPrimary && calendar.googleCalendarId)
            return *calendar.googleCalendarId;
    }
    return QStringLiteral("primary");
}

QString CalendarSelection::migrationTarget() const
{
    return googleTargetForLocalEvents().value_or(QStringLiteral("primary"));
}
