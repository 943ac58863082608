/*
 * Carries one drag from its start to a finish or cancel: the span holds the two times, and the
 * preview is rebuilt from it after the start and after each move. Listeners get stateChanged last,
 * once the fields agree.
 */
#include "Features/IdealWeek/IdealBlockCreationManager.h"

namespace {
constexpr double newBlockSeconds = 30 * 60.0;
}

IdealBlockCreationManager::IdealBlockCreationManager(QObject *parent) : QObject(parent) { }

void IdealBlockCreationManager::startCreating(Date date, const QString &color)
{
    m_isCreating = true;
    m_selectedColor = color;
    m_span.begin(date, newBlockSeconds);
    updatePreviewBlock();
    Q_EMIT stateChanged();
}

void IdealBlockCreationManager::updateCreating(Date date)
{
    if (!m_span.isActive())
        return;
    m_span.extend(date);
    updatePreviewBlock();
    Q_EMIT stateChanged();
}

std::optional<IdealBlockCreationManager::Result> IdealBlockCreationManager::finishCreating(
    const std::optional<QString> &title)
{
    Q_UNUSED(title);
    std::optional<Result> result;
    // Copied out before reset() clears the span; a finish without a drag yields no result but
    // still signals stateChanged.
    if (m_span.isActive() && m_selectedColor)
        result = Result {*m_span.start(), *m_span.end(), *m_selectedColor};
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
    m_span.clear();
    Q_EMIT stateChanged();
}

void IdealBlockCreationManager::updatePreviewBlock()
{
    // Each rebuild makes a new id, so the id cannot track the preview from one move to the next.
    if (m_span.isActive() && m_selectedColor)
        m_previewBlock = IdealBlockPreview {QUuid::createUuid(), QStringLiteral("New Block"),
            *m_span.start(), *m_span.end(), *m_selectedColor};
    else
        m_previewBlock.reset();
}
