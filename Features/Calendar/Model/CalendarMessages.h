#pragma once

#include "Models/CalendarEventField.h"

#include <QString>
#include <QUuid>

#include <exception>

// How the calendar's rooms put a back end's failure into words, and where they write the lines
// that name events (off by default: titles stay out of ordinary logs).
namespace CalendarMessages {

// The text the user sees for a failed back-end call.
QString describe(const std::exception &error);
bool isCalendarError(const std::exception &error);
bool isAccessDenied(const std::exception &error);
void detail(const QString &line);
QString idText(const QUuid &id);
// Tells the user which of their changes were not applied because the same members had been
// changed elsewhere meanwhile.
QString notAppliedMessage(CalendarEventFields fields);

} // namespace CalendarMessages
