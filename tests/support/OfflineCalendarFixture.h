#pragma once

#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Rooms/CalendarVisibilityStore.h"
#include "Services/CalendarMigrationService.h"
#include "Services/CalendarUndoManager.h"
#include "Services/GoogleAuthManager.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "Utilities/DateFunctions.h"
#include "Utilities/GoogleConfig.h"
#include "Utilities/Secrets.h"

#include <QTemporaryDir>

#include <memory>

// A calendar view model while no Google user is signed in, over folders of a temporary
// directory: the offline store as its source. Several view models can be made over one
// fixture, as the main window and the sidebar are.
struct OfflineCalendarFixture
{
    // A session that never signs anyone in: the program's client without a client id.
    struct SignedOutSession
    {
        SignedOutSession();

        std::unique_ptr<Secrets> secrets;
        std::unique_ptr<GoogleConfig> config;
        std::unique_ptr<GoogleAuthManager> manager;
    };

    OfflineCalendarFixture();

    // A window's view model; `shown`: a screen shows the calendar and asks for its range, as
    // it does when it appears (a start alone reads no events).
    std::unique_ptr<CalendarViewModel> makeViewModel(UserCalendar calendar, bool shown = true);

    QTemporaryDir dir;
    // Where the view models keep their local events: the fixture's own folder, or the
    // program's data folder (in the test's HOME) when reset.
    std::optional<QString> localEventsFolder = dir.path();
    SignedOutSession session;
    LocalCalendarStorage storage;
    LocalCalendarServiceOffline offline;
    CalendarMigrationService migration;
    CalendarVisibilityStore visibility;
    CalendarUndoManager undo;
};
