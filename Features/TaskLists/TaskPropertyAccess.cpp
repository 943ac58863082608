/*
 * Reads and writes single entries of a task's properties map, keyed by the definition's name.
 * Readers go through valueOf() and treat a missing entry and one of another kind alike, as the
 * empty result of their type. The date and select setters change the map first and then call
 * syncSystemPropertyToTask(), which reads the new entry back and copies it to the task's own
 * field; syncSystemPropertyFromTask() goes the other way. No state is kept between calls, so the
 * caller's task holds everything.
 */
#include "Features/TaskLists/TaskPropertyAccess.h"

#include "Utilities/Clock.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The sync functions match these names exactly, case included. A definition under another name
// gets no mirroring, even when it is marked as a system one.
const QString statusName = QStringLiteral("Status");
const QString priorityName = QStringLiteral("Priority");
const QString dueDateName = QStringLiteral("Due Date");

// The pointer leads into task.properties, so it must not be used after an insert or a remove
// there. Null means the task has no entry under that name.
const PropertyValue *valueOf(const TaskItem &task, const PropertyDefinition &definition)
{
    const auto found = task.properties.constFind(definition.name);
    return found == task.properties.cend() ? nullptr : &found.value();
}

} // namespace

const QString *TaskPropertyAccess::stringPayload(const PropertyValue &value)
{
    if (const QString *text = value.ifText())
        return text;
    if (const QString *url = value.ifUrl())
        return url;
    if (const QString *email = value.ifEmail())
        return email;
    // The last of the four text-like kinds, so its null for any other kind is the answer for the
    // whole function.
    return value.ifPhone();
}

PropertyValue TaskPropertyAccess::stringValueFor(PropertyType type, const QString &text)
{
    switch (type) {
    case PropertyType::url: return PropertyValue::url(text);
    case PropertyType::email: return PropertyValue::email(text);
    case PropertyType::phone: return PropertyValue::phone(text);
    // A type that is not text-like falls back to a plain text value.
    default: return PropertyValue::text(text);
    }
}

TaskPropertyAccess::Editor TaskPropertyAccess::editorFor(const PropertyDefinition &definition)
{
    // There is no default case, so a compiler that checks enum switches can point out a type
    // without an editor. The return after the switch covers values outside the named ones.
    switch (definition.type) {
    case PropertyType::text:
    case PropertyType::url:
    case PropertyType::email:
    case PropertyType::phone: return Editor::text;
    case PropertyType::number:
        // The exact name picks the hours editor; the type is number either way, so number() and
        // setNumber() serve both editors.
        return definition.name == QLatin1String("Estimated Time") ? Editor::hours : Editor::number;
    case PropertyType::date: return Editor::date;
    case PropertyType::select: return Editor::select;
    case PropertyType::checkbox: return Editor::checkbox;
    case PropertyType::multiSelect:
    case PropertyType::person:
    case PropertyType::relation: return Editor::unsupported;
    }
    return Editor::unsupported;
}

QString TaskPropertyAccess::textPlaceholder(const PropertyDefinition &definition)
{
    return QStringLiteral("Enter ") + definition.name.toLower();
}

bool TaskPropertyAccess::dateIncludesTime(const PropertyDefinition &definition)
{
    return definition.name == dueDateName;
}

QString TaskPropertyAccess::text(const TaskItem &task, const PropertyDefinition &definition)
{
    const PropertyValue *value = valueOf(task, definition);
    const QString *text = value ? stringPayload(*value) : nullptr;
    return text ? *text : QString();
}

void TaskPropertyAccess::setText(
    TaskItem &task, const PropertyDefinition &definition, const QString &text)
{
    // An emptied field leaves no entry behind. text() reads a missing entry as "", so the field
    // shows the same afterwards.
    if (text.isEmpty())
        task.properties.remove(definition.name);
    else
        task.properties.insert(definition.name, stringValueFor(definition.type, text));
}

double TaskPropertyAccess::number(const TaskItem &task, const PropertyDefinition &definition)
{
    const PropertyValue *value = valueOf(task, definition);
    const double *number = value ? value->ifNumber() : nullptr;
    return number ? *number : 0.0;
}

bool TaskPropertyAccess::setNumber(
    TaskItem &task, const PropertyDefinition &definition, double value)
{
    // Must come before the zero test: NaN compares unequal to 0.0 and would otherwise be stored.
    if (!std::isfinite(value))
        return false;
    // Removing loses nothing for the reader, since number() gives 0.0 for a missing entry. -0.0
    // equals 0.0 and takes this path too.
    if (value == 0.0)
        task.properties.remove(definition.name);
    else
        task.properties.insert(definition.name, PropertyValue::number(value));
    return true;
}

bool TaskPropertyAccess::boolean(const TaskItem &task, const PropertyDefinition &definition)
{
    const PropertyValue *value = valueOf(task, definition);
    const bool *flag = value ? value->ifBoolean() : nullptr;
    return flag && *flag;
}

void TaskPropertyAccess::setBoolean(
    TaskItem &task, const PropertyDefinition &definition, bool value)
{
    // Unlike 0 or an empty text, false is stored, so an unticked box keeps its entry although
    // boolean() would read a missing one as false as well.
    task.properties.insert(definition.name, PropertyValue::boolean(value));
}

bool TaskPropertyAccess::hasDateValue(const TaskItem &task, const PropertyDefinition &definition)
{
    const PropertyValue *value = valueOf(task, definition);
    return value && value->ifDate();
}

QString TaskPropertyAccess::dateDisplayValue(
    const TaskItem &task, const PropertyDefinition &definition, const QLocale &locale)
{
    const PropertyValue *value = valueOf(task, definition);
    const Date *date = value ? value->ifDate() : nullptr;
    if (!date)
        return QStringLiteral("Select date...");
    // The move to local time comes before formatting because it can change the day: 23:30 UTC on 4
    // March is 00:30 on 5 March at UTC+1.
    return mediumDateText(date->toDateTime().toLocalTime(), definition.name == dueDateName, locale);
}

QDateTime TaskPropertyAccess::pickerStartDate(
    const TaskItem &task, const PropertyDefinition &definition)
{
    const PropertyValue *value = valueOf(task, definition);
    const Date *date = value ? value->ifDate() : nullptr;
    return (date ? *date : Clock::now()).toDateTime().toLocalTime();
}

void TaskPropertyAccess::setDateValue(
    TaskItem &task, const PropertyDefinition &definition, Date date)
{
    task.properties.insert(definition.name, PropertyValue::date(date));
    // Has to follow the insert, as the sync takes the date from the map. For the system due date
    // this sets task.dueDate.
    syncSystemPropertyToTask(task, definition);
}

void TaskPropertyAccess::clearDateValue(TaskItem &task, const PropertyDefinition &definition)
{
    task.properties.remove(definition.name);
    // With the entry gone the sync finds no date and empties task.dueDate for the system due date.
    syncSystemPropertyToTask(task, definition);
}

std::optional<QString> TaskPropertyAccess::selectCurrentValue(
    const TaskItem &task, const PropertyDefinition &definition)
{
    const PropertyValue *value = valueOf(task, definition);
    const QString *select = value ? value->ifSelect() : nullptr;
    if (!select)
        return std::nullopt;
    return *select;
}

void TaskPropertyAccess::chooseSelectValue(
    TaskItem &task, const PropertyDefinition &definition, const QString &value)
{
    task.properties.insert(definition.name, PropertyValue::select(value));
    syncSystemPropertyToTask(task, definition);
}

void TaskPropertyAccess::clearSelectValue(TaskItem &task, const PropertyDefinition &definition)
{
    task.properties.remove(definition.name);
    // For the system status and priority only the map entry goes: without a text to convert, the
    // sync leaves task.status and task.priority as they were.
    syncSystemPropertyToTask(task, definition);
}

void TaskPropertyAccess::syncSystemPropertyFromTask(
    TaskItem &task, const PropertyDefinition &definition)
{
    if (!definition.isSystem)
        return;
    // Status and priority have a value on every task and are written each time; dueDate is
    // optional and is written only when set.
    if (definition.name == statusName)
        task.properties.insert(definition.name, PropertyValue::select(rawValue(task.status)));
    else if (definition.name == priorityName)
        task.properties.insert(definition.name, PropertyValue::select(rawValue(task.priority)));
    else if (definition.name == dueDateName && task.dueDate)
        task.properties.insert(definition.name, PropertyValue::date(*task.dueDate));
}

void TaskPropertyAccess::syncSystemPropertyToTask(
    TaskItem &task, const PropertyDefinition &definition)
{
    if (!definition.isSystem)
        return;
    // This pointer stays good to the end because the branches below write the task's fields and
    // leave its properties alone.
    const PropertyValue *value = valueOf(task, definition);
    if (definition.name == statusName) {
        const QString *text = value ? value->ifSelect() : nullptr;
        // A text that is no raw value of the enum, such as that of an option the user added, stays
        // in the map while task.status keeps its last value. Priority works the same way.
        if (const auto status = text ? fromRawValue<TaskStatus>(*text) : std::nullopt)
            task.status = *status;
    } else if (definition.name == priorityName) {
        const QString *text = value ? value->ifSelect() : nullptr;
        if (const auto priority = text ? fromRawValue<TaskPriority>(*text) : std::nullopt)
            task.priority = *priority;
    } else if (definition.name == dueDateName) {
        const Date *date = value ? value->ifDate() : nullptr;
        // Here a missing date is copied as well, so the field follows the entry in both
        // directions.
        task.dueDate = date ? std::optional<Date>(*date) : std::nullopt;
    }
}

QString TaskPropertyAccess::mediumDateText(
    const QDateTime &dateTime, bool withTime, const QLocale &locale)
{
    // The long date without the weekday and with the short month name gives the medium
    // style ("Mar 4, 2025", "4 mars 2025") in every locale Qt knows.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The first alternative takes a weekday with the separators after it, the second one at the
    // end with those before it. "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy", and "d MMMM yyyy,
    // dddd" becomes "d MMMM yyyy".
    static const QRegularExpression weekday(QStringLiteral("dddd[,.\\s]*|[,\\s]*dddd"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    QString result = locale.toString(dateTime.date(), format.trimmed());
    if (withTime) {
        // Some locales (the C locale among them) put seconds in their short time; a due time
        // is shown to the minute.
        QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
        // Takes the separator along with the seconds, so "HH:mm:ss" becomes "HH:mm" with no colon
        // left at the end.
        static const QRegularExpression seconds(QStringLiteral("[:.]s{1,2}"));
        timeFormat.remove(seconds);
        result += QStringLiteral(", ") + locale.toString(dateTime.time(), timeFormat);
    }
    return result;
}
