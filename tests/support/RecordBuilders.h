#pragma once

#include "Models/CalendarEvent.h"
#include "Models/EmailThread.h"
#include "Models/PropertyDefinition.h"

#include <QList>
#include <QString>
#include <QStringList>

// Builders of record values that tests of several areas make the same way.
namespace RecordBuilders {

// A property definition with a fresh id.
PropertyDefinition definition(const QString &name, PropertyType type, bool isSystem = false);

// The events' titles in order, for comparing a list of events in one line.
QStringList titles(const QList<CalendarEvent> &events);
// The mail threads' ids in order.
QStringList threadIds(const QList<EmailThread> &threads);

} // namespace RecordBuilders
