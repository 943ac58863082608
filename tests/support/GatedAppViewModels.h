#pragma once

#include "App/AppViewModels.h"

#include <QList>
#include <QSet>
#include <QVariantList>

// A composition root whose four preload steps keep their messages and weights but finish only
// when the test releases them, so a test decides the order in which they complete. It records
// every progress value and message it publishes.
class GatedAppViewModels : public AppViewModels
{
    Q_OBJECT
    Q_PROPERTY(QVariantList progressHistory READ progressHistory NOTIFY historyChanged)
    Q_PROPERTY(QStringList messageHistory READ messageHistory NOTIFY historyChanged)

public:
    explicit GatedAppViewModels(QObject *parent = nullptr);

    // Index in table order: 0 calendars, 1 emails, 2 task lists, 3 notes.
    Q_INVOKABLE void releaseStep(int index);
    QVariantList progressHistory() const { return m_progressHistory; }
    QStringList messageHistory() const { return m_messageHistory; }
    int startedSteps() const { return m_startedSteps; }

Q_SIGNALS:
    void historyChanged();

protected:
    QList<PreloadStep> preloadSteps() override;

private:
    // One gate per step, each opened once: a signal that reaches a waiting coroutine twice
    // would resume it twice.
    QList<QObject *> m_gates;
    QSet<int> m_released;
    QVariantList m_progressHistory;
    QStringList m_messageHistory;
    int m_startedSteps = 0;
};
