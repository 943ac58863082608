#include "Features/IdealWeek/IdealBlockCreationManager.h"

#include "Utilities/DateFunctions.h"

namespace {
constexpr int gridMinutes = 15;
constexpr double newBlockSeconds = 30 * 60.0;
constexpr double shortestBlockSeconds = 15 * 60.0;
}

IdealBlockCreationManager::IdealBlockCreationManager(QObject *parent) : QObject(parent) { }

void IdealBlockCreationManager::startCreating(Date date, const QString &color)
{
    m_isCreating = true;
    m_selectedColor = color;
    const Date start = roundedToNearest(date, gridMinutes, RoundingRule::down);
    m_creationStartDate = start;
    m_creationEndDate = start.addingTimeInterval(newBlockSeconds);
    updatePreviewBlock();
    Q_EMIT stateChanged();
}

void IdealBlockCreationManager::updateCreating(Date date)
{
    if (!m_creationStartDate)
        return;
    const Date minimumEnd = m_creationStartDate->addingTimeInterval(shortestBlockSeconds);
    const Date candidate = roundedToNearest(date, gridMinutes, RoundingRule::up);
    m_creationEndDate = candidate > minimumEnd ? candidate : minimumEnd;
    updatePreviewBlock();
    Q_EMIT stateChanged();
}

std::optional<IdealBlockCreationManager::Result> IdealBlockCreationManager::finishCreating(
    const std::optional<QString> &title)
{
    Q_UNUSED(title);
    std::optional<Result> result;
    if (m_creationStartDate && m_creationEndDate && m_selectedColor)
        result = Result {*m_creationStartDate, *m_creationEndDate, *m_selectedColor};
    reset();
    return result;
}

void IdealBlockCreationManager::cancelCreating()
{
    reset();
}

void IdealBlockCreationManager::reset()
{
    m_isCreating = false;
    m_previewBlock.reset();
    m_creationStartDate.reset();
    m_creationEndDate.reset();
    Q_EMIT stateChanged();
}

void IdealBlockCreationManager::updatePreviewBlock()
{
    if (m_creationStartDate && m_creationEndDate && m_selectedColor)
        m_previewBlock = IdealBlockPreview {QUuid::createUuid(), QStringLiteral("New Block"),
            *m_creationStartDate, *m_creationEndDate, *m_selectedColor};
    else
        m_previewBlock.reset();
}
