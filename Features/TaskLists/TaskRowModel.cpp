/*
 * Holds two tasks for a row: the one last handed in from outside and a local copy that the getters
 * read and the edits change. Cell methods take a definition id as text, resolve it against the
 * list's definitions, then find the value in the copy under the definition's name. User edits end
 * in change, which compares, raises the revision and emits localTaskChanged before updated.
 * Setting a task or list raises the revision too but emits no updated, which keeps a refresh from
 * coming back as an edit.
 */
#include "Features/TaskLists/TaskRowModel.h"

#include "Features/TaskLists/PropertyChips.h"
#include "Features/TaskLists/PropertyNumberText.h"
#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskRowPresentation.h"
#include "Utilities/Clock.h"

namespace {

// Multi-select, person and relation types give "none". There is no default label, so a compiler
// that checks enum switches can point at a newly added type.
QString cellName(PropertyType type)
{
    switch (type) {
    case PropertyType::text:
    case PropertyType::url:
    case PropertyType::email:
    case PropertyType::phone: return QStringLiteral("text");
    case PropertyType::number: return QStringLiteral("number");
    case PropertyType::date: return QStringLiteral("date");
    case PropertyType::select: return QStringLiteral("select");
    case PropertyType::checkbox: return QStringLiteral("checkbox");
    case PropertyType::multiSelect:
    case PropertyType::person:
    case PropertyType::relation: break;
    }
    return QStringLiteral("none");
}

// The result points into value and is good only while that lives. The value's own kind decides,
// not the definition's type: a URL value stored under a phone definition still yields its text.
const QString *stringPayload(const PropertyValue &value)
{
    if (const QString *text = value.ifText())
        return text;
    if (const QString *url = value.ifUrl())
        return url;
    if (const QString *email = value.ifEmail())
        return email;
    return value.ifPhone();
}

} // namespace

TaskRowModel::TaskRowModel(QObject *parent) : QObject(parent)
{ }

QVariant TaskRowModel::task() const
{
    return TaskItemGadget::toVariant(m_task);
}

void TaskRowModel::setTask(const QVariant &task)
{
    if (const auto item = TaskItemGadget::fromVariant(task))
        setTask(*item);
}

// Returns early only when both tasks already equal the new one. If the table holds A and an edit
// made the copy B, handing in A again puts the copy back to A; handing in B updates m_task and
// signals once more, though the copy stays as it was.
void TaskRowModel::setTask(const TaskItem &task)
{
    if (task == m_task && task == m_local)
        return;
    m_task = task;
    // The table's task is the truth: the copy follows it without being reported back.
    m_local = task;
    ++m_revision;
    Q_EMIT taskChanged();
    Q_EMIT localTaskChanged();
}

QVariant TaskRowModel::taskList() const
{
    return TaskListGadget::toVariant(m_list);
}

void TaskRowModel::setTaskList(const QVariant &list)
{
    if (const auto taskList = TaskListGadget::fromVariant(list))
        setTaskList(*taskList);
}

void TaskRowModel::setTaskList(const TaskList &list)
{
    if (list == m_list)
        return;
    m_list = list;
    Q_EMIT taskListChanged();
    ++m_revision;
    // The task is unchanged, but tag chips, property chips and cell values are resolved through
    // the list, so readers bound to localTaskChanged have to read again.
    Q_EMIT localTaskChanged();
}

QVariant TaskRowModel::localTask() const
{
    return TaskItemGadget::toVariant(m_local);
}

QString TaskRowModel::statusSymbol() const
{
    return TaskRowPresentation::statusSymbol(m_local.status);
}

QString TaskRowModel::statusColorRole() const
{
    return TaskRowPresentation::statusColorRole(m_local.status);
}

QString TaskRowModel::priorityBadge() const
{
    return TaskRowPresentation::priorityBadge(m_local);
}

QVariantList TaskRowModel::tagChips() const
{
    QVariantList chips;
    for (const TagDefinition &tag : TaskRowPresentation::tags(m_local, m_list).chips) {
        chips.append(QVariantMap {
            {QStringLiteral("id"), uuidText(tag.id)},
            {QStringLiteral("name"), tag.name},
            {QStringLiteral("color"), tag.color},
        });
    }
    return chips;
}

QString TaskRowModel::tagOverflowText() const
{
    return TaskRowPresentation::tags(m_local, m_list).overflowText;
}

QStringList TaskRowModel::chipTexts() const
{
    return PropertyChips::chipTexts(
        PropertyChips::displayedProperties(m_list.propertyDefinitions, m_local), m_local);
}

QVariantList TaskRowModel::displayedProperties() const
{
    QVariantList definitions;
    for (const PropertyDefinition &definition :
        PropertyChips::displayedProperties(m_list.propertyDefinitions, m_local))
        definitions.append(TaskListGadget::definitionMap(definition));
    return definitions;
}

// Lists each definition in list order, whether or not the task has a value for it. It reads m_list
// alone, which is why taskListChanged is enough to refresh it.
QVariantList TaskRowModel::cells() const
{
    QVariantList cells;
    for (const PropertyDefinition &definition : m_list.propertyDefinitions) {
        QVariantMap cell = TaskListGadget::definitionMap(definition);
        cell.insert(QStringLiteral("definitionId"), uuidText(definition.id));
        cell.insert(QStringLiteral("cell"), cellName(definition.type));
        cells.append(cell);
    }
    return cells;
}

// Gives null for text that is not an id and for an id the list lacks, so callers test the result
// before use. The pointer goes into m_list and must not be kept across setTaskList.
const PropertyDefinition *TaskRowModel::definition(const QString &definitionId) const
{
    const auto id = uuidFromText(QStringView(definitionId));
    if (!id)
        return nullptr;
    for (const PropertyDefinition &definition : m_list.propertyDefinitions) {
        if (definition.id == *id)
            return &definition;
    }
    return nullptr;
}

// Properties are keyed by name, not by id, so the id is first turned into its definition. nullopt
// covers both an unknown definition and a task with no entry under that name.
std::optional<PropertyValue> TaskRowModel::valueOf(const QString &definitionId) const
{
    const PropertyDefinition *found = definition(definitionId);
    if (!found)
        return std::nullopt;
    const auto value = m_local.properties.constFind(found->name);
    if (value == m_local.properties.cend())
        return std::nullopt;
    return *value;
}

// m_task stays as it was until the table hands in the edited task. Copy and revision are set
// before the signals, so handlers read the new state; an equal task ends here silently.
void TaskRowModel::change(const TaskItem &task)
{
    if (task == m_local)
        return;
    m_local = task;
    ++m_revision;
    Q_EMIT localTaskChanged();
    Q_EMIT updated(localTask());
}

// Property, timestamp and synced task field change on one copy, so views get a single change and
// no half-updated task. The definition may refer into m_list, so it is last used before change
// emits, since a handler could replace the list.
void TaskRowModel::store(const PropertyDefinition &definition, const PropertyValue &value)
{
    TaskItem copy = m_local;
    copy.properties.insert(definition.name, value);
    copy.updatedAt = Clock::now();
    copy.syncSystemPropertyToTask(definition.name, value);
    change(copy);
}

QString TaskRowModel::cellDisplayText(const QString &definitionId) const
{
    return TaskRowPresentation::cellDisplayText(valueOf(definitionId));
}

bool TaskRowModel::cellHasValue(const QString &definitionId) const
{
    return valueOf(definitionId).has_value();
}

QString TaskRowModel::textCellLoad(const QString &definitionId, const QString &previous) const
{
    const auto value = valueOf(definitionId);
    const QString *text = value ? stringPayload(*value) : nullptr;
    return text ? *text : previous;
}

QString TaskRowModel::numberCellLoad(const QString &definitionId, const QString &previous) const
{
    const auto value = valueOf(definitionId);
    const double *number = value ? value->ifNumber() : nullptr;
    return number ? PropertyNumberText::formatPlain(*number) : previous;
}

void TaskRowModel::commitText(const QString &definitionId, const QString &text)
{
    const PropertyDefinition *found = definition(definitionId);
    if (!found)
        return;
    // The definition's type decides the case, so a URL column keeps URL values.
    switch (found->type) {
    case PropertyType::url: store(*found, PropertyValue::url(text)); break;
    case PropertyType::email: store(*found, PropertyValue::email(text)); break;
    case PropertyType::phone: store(*found, PropertyValue::phone(text)); break;
    default: store(*found, PropertyValue::text(text)); break;
    }
}

bool TaskRowModel::commitNumberText(const QString &definitionId, const QString &text)
{
    const PropertyDefinition *found = definition(definitionId);
    const std::optional<double> number = PropertyNumberText::parsePlain(text);
    if (!found || !number)
        return false;
    store(*found, PropertyValue::number(*number));
    return true;
}

QVariant TaskRowModel::cellDate(const QString &definitionId) const
{
    const auto value = valueOf(definitionId);
    const Date *date = value ? value->ifDate() : nullptr;
    return date ? QVariant(date->toDateTime().toLocalTime()) : QVariant();
}

void TaskRowModel::pickDate(const QString &definitionId, const QDateTime &date)
{
    const PropertyDefinition *found = definition(definitionId);
    if (found && date.isValid())
        store(*found, PropertyValue::date(Date::fromDateTime(date)));
}

bool TaskRowModel::checkboxChecked(const QString &definitionId) const
{
    const auto value = valueOf(definitionId);
    const bool *flag = value ? value->ifBoolean() : nullptr;
    return flag && *flag;
}

// A missing or non-boolean value counts as unchecked, as in checkboxChecked, so the first toggle
// stores true; after that the stored flag is flipped.
void TaskRowModel::toggleCheckbox(const QString &definitionId)
{
    const PropertyDefinition *found = definition(definitionId);
    if (!found)
        return;
    const auto value = valueOf(definitionId);
    const bool *flag = value ? value->ifBoolean() : nullptr;
    store(*found, PropertyValue::boolean(flag ? !*flag : true));
}

// The key matched is there from the start, while value, hasColor and color are added just for a
// match, so readers have to test matched first. Should two options share a value, the first
// supplies the colour.
QVariantMap TaskRowModel::selectLabel(const QString &definitionId) const
{
    QVariantMap label {{QStringLiteral("matched"), false}};
    const PropertyDefinition *found = definition(definitionId);
    if (!found || !found->options || !found->options->selectOptions)
        return label;
    const auto value = valueOf(definitionId);
    const QString current = value && value->ifSelect() ? *value->ifSelect() : QString();
    for (const SelectOption &option : *found->options->selectOptions) {
        if (option.value == current) {
            label.insert(QStringLiteral("matched"), true);
            label.insert(QStringLiteral("value"), option.value);
            label.insert(QStringLiteral("hasColor"), option.color.has_value());
            label.insert(QStringLiteral("color"), option.color.value_or(QString()));
            break;
        }
    }
    return label;
}

// Unlike selectLabel, this does not stop at the first match, so options sharing the stored value
// are all checked.
QVariantList TaskRowModel::selectItems(const QString &definitionId) const
{
    QVariantList items;
    const PropertyDefinition *found = definition(definitionId);
    if (!found || !found->options || !found->options->selectOptions)
        return items;
    const auto value = valueOf(definitionId);
    const QString current = value && value->ifSelect() ? *value->ifSelect() : QString();
    for (const SelectOption &option : *found->options->selectOptions) {
        items.append(QVariantMap {
            {QStringLiteral("id"), uuidText(option.id)},
            {QStringLiteral("value"), option.value},
            {QStringLiteral("hasColor"), option.color.has_value()},
            {QStringLiteral("color"), option.color.value_or(QString())},
            {QStringLiteral("checked"), option.value == current},
        });
    }
    return items;
}

void TaskRowModel::chooseSelect(const QString &definitionId, const QString &value)
{
    if (const PropertyDefinition *found = definition(definitionId))
        store(*found, PropertyValue::select(value));
}

void TaskRowModel::setTitle(const QString &title)
{
    TaskItem copy = m_local;
    copy.title = title;
    change(copy);
}

bool TaskRowModel::hasTitle() const
{
    return !m_local.title.trimmed().isEmpty();
}

void TaskRowModel::toggleImportant()
{
    TaskItem copy = m_local;
    copy.isImportant = !copy.isImportant;
    copy.updatedAt = Clock::now();
    change(copy);
}

// Emits updated only if the sync altered the copy, and returns the copy as it stands afterwards,
// so the editor starts from what the row holds.
QVariant TaskRowModel::prepareEditor()
{
    TaskItem copy = m_local;
    copy.syncTaskFieldsToProperties();
    change(copy);
    return localTask();
}

// The id test drops a result for another task, which can come in when the row was given a new task
// while the editor was open.
void TaskRowModel::applyEdited(const QVariant &task)
{
    const auto edited = TaskItemGadget::fromVariant(task);
    if (!edited || edited->id != m_local.id)
        return;
    change(*edited);
}

// Skips change, so it emits even with nothing altered and leaves the revision alone.
void TaskRowModel::report()
{
    Q_EMIT updated(localTask());
}
