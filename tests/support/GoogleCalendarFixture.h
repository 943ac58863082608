#pragma once

#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Rooms/CalendarVisibilityStore.h"
#include "Services/CalendarMigrationService.h"
#include "Services/CalendarUndoManager.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/fakes/GoogleTestSession.h"
#include "tests/support/HeldReplyProxy.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class GoogleCalendarService;

// The calendar's real back ends for a Google session: the sign-in client and the calendar
// client against the fake Google server (through a relay that can hold answers back), the
// system store over a temporary calendars folder and the offline store in a temporary
// Documents folder. Nobody is signed in until a test calls session.signIn(). Several view
// models can be made over one fixture, as the main window and the sidebar are.
struct GoogleCalendarFixture
{
    GoogleCalendarFixture();
    // Lets what the view models started end before the server goes.
    ~GoogleCalendarFixture();

    // Before each test: no shown calendars stored, no keychain items, no undo steps.
    static void reset();
    // Every operation started without an awaiting caller (start-up loads, session switches,
    // the QML entry points) has ended. Waits on the outcome, never for a fixed time.
    static bool everyOperationEnded();

    // As the program's own client: a token Google turns down is refreshed once; failures are
    // retried a few milliseconds apart.
    GoogleCalendarService *makeGoogleService();
    // A window's view model in Berlin's week, its local events kept in the folder.
    std::unique_ptr<CalendarViewModel> makeViewModel(const QString &localEventsFolder);
    QString calendarsPath() const;
    // The summaries of a calendar's events at Google, sorted.
    QStringList googleTitles(const QString &calendarId) const;

    GoogleTestSession session;
    FakeGoogleCalendar google;
    HeldReplyProxy proxy;
    QTemporaryDir dir;
    LocalCalendarStorage storage;
    LocalCalendarServiceOffline offline;
    CalendarMigrationService migration;
    CalendarVisibilityStore visibility;
    CalendarUndoManager undo;
};
