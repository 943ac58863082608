#include "tests/support/GatedAppViewModels.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

GatedAppViewModels::GatedAppViewModels(QObject *parent) : AppViewModels(parent)
{
    connect(this, &AppViewModels::loadingProgressChanged, this, [this] {
        m_progressHistory.append(loadingProgress());
        Q_EMIT historyChanged();
    });
    connect(this, &AppViewModels::loadingMessageChanged, this, [this] {
        m_messageHistory.append(loadingMessage());
        Q_EMIT historyChanged();
    });
}

void GatedAppViewModels::releaseStep(int index)
{
    m_released.insert(index);
    Q_EMIT stepReleased(index);
}

QList<AppViewModels::PreloadStep> GatedAppViewModels::preloadSteps()
{
    QList<PreloadStep> steps = AppViewModels::preloadSteps();
    QPointer<GatedAppViewModels> self(this);
    for (int index = 0; index < steps.size(); ++index) {
        steps[index].operation = [self, index]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            ++self->m_startedSteps;
            while (self && !self->m_released.contains(index)) {
                QPointer<GatedAppViewModels> watched = self;
                co_await qCoro(watched.data(), &GatedAppViewModels::stepReleased);
            }
        };
    }
    return steps;
}
