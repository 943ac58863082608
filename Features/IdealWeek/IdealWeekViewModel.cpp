/*
 * Keeps the stored blocks and the colour-to-list map in step with what QML shows. A change to a
 * block is written to storage first and then read back through loadBlocks, so the list in memory
 * is never edited on its own. A drag passes through the creation manager and ends in
 * addIdealBlock, which looks up the colour's list in the map. That lookup sees the map as of the
 * last loadTaskListInfo call, so lists changed elsewhere count only after another call.
 */
#include "Features/IdealWeek/IdealWeekViewModel.h"

#include "Models/JSONCoding.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/Console.h"
#include "Utilities/Clock.h"
#include "Utilities/LogCategories.h"

#include <algorithm>

namespace {
const QString idealBlocksKey = QStringLiteral("idealBlocks");
}

IdealWeekViewModel::IdealWeekViewModel(QObject *parent) : QObject(parent)
{
    // The list id and name for the chosen colour depend on both the choice and the map, so either
    // change is forwarded to the one signal those two properties use.
    connect(this, &IdealWeekViewModel::selectedColorChanged, this,
        &IdealWeekViewModel::selectionOrColorsChanged);
    connect(this, &IdealWeekViewModel::colorsChanged, this,
        &IdealWeekViewModel::selectionOrColorsChanged);
    connect(&m_creationManager, &IdealBlockCreationManager::stateChanged, this,
        &IdealWeekViewModel::blockPreviewChanged);
    loadBlocks();
    loadTaskListInfo();
}

void IdealWeekViewModel::loadBlocks()
{
    QList<IdealBlock> blocks
        = m_localStorage.load<QList<IdealBlock>>(idealBlocksKey).value_or(QList<IdealBlock>());
    // Blocks with equal start times keep their stored order, so sorting does not shuffle them.
    std::stable_sort(blocks.begin(), blocks.end(),
        [](const IdealBlock &a, const IdealBlock &b) { return a.startTime < b.startTime; });
    m_idealBlocks = std::move(blocks);
    Q_EMIT idealBlocksChanged();
}

std::optional<TaskList> IdealWeekViewModel::taskListForColor(const QString &color) const
{
    for (const auto &[key, list] : m_taskListColors) {
        if (key == color)
            return list;
    }
    return std::nullopt;
}

void IdealWeekViewModel::insertColor(const QString &color, const TaskList &list)
{
    // Overwrites in place, so a colour has one entry and keeps its position in the mapping order.
    for (auto &entry : m_taskListColors) {
        if (entry.first == color) {
            entry.second = list;
            return;
        }
    }
    m_taskListColors.append({color, list});
}

void IdealWeekViewModel::loadTaskListInfo()
{
    const QList<TaskList> lists = m_localStorage.loadTaskLists();
    m_taskListColors.clear();
    // Duplicates wait until every list has been looked at, because a palette colour that seems
    // free halfway may belong to a later list. With lists A and B on one colour and C on another,
    // B is set aside, C keeps its colour, and B then takes one of those left.
    QList<TaskList> duplicates;
    for (const TaskList &list : lists) {
        const std::optional<TaskList> owner = taskListForColor(list.color);
        if (!owner) {
            m_taskListColors.append({list.color, list});
            continue;
        }
        // The names stay out of the ordinary line.
        Console::print(QStringLiteral("Warning: Duplicate color %1 found.").arg(list.color));
        qCDebug(lcDetail).noquote() << QStringLiteral("Task list '%1' has same color as '%2'")
                                           .arg(logSafeText(list.name), logSafeText(owner->name));
        duplicates.append(list);
    }
    if (!duplicates.isEmpty()) {
        updateAvailableColors();
        // One snapshot of the free colours: the first duplicate takes the first, and so on.
        const QStringList freeColors = m_availableColors;
        for (qsizetype i = 0; i < duplicates.size(); ++i) {
            // With three duplicates and two free colours, the third keeps its shared colour and
            // gets no map entry, so a lookup by that colour returns the first list.
            if (i >= freeColors.size())
                break;
            TaskList recoloured = duplicates[i];
            recoloured.color = freeColors[i];
            m_localStorage.saveTaskList(recoloured);
            insertColor(recoloured.color, recoloured);
            Console::print(
                QStringLiteral("Auto-fixed: Assigned new color %1 to task list").arg(recoloured.color));
        }
    }
    // Runs again because the colours just handed out are no longer free, and before the signal so
    // that bindings read the new list.
    updateAvailableColors();
    Q_EMIT colorsChanged();

    // Nothing is chosen until the user picks a colour: a chosen colour turns every drag in the
    // week into a task block. A colour that is neither free nor a list's any more is dropped.
    if (m_selectedColor && !isColorAvailable(*m_selectedColor))
        setSelectedColor(std::optional<QString>());
}

void IdealWeekViewModel::updateAvailableColors()
{
    QStringList available;
    for (const QString &color : ColorTheme::categoryColorHexes()) {
        if (!taskListForColor(color))
            available.append(color);
    }
    m_availableColors = available;
    if (m_availableColors.isEmpty() && !m_taskListColors.isEmpty())
        Console::print(QStringLiteral("All colors are in use, but colors can be reused"));
}

bool IdealWeekViewModel::isColorAvailable(const QString &color) const
{
    // A colour a list already owns passes too; only one outside both the palette and the map
    // fails.
    return m_availableColors.contains(color) || taskListForColor(color).has_value();
}

void IdealWeekViewModel::setSelectedColor(const std::optional<QString> &color)
{
    // Writing the value already held emits nothing, which keeps two properties bound to each other
    // from signalling endlessly.
    if (m_selectedColor == color)
        return;
    m_selectedColor = color;
    Q_EMIT selectedColorChanged();
}

void IdealWeekViewModel::setSelectedColor(const QString &color)
{
    setSelectedColor(color.isEmpty() ? std::nullopt : std::optional<QString>(color));
}

void IdealWeekViewModel::setSelectedTaskListId(const std::optional<QUuid> &id)
{
    if (m_selectedTaskListId == id)
        return;
    m_selectedTaskListId = id;
    Q_EMIT selectedTaskListIdChanged();
}

QString IdealWeekViewModel::selectedTaskListIdText() const
{
    return m_selectedTaskListId ? uuidText(*m_selectedTaskListId) : QString();
}

void IdealWeekViewModel::setSelectedTaskListId(const QString &id)
{
    setSelectedTaskListId(uuidFromText(id));
}

QVariantList IdealWeekViewModel::blockEntries() const
{
    QVariantList entries;
    for (const IdealBlock &block : m_idealBlocks)
        entries.append(QVariantMap {{QStringLiteral("id"), uuidText(block.id)},
            {QStringLiteral("title"), block.title},
            {QStringLiteral("startTime"), block.startTime.toDateTime()},
            {QStringLiteral("endTime"), block.endTime.toDateTime()},
            {QStringLiteral("colorHex"), block.colorHex},
            {QStringLiteral("taskListId"),
                block.taskListId ? uuidText(*block.taskListId) : QString()}});
    return entries;
}

QVariantList IdealWeekViewModel::existingTaskListColors() const
{
    QList<QPair<QString, TaskList>> sorted = m_taskListColors;
    // Sorts a copy, as m_taskListColors keeps its mapping order. The comparison is case-sensitive,
    // so "Zoo" comes before "apple".
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const auto &a, const auto &b) { return a.second.name < b.second.name; });
    QVariantList entries;
    for (const auto &[color, list] : sorted)
        entries.append(QVariantMap {{QStringLiteral("color"), color},
            {QStringLiteral("name"), list.name}, {QStringLiteral("id"), uuidText(list.id)}});
    return entries;
}

QString IdealWeekViewModel::taskListIdForSelectedColor() const
{
    const std::optional<TaskList> list
        = m_selectedColor ? taskListForColor(*m_selectedColor) : std::nullopt;
    return list ? uuidText(list->id) : QString();
}

QString IdealWeekViewModel::taskListNameForSelectedColor() const
{
    const std::optional<TaskList> list
        = m_selectedColor ? taskListForColor(*m_selectedColor) : std::nullopt;
    return list ? list->name : QString();
}

bool IdealWeekViewModel::addIdealBlock(
    const QDateTime &start, const QDateTime &end, const QString &colorHex, const QString &title)
{
    // Equal start and end are refused as well, and nothing is stored when a check fails.
    if (!start.isValid() || !end.isValid() || end <= start || colorHex.isEmpty())
        return false;
    const std::optional<TaskList> list = taskListForColor(colorHex);
    const Date now = Clock::now();
    // The title is the trimmed text, else the owning list's name, else "New Block": "  Gym "
    // becomes "Gym", while blanks on a colour owned by "Work" give "Work". A free colour leaves
    // the block without a list id.
    IdealBlock block {QUuid::createUuid(),
        !title.trimmed().isEmpty() ? title.trimmed() : list ? list->name : QStringLiteral("New Block"),
        Date::fromDateTime(start), Date::fromDateTime(end), colorHex,
        list ? std::optional<QUuid>(list->id) : std::nullopt, now, now};
    m_localStorage.saveIdealBlock(block);
    loadBlocks();
    return true;
}

bool IdealWeekViewModel::deleteIdealBlock(const QString &id)
{
    const std::optional<QUuid> uuid = uuidFromText(id);
    if (!uuid)
        return false;
    // The true returned below means that the text was a valid id, not that a block with it
    // existed.
    m_localStorage.deleteIdealBlock(*uuid);
    loadBlocks();
    return true;
}

void IdealWeekViewModel::startBlockCreation(const QDateTime &at, const QString &color)
{
    m_creationManager.startCreating(Date::fromDateTime(at), color);
}

void IdealWeekViewModel::updateBlockCreation(const QDateTime &to)
{
    m_creationManager.updateCreating(Date::fromDateTime(to));
}

bool IdealWeekViewModel::finishBlockCreation()
{
    // This clears the drag before the block is stored, so it is gone even if addIdealBlock
    // refuses, for example for an empty colour. No title is passed on, so the block is named after
    // its list or "New Block".
    const auto result = m_creationManager.finishCreating();
    if (!result)
        return false;
    const auto &[start, end, color] = *result;
    return addIdealBlock(start.toDateTime(), end.toDateTime(), color);
}

QVariantMap IdealWeekViewModel::blockPreview() const
{
    const std::optional<IdealBlockPreview> &preview = m_creationManager.previewBlock();
    if (!preview)
        return {};
    return {{QStringLiteral("title"), preview->title},
        {QStringLiteral("startTime"), preview->startTime.toDateTime()},
        {QStringLiteral("endTime"), preview->endTime.toDateTime()},
        {QStringLiteral("colorHex"), preview->colorHex}};
}
