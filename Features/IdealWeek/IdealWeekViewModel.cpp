#include "Features/IdealWeek/IdealWeekViewModel.h"

#include "Models/JSONCoding.h"

namespace {
const QString idealBlocksKey = QStringLiteral("idealBlocks");
}

IdealWeekViewModel::IdealWeekViewModel(QObject *parent) : QObject(parent)
{
    loadIdealBlocks();
}

void IdealWeekViewModel::loadIdealBlocks()
{
    m_idealBlocks
        = m_localStorage.load<QList<IdealBlock>>(idealBlocksKey).value_or(QList<IdealBlock>());
    Q_EMIT idealBlocksChanged();
}

void IdealWeekViewModel::setSelectedColor(const std::optional<QString> &color)
{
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
