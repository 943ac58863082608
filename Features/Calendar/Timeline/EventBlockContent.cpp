/*
 * Answers questions about an event block from its arguments alone, keeping no state. The caller
 * first asks isOwnEvent and passes the answer to isTaskBlock and taskListId, which both refuse
 * events that are not the user's own. The remaining functions form the block's texts and pick its
 * colour.
 */
#include "Features/Calendar/Timeline/EventBlockContent.h"

#include "Features/Calendar/Timeline/TimelineGeometry.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Utilities/AppColorScheme.h"

#include <QCryptographicHash>

bool EventBlockContent::isOwnEvent(const CalendarEvent &event, const QList<Calendar> &calendars)
{
    if (!event.calendarId)
        return false;
    const QString &calendarId = *event.calendarId;
    // These two calendars are accepted before the organizer and the access role are looked at, so
    // they need no entry in the calendars list.
    if (calendarId == QStringLiteral("local")
        || calendarId == LocalCalendarServiceOffline::calendarIdentifier())
        return true;
    // The organizer's email is compared with the calendar's id, ignoring case. An event without an
    // organizer goes on to the access check.
    if (event.organizer && event.organizer->email.compare(calendarId, Qt::CaseInsensitive) != 0)
        return false;
    for (const Calendar &calendar : calendars) {
        if (calendar.id == calendarId)
            return canEditEvents(calendar.accessRole);
    }
    // A calendar that is not in the list, for instance because none are loaded, counts as not the
    // user's own.
    return false;
}

bool EventBlockContent::isTaskBlock(
    const CalendarEvent &event, const QList<TaskList> &lists, bool ownEvent)
{
    if (!ownEvent)
        return false;
    if (event.isTaskBlock())
        return true;
    for (const TaskList &list : lists) {
        if (list.name == event.title)
            return true;
    }
    return false;
}

std::optional<QUuid> EventBlockContent::taskListId(
    const CalendarEvent &event, const QList<TaskList> &lists, bool ownEvent)
{
    if (!ownEvent)
        return std::nullopt;
    // The tag wins over the title. If it yields no id, the first list with exactly the event's
    // title is taken, so a tagged block can still end up without a list.
    if (const auto tagged = event.taskListId())
        return tagged;
    for (const TaskList &list : lists) {
        if (list.name == event.title)
            return list.id;
    }
    return std::nullopt;
}

QString EventBlockContent::timeRange(const CalendarEvent &event, const QTimeZone &zone)
{
    return TimelineGeometry::timeRange(event.startTime, event.endTime, zone);
}

QString EventBlockContent::accessibilityLabel(
    const CalendarEvent &event, Date now, const QTimeZone &zone)
{
    QString label = event.title;
    if (!event.isAllDay)
        label += QStringLiteral(", ") + timeRange(event, zone);
    if (event.location)
        label += QStringLiteral(", at ") + *event.location;
    if (event.status == EventStatus::tentative)
        label += QStringLiteral(", tentative");
    else if (event.status == EventStatus::cancelled)
        label += QStringLiteral(", cancelled");
    if (now >= event.startTime && now <= event.endTime)
        label += QStringLiteral(", happening now");
    return label;
}

qsizetype EventBlockContent::defaultColorIndex(const CalendarEvent &event)
{
    // A digest rather than the seeded qHash: the same calendar keeps its colour across runs.
    const QByteArray key = event.calendarId ? event.calendarId->toUtf8() : event.id.toRfc4122();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha1);
    // The first four bytes form one number, highest byte first: 0, 0, 1, 2 give 258, which is
    // entry 8 of ten colours. The quint8 casts keep bytes above 127 from being sign-extended where
    // char is signed.
    const quint32 value = (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16)
        | (quint32(quint8(digest[2])) << 8) | quint32(quint8(digest[3]));
    const qsizetype size = AppColorScheme::calendarEventColors().size();
    return size > 0 ? qsizetype(value % quint32(size)) : 0;
}

QString EventBlockContent::colorHex(const CalendarEvent &event)
{
    if (event.color)
        return *event.color;
    const auto &palette = AppColorScheme::calendarEventColors();
    // This check has to precede the lookup, since defaultColorIndex returns 0 for an empty palette
    // too, and at(0) would be out of range.
    if (palette.isEmpty())
        return QStringLiteral("#78B9E6");
    return palette.at(defaultColorIndex(event)).name(QColor::HexRgb).toUpper();
}
