/*
 * Holds the loading screen's state and announces only real changes to it. finish() fills in the
 * final message and progress first, then lets a timer end the loading state, so the full bar stays
 * visible for a moment.
 */
#include "App/StartupState.h"

#include "Utilities/Clock.h"

#include <algorithm>
#include <cmath>

StartupState::StartupState(QObject *parent) : QObject(parent)
{ }

void StartupState::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void StartupState::setLoadingProgress(double progress)
{
    // 1.7 becomes 1.0 and -0.2 becomes 0.0. NaN would pass through the clamp unchanged, so it and
    // the infinities count as 0.
    const double clamped = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    if (m_loadingProgress == clamped)
        return;
    m_loadingProgress = clamped;
    emit loadingProgressChanged();
}

void StartupState::setLoadingMessage(const QString &message)
{
    if (m_loadingMessage == message)
        return;
    m_loadingMessage = message;
    emit loadingMessageChanged();
}

void StartupState::finish()
{
    setLoadingMessage(QStringLiteral("Ready!"));
    setLoadingProgress(1.0);
    // Later calls reuse the timer, so its signal is connected only once.
    if (!m_finishTimer) {
        m_finishTimer = new ClockTimer(this);
        m_finishTimer->setSingleShot(true);
        connect(m_finishTimer, &ClockTimer::timeout, this, [this] { setLoading(false); });
    }
    m_finishTimer->start(0.2);
}
