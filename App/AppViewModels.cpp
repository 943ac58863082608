#include "App/AppViewModels.h"

#include "Features/Assistant/AssistantViewModel.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Email/EmailViewModel.h"
#include "Features/IdealWeek/IdealWeekViewModel.h"
#include "Features/Notes/NotesViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskStore.h"
#include "Services/GoogleAuthManager.h"
#include "Services/SyncService.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <memory>
#include <vector>

AppViewModels::AppViewModels(QObject *parent) : QObject(parent)
{
    m_emailViewModel = new EmailViewModel(this);
    m_taskListsViewModel = new TaskListsViewModel(this);
    m_taskStore = new TaskStore(m_taskListsViewModel, this);
    m_notesViewModel = new NotesViewModel(this);
    m_idealWeekViewModel = new IdealWeekViewModel(this);

    m_isLoading = true;
    m_loadingProgress = 0.0;
    m_loadingMessage = QStringLiteral("Initializing...");
    Console::print(QStringLiteral("🔍 AppViewModels init - starting initialization"));
    // Creating the session validates the client id and configures sign-in; the mail view model
    // above usually made it already.
    m_auth = &GoogleAuthManager::shared();
    Console::print(QStringLiteral("🔍 AppViewModels init - GoogleAuthManager initialized"));
    m_calendarViewModel = new CalendarViewModel(m_auth, this);
    m_calendarViewModel->setTaskStore(m_taskStore);
    Console::print(QStringLiteral("🔍 AppViewModels init - CalendarViewModel created"));
    // The full sync's calendar step reads the system store the main window's calendar uses.
    m_emailViewModel->syncService()->setCalendarEventsFetcher(
        SyncService::systemCalendarFetcher(m_calendarViewModel->localCalendarService()));
    m_assistantViewModel = new AssistantViewModel(m_calendarViewModel, this);
    Console::print(QStringLiteral("🔍 AppViewModels init - AssistantViewModel created"));

    // Started on the next turn of the loop, so the constructor returns before anything loads
    // and whoever made the root can connect to its state first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_preloadStarted)
                return;
            m_preloadStarted = true;
            // A failure must not leave the loading screen up for ever.
            DetachedTask::start(preloadAllData(), lcUI, QStringLiteral("Preloading"), this,
                [this](const QString &description) {
                    setLoadingMessage(QStringLiteral("Loading failed: ") + description);
                    setLoading(false);
                });
        },
        Qt::QueuedConnection);
}

AppViewModels::~AppViewModels() = default;

QList<AppViewModels::PreloadStep> AppViewModels::preloadSteps()
{
    QPointer<AppViewModels> self(this);
    return {
        {QStringLiteral("Initializing calendars..."), 0.25,
            [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->pause(calendarsPause);
            }},
        {QStringLiteral("Loading emails..."), 0.25,
            [self]() -> QCoro::Task<void> {
                if (self)
                    self->m_emailViewModel->loadEmails();
                co_return;
            }},
        {QStringLiteral("Loading task lists..."), 0.25,
            [self]() -> QCoro::Task<void> {
                if (self) {
                    QPointer<TaskListsViewModel> lists = self->m_taskListsViewModel;
                    co_await lists->loadTaskLists();
                }
            }},
        {QStringLiteral("Loading notes..."), 0.25,
            [self]() -> QCoro::Task<void> {
                if (self)
                    self->m_notesViewModel->loadNotes();
                co_return;
            }},
    };
}

QCoro::Task<void> AppViewModels::pause(double seconds)
{
    auto *timer = new ClockTimer();
    timer->setSingleShot(true);
    // Going away cancels the pause: the wait ends at once. The signal must reach the waiting
    // coroutine only once, as every emission queues its own resumption.
    connect(this, &QObject::destroyed, timer, [timer] {
        if (!timer->isActive())
            return;
        timer->stop();
        Q_EMIT timer->timeout();
    });
    timer->start(seconds);
    co_await qCoro(timer, &ClockTimer::timeout);
    // The wait may end inside the timer's own signal; it goes once that has returned.
    timer->deleteLater();
}

QCoro::Task<void> AppViewModels::runStep(PreloadStep step, std::shared_ptr<double> completed)
{
    QPointer<AppViewModels> self(this);
    setLoadingMessage(step.message);
    try {
        QCoro::Task<void> operation = step.operation();
        co_await std::move(operation);
    } catch (const std::exception &error) {
        // One area that cannot load must not keep the others from starting.
        qCWarning(lcUI).noquote() << step.message << "failed:"
                                  << logSafeText(QString::fromUtf8(error.what()));
    }
    *completed += step.weight;
    if (self)
        self->setLoadingProgress(std::min(*completed, 1.0));
}

QCoro::Task<void> AppViewModels::preloadAllData()
{
    QPointer<AppViewModels> self(this);
    setLoading(true);
    setLoadingProgress(0.0);

    const QList<PreloadStep> steps = preloadSteps();
    auto completed = std::make_shared<double>(0.0);
    // Each step starts at once and runs until it first waits, so the steps overlap wherever
    // one of them waits; all their state changes happen here on the main thread.
    std::vector<QCoro::Task<void>> children;
    children.reserve(steps.size());
    for (const PreloadStep &step : steps)
        children.push_back(runStep(step, completed));
    for (QCoro::Task<void> &child : children)
        co_await std::move(child);
    if (!self)
        co_return;

    setLoadingMessage(QStringLiteral("Ready!"));
    setLoadingProgress(1.0);
    co_await pause(readyPause);
    if (!self)
        co_return;
    setLoading(false);
}

void AppViewModels::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void AppViewModels::setLoadingProgress(double progress)
{
    if (m_loadingProgress == progress)
        return;
    m_loadingProgress = progress;
    Q_EMIT loadingProgressChanged();
}

void AppViewModels::setLoadingMessage(const QString &message)
{
    if (m_loadingMessage == message)
        return;
    m_loadingMessage = message;
    Q_EMIT loadingMessageChanged();
}
