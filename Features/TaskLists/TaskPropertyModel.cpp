/*
 * Turns one task and its list's property definitions into editable rows, where a role picks which
 * aspect of a value is read or written. Reads come from m_current, which rebuildCurrent derives
 * from the base task that baseTask finds. Writes enter through setData and split: a live write
 * changes a fresh copy of the base and stores it, a draft write is kept in m_edits and laid over
 * the base at every rebuild. Setters change their state first and then call the rebuild methods,
 * which send the row signals, so a write needs no row signal of its own.
 */
#include "Features/TaskLists/TaskPropertyModel.h"

#include "Features/TaskLists/PropertyNumberText.h"
#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskPropertyAccess.h"
#include "Utilities/Clock.h"

#include <algorithm>

namespace {

// Compared with the exact definition name, so a definition that a user gives this name is hidden
// as well when includesImportant is off.
const QString importantName = QStringLiteral("Important");

// These texts are what QML compares with to choose a control, so changing one means changing the
// views too.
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

// Depends on the type alone, so the table has no counterpart to the editor's "hours", which
// editorFor picks from the whole definition. The switch has no default, which lets compilers warn
// when a new PropertyType is not handled here.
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

// An undefined or null value from QML is the request to clear; an empty string is a value and does
// not count as absent.
bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Compares in order, and only what gives a row its identity. A renamed, retyped, moved, added or
// removed definition makes the lists differ, while a new width or option does not. Passing both
// end iterators makes lists of unequal length compare as different instead of reading past the
// shorter one.
bool sameDefinitions(const QList<PropertyDefinition> &a, const QList<PropertyDefinition> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
        [](const PropertyDefinition &x, const PropertyDefinition &y) {
            return x.id == y.id && x.name == y.name && x.type == y.type;
        });
}

} // namespace

TaskPropertyModel::TaskPropertyModel(QObject *parent) : QAbstractListModel(parent)
{ }

int TaskPropertyModel::rowCount(const QModelIndex &parent) const
{
    // A list model has no children, so a valid parent, which would be one of the rows, answers 0.
    return parent.isValid() ? 0 : int(m_definitions.size());
}

QHash<int, QByteArray> TaskPropertyModel::roleNames() const
{
    return {
        {DefinitionIdRole, "definitionId"},
        {NameRole, "name"},
        {TypeNameRole, "typeName"},
        {IconRole, "icon"},
        {IsSystemRole, "isSystem"},
        {WidthRole, "columnWidth"},
        {EditorRole, "editor"},
        {CellRole, "cell"},
        {PlaceholderRole, "placeholder"},
        {IncludesTimeRole, "includesTime"},
        {ShowsDividerRole, "showsDivider"},
        {HasValueRole, "hasValue"},
        {DisplayTextRole, "displayText"},
        {TextRole, "text"},
        {HasTextRole, "hasText"},
        {NumberTextRole, "numberText"},
        {HasNumberRole, "hasNumber"},
        {CheckedRole, "checked"},
        {DateRole, "date"},
        {HasDateRole, "hasDate"},
        {DateDisplayRole, "dateDisplay"},
        {PickerStartRole, "pickerStart"},
        {SelectValueRole, "selectValue"},
        {SelectLabelRole, "selectLabel"},
        {SelectOptionsRole, "selectOptions"},
        {HasSelectOptionsRole, "hasSelectOptions"},
    };
}

Qt::ItemFlags TaskPropertyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QAbstractListModel::flags(index);
    // Every row is marked editable because the flag covers the whole row; writeDraft and writeLive
    // refuse the roles that can't be written.
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

// Properties are keyed by definition name, not id. The pointer leads into m_current and holds only
// until m_current is next replaced, so it must not be kept across a rebuild.
const PropertyValue *TaskPropertyModel::valueOf(const PropertyDefinition &definition) const
{
    const auto found = m_current.properties.constFind(definition.name);
    return found == m_current.properties.cend() ? nullptr : &found.value();
}

QVariant TaskPropertyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_definitions.size())
        return {};
    const PropertyDefinition &definition = m_definitions[index.row()];
    const PropertyValue *value = valueOf(definition);
    switch (role) {
    case DefinitionIdRole: return uuidText(definition.id);
    case NameRole: return definition.name;
    case TypeNameRole: return rawValue(definition.type);
    case IconRole: return TaskListGadget::definitionMap(definition).value(QStringLiteral("icon"));
    case IsSystemRole: return definition.isSystem;
    // The override must be keyed by the text uuidText gives for the id; without such an entry the
    // definition's own width is used.
    case WidthRole: return m_columnWidths.value(uuidText(definition.id), definition.width);
    case EditorRole: return editorName(TaskPropertyAccess::editorFor(definition));
    case CellRole: return cellName(definition.type);
    case PlaceholderRole: return TaskPropertyAccess::textPlaceholder(definition);
    case IncludesTimeRole: return TaskPropertyAccess::dateIncludesTime(definition);
    case ShowsDividerRole: return index.row() + 1 < m_definitions.size();
    case HasValueRole: return value != nullptr;
    case DisplayTextRole: return value ? value->displayValue() : QStringLiteral("-");
    case TextRole: {
        const QString *text = value ? TaskPropertyAccess::stringPayload(*value) : nullptr;
        return text ? *text : QString();
    }
    case HasTextRole: return value && TaskPropertyAccess::stringPayload(*value);
    case NumberTextRole: {
        const double *number = value ? value->ifNumber() : nullptr;
        // In a draft a missing number reads as a formatted 0 in the user's locale, and writeDraft
        // parses with the same locale. The cells pair formatPlain with parsePlain, so the
        // formatting and parsing of each mode must be changed together.
        if (m_draft)
            return PropertyNumberText::formatLocalized(number ? *number : 0.0);
        return number ? PropertyNumberText::formatPlain(*number) : QString();
    }
    case HasNumberRole: return value && value->ifNumber();
    case CheckedRole: {
        const bool *flag = value ? value->ifBoolean() : nullptr;
        return flag && *flag;
    }
    case DateRole: {
        const Date *date = value ? value->ifDate() : nullptr;
        // An invalid QVariant reaches QML as undefined, which tells "no date" apart from any real
        // date.
        return date ? QVariant(date->toDateTime().toLocalTime()) : QVariant();
    }
    case HasDateRole: return value && value->ifDate();
    case DateDisplayRole: return TaskPropertyAccess::dateDisplayValue(m_current, definition);
    case PickerStartRole: return TaskPropertyAccess::pickerStartDate(m_current, definition);
    case SelectValueRole: {
        const QString *select = value ? value->ifSelect() : nullptr;
        return select ? QVariant(*select) : QVariant();
    }
    case SelectLabelRole:
    case SelectOptionsRole: {
        const QString *select = value ? value->ifSelect() : nullptr;
        // The editor matches only a stored value; a cell treats no value as the empty text,
        // so an option named "" shows for it.
        const std::optional<QString> current = select ? std::optional<QString>(*select)
            : m_draft                                 ? std::nullopt
                                                      : std::optional<QString>(QString());
        const QList<SelectOption> options = definition.options && definition.options->selectOptions
            ? *definition.options->selectOptions
            : QList<SelectOption>();
        // Only the first match is taken: with two options valued "High" the label shows the color
        // of the earlier one. Without a match the map holds just "matched", so a view must test
        // that before it reads the other keys.
        if (role == SelectLabelRole) {
            QVariantMap label {{QStringLiteral("matched"), false}};
            for (const SelectOption &option : options) {
                if (current && option.value == *current) {
                    label.insert(QStringLiteral("matched"), true);
                    label.insert(QStringLiteral("value"), option.value);
                    label.insert(QStringLiteral("hasColor"), option.color.has_value());
                    label.insert(QStringLiteral("color"), option.color.value_or(QString()));
                    break;
                }
            }
            return label;
        }
        QVariantList items;
        for (const SelectOption &option : options) {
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
    case HasSelectOptionsRole:
        return definition.options.has_value() && definition.options->selectOptions.has_value();
    default: return {};
    }
}

// Sends no dataChanged itself; that follows from rebuildCurrent when the task really differs. A
// true result means the write was accepted, not that a value changed.
bool TaskPropertyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_definitions.size())
        return false;
    // Copied, because the write can set off a rebuild that replaces m_definitions, and a reference
    // into the list would then dangle.
    const PropertyDefinition definition = m_definitions[index.row()];
    return m_draft ? writeDraft(definition, value, role) : writeLive(definition, value, role);
}

// Parses the id once and compares UUIDs, not texts. A text that is no UUID leaves id empty, so the
// loop never runs and the answer is -1.
int TaskPropertyModel::rowOf(const QString &definitionId) const
{
    const std::optional<QUuid> id = uuidFromText(QStringView(definitionId));
    for (qsizetype i = 0; id && i < m_definitions.size(); ++i) {
        if (m_definitions[i].id == *id)
            return int(i);
    }
    return -1;
}

bool TaskPropertyModel::setValue(const QString &definitionId, const QVariant &value, int role)
{
    const int row = rowOf(definitionId);
    return row >= 0 && setData(index(row), value, role);
}

QVariant TaskPropertyModel::value(const QString &definitionId, int role) const
{
    const int row = rowOf(definitionId);
    return row >= 0 ? data(index(row), role) : QVariant();
}

// Applies the edit to a scratch copy of the shown task, then keeps just the resulting value of
// this one property. Whatever else the helpers change in the copy is dropped; rebuildCurrent
// mirrors the edit into the system fields again on each rebuild.
bool TaskPropertyModel::writeDraft(
    const PropertyDefinition &definition, const QVariant &value, int role)
{
    // The editor's rules: an emptied text or a zero removes the value, dates and selects are
    // mirrored into the system fields.
    TaskItem copy = m_current;
    switch (role) {
    case TextRole: TaskPropertyAccess::setText(copy, definition, value.toString()); break;
    case NumberTextRole: {
        const std::optional<double> number = PropertyNumberText::parseLocalized(value.toString());
        // Returning before m_edits is touched keeps the earlier edit when the text doesn't parse
        // or setNumber refuses the number.
        if (!number || !TaskPropertyAccess::setNumber(copy, definition, *number))
            return false;
        break;
    }
    case CheckedRole: TaskPropertyAccess::setBoolean(copy, definition, value.toBool()); break;
    case DateRole:
        if (isAbsent(value)) {
            TaskPropertyAccess::clearDateValue(copy, definition);
        } else {
            const QDateTime date = value.toDateTime();
            if (!date.isValid())
                return false;
            TaskPropertyAccess::setDateValue(copy, definition, Date::fromDateTime(date));
        }
        break;
    case SelectValueRole:
        if (isAbsent(value))
            TaskPropertyAccess::clearSelectValue(copy, definition);
        else
            TaskPropertyAccess::chooseSelectValue(copy, definition, value.toString());
        break;
    default: return false;
    }
    // The outcome is read back from the copy: a property that is gone becomes nullopt, which
    // records a removal. If "Cost" held 5 and the helper removed it, the edit stored is (Cost's
    // id, nullopt), and rebuildCurrent takes 5 out of the live task's properties again.
    const auto stored = copy.properties.constFind(definition.name);
    const std::optional<PropertyValue> edited
        = stored == copy.properties.cend() ? std::nullopt : std::optional<PropertyValue>(*stored);
    const bool wasEdited = isEdited();
    // Keeps at most one edit per definition and moves the newest to the end. Edits are replayed in
    // list order, so the latest one is also mirrored last.
    m_edits.removeIf([&](const auto &edit) { return edit.first == definition.id; });
    m_edits.append({definition.id, edited});
    rebuildCurrent();
    // Only the change from no edits to some is announced. An edit counts even if its value equals
    // the live one, since isEdited looks at whether edits exist, not at a difference.
    if (wasEdited != isEdited())
        Q_EMIT isEditedChanged();
    return true;
}

// Parses the value first and fetches the task last, so a refused value leaves the task and its
// updatedAt as they were.
bool TaskPropertyModel::writeLive(
    const PropertyDefinition &definition, const QVariant &value, int role)
{
    // The cells' rules: every commit stores a value of the cell's kind; none clears.
    PropertyValue stored = PropertyValue::boolean(false);
    switch (role) {
    case TextRole: stored = TaskPropertyAccess::stringValueFor(definition.type, value.toString()); break;
    case NumberTextRole: {
        const std::optional<double> number = PropertyNumberText::parsePlain(value.toString());
        if (!number)
            return false;
        stored = PropertyValue::number(*number);
        break;
    }
    case CheckedRole: stored = PropertyValue::boolean(value.toBool()); break;
    case DateRole: {
        const QDateTime date = isAbsent(value) ? QDateTime() : value.toDateTime();
        if (!date.isValid())
            return false;
        stored = PropertyValue::date(Date::fromDateTime(date));
        break;
    }
    case SelectValueRole:
        if (isAbsent(value))
            return false;
        stored = PropertyValue::select(value.toString());
        break;
    default: return false;
    }
    // Built from the task as the list holds it now, never from a copy of an earlier moment.
    const std::optional<TaskItem> base = baseTask();
    if (!base)
        return false;
    TaskItem task = *base;
    task.properties.insert(definition.name, stored);
    task.updatedAt = Clock::now();
    // The property and the task's own system field are set in the same copy, so both reach the
    // list in one update and don't disagree in between.
    task.syncSystemPropertyToTask(definition.name, stored);
    storeLive(task);
    return true;
}

// The last step of each live write. With a view model nothing is changed here directly: the new
// values come back through taskItemsChanged and rebuildCurrent.
void TaskPropertyModel::storeLive(const TaskItem &task)
{
    if (m_viewModel) {
        // The view model tells every view of the list, this one included.
        m_viewModel->updateTaskItem(task);
        return;
    }
    // The snapshot is the base in this case, so it has to take the new task before the rebuild.
    // The signal comes last, so a listener that reads the rows already finds the stored value.
    m_snapshot = task;
    m_hasSnapshot = true;
    rebuildCurrent();
    Q_EMIT edited(TaskItemGadget::toVariant(task));
}

void TaskPropertyModel::setViewModel(TaskListDetailViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    // Drops every connection from the old view model at once, destroyed included; otherwise its
    // changes would go on rebuilding these rows.
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    m_viewModel = viewModel;
    if (m_viewModel) {
        connect(m_viewModel, &TaskListDetailViewModel::taskItemsChanged, this,
            &TaskPropertyModel::rebuildCurrent);
        connect(m_viewModel, &TaskListDetailViewModel::taskListChanged, this,
            &TaskPropertyModel::followViewModel);
        // A QPointer already reads null when destroyed is emitted, so followViewModel then skips
        // the copy and the rows keep the last list.
        connect(m_viewModel, &QObject::destroyed, this, &TaskPropertyModel::followViewModel);
    }
    Q_EMIT viewModelChanged();
    followViewModel();
}

void TaskPropertyModel::followViewModel()
{
    if (m_viewModel)
        m_list = m_viewModel->taskList();
    // Definitions go first, because rebuildCurrent walks m_definitions to sync system rows and
    // takes the range of its dataChanged from them.
    rebuildDefinitions();
    rebuildCurrent();
}

QString TaskPropertyModel::taskId() const
{
    return m_taskId ? uuidText(*m_taskId) : QString();
}

// A text that is no UUID is ignored and the current task stays; an empty text therefore doesn't
// clear it.
void TaskPropertyModel::setTaskId(const QString &id)
{
    const std::optional<QUuid> uuid = uuidFromText(QStringView(id));
    if (uuid)
        setTaskId(*uuid);
}

void TaskPropertyModel::setTaskId(const QUuid &id)
{
    if (m_taskId == id)
        return;
    // Set before discard, which itself rebuilds from m_taskId when there are edits. The rebuild
    // after it is still needed, as discard returns early when there are none.
    m_taskId = id;
    discard();
    rebuildCurrent();
}

QVariant TaskPropertyModel::task() const
{
    return TaskItemGadget::toVariant(m_current);
}

void TaskPropertyModel::setTask(const QVariant &task)
{
    if (const std::optional<TaskItem> item = TaskItemGadget::fromVariant(task))
        setTask(*item);
}

// Passing the same task again refreshes the base and keeps the draft's edits on top; a task with
// another id drops them. While a view model holds the task, its version wins over this snapshot.
void TaskPropertyModel::setTask(const TaskItem &task)
{
    const bool otherTask = !m_taskId || *m_taskId != task.id;
    m_snapshot = task;
    m_hasSnapshot = true;
    m_taskId = task.id;
    if (otherTask)
        discard();
    rebuildCurrent();
}

QVariant TaskPropertyModel::taskList() const
{
    return TaskListGadget::toVariant(m_list);
}

void TaskPropertyModel::setTaskList(const QVariant &list)
{
    if (const std::optional<TaskList> taskList = TaskListGadget::fromVariant(list))
        setTaskList(*taskList);
}

void TaskPropertyModel::setTaskList(const TaskList &list)
{
    // A view model, once set, is the list's one source.
    if (m_viewModel)
        return;
    m_list = list;
    rebuildDefinitions();
    rebuildCurrent();
}

void TaskPropertyModel::setColumnWidths(const QVariantMap &widths)
{
    if (m_columnWidths == widths)
        return;
    m_columnWidths = widths;
    Q_EMIT columnWidthsChanged();
    // Without rows there is no valid index to report. Naming WidthRole alone spares views from
    // reading the other roles again.
    if (!m_definitions.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_definitions.size()) - 1), {WidthRole});
}

void TaskPropertyModel::setDraft(bool draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    // Edits don't carry over between modes. The mode is already switched here, so the rebuild
    // inside discard follows the new one.
    discard();
    Q_EMIT draftChanged();
    rebuildCurrent();
}

void TaskPropertyModel::setIncludesImportant(bool includes)
{
    if (m_includesImportant == includes)
        return;
    m_includesImportant = includes;
    rebuildDefinitions();
    rebuildCurrent();
}

// A missing description and an empty one both read as "", which is why the setter compares with
// this text and not with the optional.
QString TaskPropertyModel::descriptionText() const
{
    return m_current.description.value_or(QString());
}

void TaskPropertyModel::setDescriptionText(const QString &text)
{
    // Only an edit writes: a description that is present but empty stays as it is until the
    // user types.
    if (text == descriptionText())
        return;
    const std::optional<QString> description
        = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    if (m_draft) {
        const bool wasEdited = isEdited();
        // Two levels of optional: the outer one says the description was edited, the inner one
        // what it became. Emptying "abc" gives an outer value that holds nullopt, so isEdited is
        // true and the rebuild removes the description; an empty outer one leaves the live text
        // alone.
        m_description = description;
        rebuildCurrent();
        if (wasEdited != isEdited())
            Q_EMIT isEditedChanged();
        return;
    }
    std::optional<TaskItem> task = baseTask();
    if (!task)
        return;
    task->description = description;
    task->updatedAt = Clock::now();
    storeLive(*task);
}

// The view model's task comes first, then the snapshot, which must carry the current id so that
// values of a previous task can't be written under a new one. Callers must handle nullopt.
std::optional<TaskItem> TaskPropertyModel::baseTask() const
{
    if (m_viewModel && m_taskId) {
        if (std::optional<TaskItem> held = m_viewModel->taskItem(*m_taskId))
            return held;
    }
    if (m_hasSnapshot && m_taskId && m_snapshot.id == *m_taskId)
        return m_snapshot;
    return std::nullopt;
}

void TaskPropertyModel::rebuildDefinitions()
{
    QList<PropertyDefinition> shown;
    for (const PropertyDefinition &definition : std::as_const(m_list.propertyDefinitions)) {
        if (m_includesImportant || definition.name != importantName)
            shown.append(definition);
    }
    // Remembered so that countChanged follows a change in number only; replacing one definition by
    // another resets the rows but leaves the count.
    const qsizetype before = m_definitions.size();
    if (sameDefinitions(shown, m_definitions)) {
        // Options, widths or flags changed: the rows stay, their values are read again.
        m_definitions = shown;
        if (!m_definitions.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_definitions.size()) - 1));
    } else {
        // The list must be replaced between the begin and end calls, since views drop their
        // indexes and delegates on a reset.
        beginResetModel();
        m_definitions = shown;
        endResetModel();
    }
    Q_EMIT taskListChanged();
    if (before != m_definitions.size())
        Q_EMIT countChanged();
}

// Starts over from the base each time instead of patching m_current, which lets untouched values
// follow the list. If the draft set "Cost" to 5 and the title then changes in the list, the result
// has the new title and Cost 5.
void TaskPropertyModel::rebuildCurrent()
{
    const std::optional<TaskItem> base = baseTask();
    // A task that left its list keeps showing what it last held.
    TaskItem next = base ? *base : m_current;
    if (m_draft && base) {
        // The system rows show the task's own status, priority and due date, as each row does
        // when it comes on screen; then the user's edits, mirrored where they are system ones.
        for (const PropertyDefinition &definition : std::as_const(m_definitions))
            TaskPropertyAccess::syncSystemPropertyFromTask(next, definition);
        for (const auto &[definitionId, value] : std::as_const(m_edits)) {
            // Searched by id in the full list, not in m_definitions: an edit survives a rename and
            // lands under the new name, and one on a row hidden since still applies. An edit whose
            // definition is gone is skipped but stays in m_edits.
            const auto definition = std::find_if(m_list.propertyDefinitions.cbegin(),
                m_list.propertyDefinitions.cend(),
                [&](const PropertyDefinition &d) { return d.id == definitionId; });
            if (definition == m_list.propertyDefinitions.cend())
                continue;
            if (value)
                next.properties.insert(definition->name, *value);
            else
                next.properties.remove(definition->name);
            TaskPropertyAccess::syncSystemPropertyToTask(next, *definition);
        }
        if (m_description)
            next.description = *m_description;
    }
    // Both comparisons need the old m_current and so come before the assignment; the signals come
    // after it, so that slots read the new task.
    const bool descriptionChanged = next.description != m_current.description;
    const bool changed = !(next == m_current);
    m_current = next;
    // Ends here when nothing differs, which keeps repeated rebuilds, such as those after discard,
    // from signaling twice.
    if (!changed)
        return;
    Q_EMIT taskChanged();
    if (descriptionChanged)
        Q_EMIT descriptionTextChanged();
    if (!m_definitions.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_definitions.size()) - 1));
}

QVariant TaskPropertyModel::editedTask() const
{
    return TaskItemGadget::toVariant(editedTaskItem());
}

TaskItem TaskPropertyModel::editedTaskItem() const
{
    return m_current;
}

bool TaskPropertyModel::commit()
{
    if (!m_viewModel || !baseTask())
        return false;
    // Stores before discarding: discard rebuilds m_current from the base, so the edits would be
    // lost if it ran first. editedTaskItem returns a copy, so rebuilds set off by the update can't
    // alter the task being stored.
    m_viewModel->updateTaskItem(editedTaskItem());
    discard();
    return true;
}

void TaskPropertyModel::discard()
{
    if (!isEdited())
        return;
    m_edits.clear();
    m_description.reset();
    // isEdited is already false for listeners here, while the rows show the edits until the
    // rebuild below.
    Q_EMIT isEditedChanged();
    rebuildCurrent();
}
