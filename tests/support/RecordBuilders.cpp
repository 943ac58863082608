/*
 * Makes property definitions with a random id, and reduces lists of events or mail threads to one
 * string per record, keeping order and duplicates so that a test also notices a wrong order or a
 * repeated record.
 */
#include "tests/support/RecordBuilders.h"

namespace RecordBuilders {

PropertyDefinition definition(const QString &name, PropertyType type, bool isSystem)
{
    PropertyDefinition result;
    result.id = QUuid::createUuid();
    result.name = name;
    result.type = type;
    result.isSystem = isSystem;
    return result;
}

QStringList titles(const QList<CalendarEvent> &events)
{
    QStringList result;
    for (const CalendarEvent &event : events)
        result.append(event.title);
    return result;
}

QStringList threadIds(const QList<EmailThread> &threads)
{
    QStringList result;
    for (const EmailThread &thread : threads)
        result.append(thread.id);
    return result;
}

} // namespace RecordBuilders
