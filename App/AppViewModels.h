#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AssistantViewModel;
class CalendarViewModel;
class EmailViewModel;
class GoogleAuthManager;
class IdealWeekViewModel;
class NotesViewModel;
class TaskListsViewModel;
class TaskStore;
Q_MOC_INCLUDE("Features/Assistant/AssistantViewModel.h")
Q_MOC_INCLUDE("Features/Calendar/Rooms/CalendarViewModel.h")
Q_MOC_INCLUDE("Features/Email/EmailViewModel.h")
Q_MOC_INCLUDE("Features/IdealWeek/IdealWeekViewModel.h")
Q_MOC_INCLUDE("Features/Notes/NotesViewModel.h")
Q_MOC_INCLUDE("Features/TaskLists/TaskListsViewModel.h")
Q_MOC_INCLUDE("Features/TaskLists/TaskStore.h")
Q_MOC_INCLUDE("Services/GoogleAuthManager.h")

// The main window's composition root: creates the main view models in a fixed order (each one's
// constructor does start-up work of its own, so the order is part of start-up), owns them for the
// life of the process and preloads their data behind the loading screen. Not a singleton: the
// week page and the floating sidebar make view models of their own.
class AppViewModels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One per process, made at start-up")
    Q_PROPERTY(CalendarViewModel *calendarViewModel READ calendarViewModel CONSTANT)
    Q_PROPERTY(AssistantViewModel *assistantViewModel READ assistantViewModel CONSTANT)
    Q_PROPERTY(EmailViewModel *emailViewModel READ emailViewModel CONSTANT)
    Q_PROPERTY(TaskListsViewModel *taskListsViewModel READ taskListsViewModel CONSTANT)
    // The one owner of every list's tasks (one live model per list).
    Q_PROPERTY(TaskStore *taskStore READ taskStore CONSTANT)
    Q_PROPERTY(NotesViewModel *notesViewModel READ notesViewModel CONSTANT)
    Q_PROPERTY(IdealWeekViewModel *idealWeekViewModel READ idealWeekViewModel CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(double loadingProgress READ loadingProgress NOTIFY loadingProgressChanged)
    Q_PROPERTY(QString loadingMessage READ loadingMessage NOTIFY loadingMessageChanged)
    // The Google session the main window hands to its screens.
    Q_PROPERTY(GoogleAuthManager *auth READ auth CONSTANT)

public:
    static constexpr double calendarsPause = 0.1;
    static constexpr double readyPause = 0.2;

    // One row of the preload: its loading message, its share of the progress bar and its work.
    struct PreloadStep
    {
        QString message;
        double weight = 0.0;
        std::function<QCoro::Task<void>()> operation;
    };

    // Returns before anything is loaded: the preload starts on the next turn of the event loop.
    explicit AppViewModels(QObject *parent = nullptr);
    ~AppViewModels() override;

    CalendarViewModel *calendarViewModel() const { return m_calendarViewModel; }
    AssistantViewModel *assistantViewModel() const { return m_assistantViewModel; }
    EmailViewModel *emailViewModel() const { return m_emailViewModel; }
    TaskListsViewModel *taskListsViewModel() const { return m_taskListsViewModel; }
    TaskStore *taskStore() const { return m_taskStore; }
    NotesViewModel *notesViewModel() const { return m_notesViewModel; }
    IdealWeekViewModel *idealWeekViewModel() const { return m_idealWeekViewModel; }
    GoogleAuthManager *auth() const { return m_auth; }

    bool isLoading() const { return m_isLoading; }
    double loadingProgress() const { return m_loadingProgress; }
    QString loadingMessage() const { return m_loadingMessage; }

    // Runs once, from the task the constructor starts.
    QCoro::Task<void> preloadAllData();

Q_SIGNALS:
    void isLoadingChanged();
    void loadingProgressChanged();
    void loadingMessageChanged();

protected:
    // The four steps of the preload, in the order they are started. Tests replace the work.
    virtual QList<PreloadStep> preloadSteps();

private:
    void setLoading(bool loading);
    void setLoadingProgress(double progress);
    void setLoadingMessage(const QString &message);
    QCoro::Task<void> runStep(PreloadStep step, std::shared_ptr<double> completed);
    // A pause measured on the Clock, so tests advance through it without sleeping; it ends early
    // when the root goes away.
    QCoro::Task<void> pause(double seconds);

    CalendarViewModel *m_calendarViewModel = nullptr;
    AssistantViewModel *m_assistantViewModel = nullptr;
    EmailViewModel *m_emailViewModel = nullptr;
    TaskListsViewModel *m_taskListsViewModel = nullptr;
    TaskStore *m_taskStore = nullptr;
    NotesViewModel *m_notesViewModel = nullptr;
    IdealWeekViewModel *m_idealWeekViewModel = nullptr;
    bool m_isLoading = true;
    double m_loadingProgress = 0.0;
    QString m_loadingMessage;
    GoogleAuthManager *m_auth = nullptr;
    bool m_preloadStarted = false;
};
