/*
 * Backs a property form: it offers one row per definition of the list and reads and edits values
 * by definition id. setTask() keeps the task as given in m_task and starts a working copy in
 * m_local, which all edits go to and editedTask() returns. Each call looks up its definition in
 * m_list, lets TaskPropertyAccess do the work and, after an edit, calls touch() to raise the
 * revision. The list must therefore be set before any property can be read or changed; without it
 * every id is unknown and reads give empty defaults.
 */
#include "Features/TaskLists/TaskPropertyEditorModel.h"

#include "Features/TaskLists/PropertyNumberText.h"
#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskPropertyAccess.h"

namespace {

const QString importantName = QStringLiteral("Important");

QString editorName(TaskPropertyAccess::Editor editor)
{
    using Editor = TaskPropertyAccess::Editor;
    switch (editor) {
    case Editor::text: return QStringLiteral("text");
    case Editor::number: return QStringLiteral("number");
    case Editor::hours: return QStringLiteral("hours");
    case Editor::date: return QStringLiteral("date");
    case Editor::select: return QStringLiteral("select");
    case Editor::checkbox: return QStringLiteral("checkbox");
    case Editor::unsupported: break;
    }
    return QStringLiteral("unsupported");
}

} // namespace

TaskPropertyEditorModel::TaskPropertyEditorModel(QObject *parent) : QObject(parent)
{ }

// The task as it was handed in; edits show up only in editedTask().
QVariant TaskPropertyEditorModel::task() const
{
    return TaskItemGadget::toVariant(m_task);
}

void TaskPropertyEditorModel::setTask(const QVariant &task)
{
    // A variant that yields no task is ignored, and the current task and its edits stay.
    if (const auto item = TaskItemGadget::fromVariant(task))
        setTask(*item);
}

void TaskPropertyEditorModel::setTask(const TaskItem &task)
{
    // All three members are replaced before the first signal, so a handler of taskChanged already
    // reads the new values. Edits made to the previous copy are dropped here.
    m_task = task;
    m_local = task;
    // A missing description and an empty one both load as "", which setDescriptionText() compares
    // against.
    m_descriptionText = task.description.value_or(QString());
    Q_EMIT taskChanged();
    touch();
}

QVariant TaskPropertyEditorModel::taskList() const
{
    return TaskListGadget::toVariant(m_list);
}

void TaskPropertyEditorModel::setTaskList(const QVariant &list)
{
    if (const auto taskList = TaskListGadget::fromVariant(list))
        setTaskList(*taskList);
}

void TaskPropertyEditorModel::setTaskList(const TaskList &list)
{
    m_list = list;
    Q_EMIT taskListChanged();
}

QVariantList TaskPropertyEditorModel::rows() const
{
    // Filtering comes first so that the last visible row is known below. The pointers lead into
    // m_list, which this const method leaves as it is.
    QList<const PropertyDefinition *> shown;
    for (const PropertyDefinition &definition : m_list.propertyDefinitions) {
        if (definition.name != importantName)
            shown.append(&definition);
    }
    QVariantList rows;
    for (const PropertyDefinition *definition : shown) {
        QVariantMap row = TaskListGadget::definitionMap(*definition);
        // The same id under a second key, since "id" has a meaning of its own in QML.
        row.insert(QStringLiteral("definitionId"), row.value(QStringLiteral("id")));
        row.insert(
            QStringLiteral("editor"), editorName(TaskPropertyAccess::editorFor(*definition)));
        row.insert(QStringLiteral("placeholder"), TaskPropertyAccess::textPlaceholder(*definition));
        row.insert(
            QStringLiteral("includesTime"), TaskPropertyAccess::dateIncludesTime(*definition));
        // Compared with the last shown definition, not the last of the list: with A, B and
        // "Important", B is last and gets no divider. last() is never called on an empty list, as
        // the loop then has no turn.
        row.insert(QStringLiteral("showsDivider"), definition->id != shown.last()->id);
        rows.append(row);
    }
    return rows;
}

void TaskPropertyEditorModel::setDescriptionText(const QString &text)
{
    // Only an edit writes: a description that is present but empty stays as it is until the
    // user types.
    if (text == m_descriptionText)
        return;
    m_descriptionText = text;
    // Clearing the field stores no description at all instead of an empty one.
    m_local.description = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    touch();
}

QVariant TaskPropertyEditorModel::editedTask() const
{
    return TaskItemGadget::toVariant(m_local);
}

// Null for a text that is no UUID and for an id the list lacks; callers must check. The pointer
// leads into m_list and is good until the next setTaskList(); edits to m_local do not affect it.
const PropertyDefinition *TaskPropertyEditorModel::definition(const QString &definitionId) const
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

// The value getters take an id and have no change signal of their own, so this one signal tells
// that any of them may now answer differently.
void TaskPropertyEditorModel::touch()
{
    ++m_revision;
    Q_EMIT revisionChanged();
}

QString TaskPropertyEditorModel::textValue(const QString &definitionId) const
{
    const PropertyDefinition *found = definition(definitionId);
    return found ? TaskPropertyAccess::text(m_local, *found) : QString();
}

void TaskPropertyEditorModel::setTextValue(const QString &definitionId, const QString &text)
{
    const PropertyDefinition *found = definition(definitionId);
    // A field that hands back the text it was just given changes nothing. This also protects a
    // value of another kind: it reads as "", so an incoming "" returns here instead of removing
    // it.
    if (!found || TaskPropertyAccess::text(m_local, *found) == text)
        return;
    TaskPropertyAccess::setText(m_local, *found, text);
    touch();
}

QString TaskPropertyEditorModel::numberText(const QString &definitionId) const
{
    const PropertyDefinition *found = definition(definitionId);
    // An unknown id, a missing value and a stored value of another kind all show as the formatted
    // 0.0.
    return PropertyNumberText::formatLocalized(
        found ? TaskPropertyAccess::number(m_local, *found) : 0.0);
}

bool TaskPropertyEditorModel::commitNumberText(const QString &definitionId, const QString &text)
{
    const PropertyDefinition *found = definition(definitionId);
    const std::optional<double> value = PropertyNumberText::parseLocalized(text);
    // On false the copy and the revision are unchanged, so the caller still has the old number to
    // go back to.
    if (!found || !value)
        return false;
    // Entering zero is a valid commit that removes the entry. The revision rises even when the
    // number equals the stored one.
    TaskPropertyAccess::setNumber(m_local, *found, *value);
    touch();
    return true;
}

bool TaskPropertyEditorModel::booleanValue(const QString &definitionId) const
{
    const PropertyDefinition *found = definition(definitionId);
    return found && TaskPropertyAccess::boolean(m_local, *found);
}

void TaskPropertyEditorModel::setBooleanValue(const QString &definitionId, bool value)
{
    if (const PropertyDefinition *found = definition(definitionId)) {
        TaskPropertyAccess::setBoolean(m_local, *found, value);
        touch();
    }
}

bool TaskPropertyEditorModel::hasDateValue(const QString &definitionId) const
{
    const PropertyDefinition *found = definition(definitionId);
    return found && TaskPropertyAccess::hasDateValue(m_local, *found);
}

QString TaskPropertyEditorModel::dateDisplayValue(const QString &definitionId) const
{
    const PropertyDefinition *found = definition(definitionId);
    return found ? TaskPropertyAccess::dateDisplayValue(m_local, *found)
                 : QStringLiteral("Select date...");
}

QDateTime TaskPropertyEditorModel::pickerStartDate(const QString &definitionId) const
{
    const PropertyDefinition *found = definition(definitionId);
    return found ? TaskPropertyAccess::pickerStartDate(m_local, *found) : QDateTime();
}

void TaskPropertyEditorModel::setDateValue(const QString &definitionId, const QDateTime &date)
{
    const PropertyDefinition *found = definition(definitionId);
    // An invalid date leaves the stored one in place; removing it takes clearDateValue().
    if (!found || !date.isValid())
        return;
    // For the system due date this also sets the copy's dueDate, so editedTask() carries both.
    TaskPropertyAccess::setDateValue(m_local, *found, Date::fromDateTime(date));
    touch();
}

void TaskPropertyEditorModel::clearDateValue(const QString &definitionId)
{
    if (const PropertyDefinition *found = definition(definitionId)) {
        TaskPropertyAccess::clearDateValue(m_local, *found);
        touch();
    }
}

QVariant TaskPropertyEditorModel::selectCurrentValue(const QString &definitionId) const
{
    const PropertyDefinition *found = definition(definitionId);
    const auto value
        = found ? TaskPropertyAccess::selectCurrentValue(m_local, *found) : std::nullopt;
    // An invalid QVariant reaches QML as undefined, which keeps "nothing chosen" apart from a
    // stored empty string.
    return value ? QVariant(*value) : QVariant();
}

QVariantMap TaskPropertyEditorModel::selectLabel(const QString &definitionId) const
{
    // Without a match this is the map's only key, so callers must test "matched" before reading
    // the others.
    QVariantMap label {{QStringLiteral("matched"), false}};
    const PropertyDefinition *found = definition(definitionId);
    const auto current
        = found ? TaskPropertyAccess::selectCurrentValue(m_local, *found) : std::nullopt;
    // The order matters: an unknown id leaves current empty, so found is not null once the first
    // test has passed.
    if (!current || !found->options || !found->options->selectOptions)
        return label;
    for (const SelectOption &option : *found->options->selectOptions) {
        // Tasks store the option's value, not its id, so a stored "High" no longer matches once
        // that option is called "Urgent". The first match wins when two options share a value.
        if (option.value == *current) {
            label.insert(QStringLiteral("matched"), true);
            label.insert(QStringLiteral("value"), option.value);
            label.insert(QStringLiteral("hasColor"), option.color.has_value());
            label.insert(QStringLiteral("color"), option.color.value_or(QString()));
            break;
        }
    }
    return label;
}

bool TaskPropertyEditorModel::hasSelectOptions(const QString &definitionId) const
{
    const PropertyDefinition *found = definition(definitionId);
    // Tests that a list of options is present, not that it has entries.
    return found && found->options && found->options->selectOptions;
}

QVariantList TaskPropertyEditorModel::selectOptions(const QString &definitionId) const
{
    QVariantList items;
    const PropertyDefinition *found = definition(definitionId);
    if (!found || !found->options || !found->options->selectOptions)
        return items;
    const auto current = TaskPropertyAccess::selectCurrentValue(m_local, *found);
    for (const SelectOption &option : *found->options->selectOptions) {
        items.append(QVariantMap {
            {QStringLiteral("id"), uuidText(option.id)},
            {QStringLiteral("value"), option.value},
            {QStringLiteral("hasColor"), option.color.has_value()},
            {QStringLiteral("color"), option.color.value_or(QString())},
            {QStringLiteral("checked"), current && *current == option.value},
        });
    }
    return items;
}

void TaskPropertyEditorModel::chooseSelectOption(const QString &definitionId, const QString &value)
{
    if (const PropertyDefinition *found = definition(definitionId)) {
        // The value is stored as given, without a look at the definition's options. A system
        // status or priority is also copied to the task's field when the text is one of its raw
        // values.
        TaskPropertyAccess::chooseSelectValue(m_local, *found, value);
        touch();
    }
}

void TaskPropertyEditorModel::clearSelectValue(const QString &definitionId)
{
    if (const PropertyDefinition *found = definition(definitionId)) {
        TaskPropertyAccess::clearSelectValue(m_local, *found);
        touch();
    }
}

void TaskPropertyEditorModel::syncSystemPropertyFromTask(const QString &definitionId)
{
    if (const PropertyDefinition *found = definition(definitionId)) {
        // The copy is kept for comparing, so the revision rises only on a real change. A caller
        // that runs this on every revisionChanged comes to rest, because the second run finds the
        // values already equal.
        const TaskItem before = m_local;
        TaskPropertyAccess::syncSystemPropertyFromTask(m_local, *found);
        if (!(before == m_local))
            touch();
    }
}
