/*
 * Replaces each preload step's work with a wait on a gate that a test opens by index, and logs
 * progress and messages as they change.
 */
#include "tests/support/GatedAppViewModels.h"

#include "Utilities/Clock.h"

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
    // Ignores unknown indices and gates already opened.
    if (index < 0 || index >= m_gates.size() || m_released.contains(index))
        return;
    m_released.insert(index);
    // Resumes the coroutine waiting on this gate. The signal isn't remembered, so the step must
    // have started waiting first; startedSteps() tells how many have.
    Q_EMIT static_cast<ClockTimer *>(m_gates[index])->timeout();
}

QList<AppViewModels::PreloadStep> GatedAppViewModels::preloadSteps()
{
    QList<PreloadStep> steps = AppViewModels::preloadSteps();
    for (int index = 0; index < steps.size(); ++index) {
        // A timer that is never started, used only for its signal.
        QPointer<ClockTimer> gate = new ClockTimer(this);
        m_gates.append(gate.data());
        steps[index].operation = [this, gate]() -> QCoro::Task<void> {
            // The gate may be destroyed before the step runs; then the step simply ends.
            if (!gate)
                co_return;
            ++m_startedSteps;
            co_await qCoro(gate.data(), &ClockTimer::timeout);
        };
    }
    return steps;
}
