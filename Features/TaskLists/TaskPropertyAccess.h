#pragma once

#include "Models/PropertyDefinition.h"
#include "Models/TaskItem.h"
#include "Utilities/Date.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// How one property row of the editor reads and writes the task's value under the definition's
// name, and how the system rows ("Status", "Priority", "Due Date") stay in step with the task's
// own fields. Everything works on the editor's private copy; nothing here saves or stamps.
class TaskPropertyAccess
{
public:
    TaskPropertyAccess() = delete;

    enum class Editor { text, number, hours, date, select, checkbox, unsupported };

    static Editor editorFor(const PropertyDefinition &definition);
    // "Enter " and the name in lower case.
    static QString textPlaceholder(const PropertyDefinition &definition);
    // Only the system due date picks a time of day as well.
    static bool dateIncludesTime(const PropertyDefinition &definition);

    // Text-like fields: text, URL, e-mail and phone values all load into the field, and an edit
    // is stored under the case of the definition's type, so a URL stays a URL.
    static QString text(const TaskItem &task, const PropertyDefinition &definition);
    // The text a text-like value holds, or null for any other kind.
    static const QString *stringPayload(const PropertyValue &value);
    // The text stored under the case of the definition's type.
    static PropertyValue stringValueFor(PropertyType type, const QString &text);
    static void setText(TaskItem &task, const PropertyDefinition &definition, const QString &text);

    static double number(const TaskItem &task, const PropertyDefinition &definition);
    // 0 removes the value; a value that is not finite is refused and changes nothing.
    static bool setNumber(TaskItem &task, const PropertyDefinition &definition, double value);

    static bool boolean(const TaskItem &task, const PropertyDefinition &definition);
    static void setBoolean(TaskItem &task, const PropertyDefinition &definition, bool value);

    static bool hasDateValue(const TaskItem &task, const PropertyDefinition &definition);
    static QString dateDisplayValue(const TaskItem &task, const PropertyDefinition &definition,
        const QLocale &locale = QLocale());
    // Where the picker starts: the stored date, else now.
    static QDateTime pickerStartDate(const TaskItem &task, const PropertyDefinition &definition);
    static void setDateValue(TaskItem &task, const PropertyDefinition &definition, Date date);
    static void clearDateValue(TaskItem &task, const PropertyDefinition &definition);

    static std::optional<QString> selectCurrentValue(
        const TaskItem &task, const PropertyDefinition &definition);
    // Stores the option's value (not its id) and mirrors it to the task's field.
    static void chooseSelectValue(
        TaskItem &task, const PropertyDefinition &definition, const QString &value);
    static void clearSelectValue(TaskItem &task, const PropertyDefinition &definition);

    static void syncSystemPropertyFromTask(TaskItem &task, const PropertyDefinition &definition);
    static void syncSystemPropertyToTask(TaskItem &task, const PropertyDefinition &definition);

    // Medium date style, with the short time when asked; Qt has no named medium style.
    static QString mediumDateText(const QDateTime &dateTime, bool withTime, const QLocale &locale);
};
