/*
 * Turns caught exceptions into user text by their runtime type, and formats the calendar's log
 * lines, ids and refused-change notice. The functions keep no state, so they can be called in any
 * order.
 */
#include "Features/Calendar/Model/CalendarMessages.h"

#include "Services/CalendarError.h"
#include "Utilities/LogCategories.h"
#include "Utilities/TransportError.h"

namespace CalendarMessages {

QString describe(const std::exception &error)
{
    if (const auto *calendarError = dynamic_cast<const CalendarError *>(&error))
        return calendarError->errorDescription();
    if (const auto *transport = dynamic_cast<const TransportError *>(&error))
        return transport->localizedDescription();
    // Other exceptions have only what(), read as UTF-8.
    return QString::fromUtf8(error.what());
}

bool isCalendarError(const std::exception &error)
{
    return dynamic_cast<const CalendarError *>(&error) != nullptr;
}

bool isAccessDenied(const std::exception &error)
{
    const auto *calendarError = dynamic_cast<const CalendarError *>(&error);
    return calendarError && calendarError->isAccessDenied();
}

void detail(const QString &line)
{
    // When the category is off, qCDebug skips the whole stream expression, logSafeText() included.
    qCDebug(lcCalendarDetail).noquote() << logSafeText(line);
}

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString notAppliedMessage(CalendarEventFields fields)
{
    // fields must name at least one field, since takeLast() needs a non-empty list.
    QStringList names = fieldNames(fields);
    const QString last = names.takeLast();
    // Names a, b, c become "a, b and c"; a single name stands alone.
    const QString listed = names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("Your change to the %1 was not applied: it was changed elsewhere "
                          "meanwhile, and that change was kept.")
        .arg(listed);
}

} // namespace CalendarMessages
