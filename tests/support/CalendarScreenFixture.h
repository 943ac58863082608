#pragma once

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

#include <memory>

class CalendarMigrationService;
class CalendarUndoManager;
class CalendarViewModel;
class CalendarVisibilityStore;
class FakeGoogleCalendar;
class GoogleAuthManager;
class GoogleConfig;
class GoogleTestSession;
class LocalCalendarServiceOffline;
class LocalCalendarStorage;
class Secrets;
Q_MOC_INCLUDE("Features/Calendar/Rooms/CalendarViewModel.h")
Q_MOC_INCLUDE("Services/CalendarUndoManager.h")
Q_MOC_INCLUDE("Services/GoogleAuthManager.h")

// A calendar screen's world for Qt Quick tests and screenshots: a calendar view model over a
// temporary offline store and calendars folder, with the clock held at Wednesday 25 March
// 2026, 10:00. Signed out by default; signIn() signs in against the fake Google server (which
// needs a Secret Service) with a Work and a Team calendar.
class CalendarScreenFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CalendarViewModel *viewModel READ viewModel NOTIFY viewModelChanged)
    Q_PROPERTY(GoogleAuthManager *auth READ auth CONSTANT)
    Q_PROPERTY(CalendarUndoManager *undoManager READ undoManager CONSTANT)

public:
    explicit CalendarScreenFixture(QObject *parent = nullptr);
    ~CalendarScreenFixture() override;

    CalendarViewModel *viewModel() const { return m_viewModel.get(); }
    GoogleAuthManager *auth() const;
    CalendarUndoManager *undoManager() const;

    // Offline events of the week of 25 March: overlapping meetings, an all-day event, a busy
    // Thursday (more lines than a month cell shows) and a task block.
    Q_INVOKABLE void addSampleEvents();
    Q_INVOKABLE void addOfflineEvent(
        const QString &title, int day, int hour, int minutes, bool allDay, const QString &color);
    // A new view model over the same stores, as after a restart.
    Q_INVOKABLE void restart();
    Q_INVOKABLE QStringList offlineTitles() const;
    Q_INVOKABLE QStringList storedVisibleIDs() const;
    Q_INVOKABLE bool signIn();
    Q_INVOKABLE int googleEventCount(const QString &calendarId) const;
    // Deletes the shown event with this title through the screen's path (toast and undo).
    Q_INVOKABLE void deleteWithUndo(const QString &title);

Q_SIGNALS:
    void viewModelChanged();

private:
    void makeViewModel();

    QTemporaryDir m_dir;
    std::unique_ptr<Secrets> m_secrets;
    std::unique_ptr<GoogleConfig> m_config;
    std::unique_ptr<GoogleAuthManager> m_signedOut;
    std::unique_ptr<GoogleTestSession> m_session;
    std::unique_ptr<FakeGoogleCalendar> m_google;
    std::unique_ptr<LocalCalendarStorage> m_storage;
    std::unique_ptr<LocalCalendarServiceOffline> m_offline;
    std::unique_ptr<CalendarMigrationService> m_migration;
    std::unique_ptr<CalendarVisibilityStore> m_visibility;
    std::unique_ptr<CalendarUndoManager> m_undo;
    std::unique_ptr<CalendarViewModel> m_viewModel;
};
