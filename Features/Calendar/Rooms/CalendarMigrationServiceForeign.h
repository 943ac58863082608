#pragma once

#include "Services/CalendarMigrationService.h"

#include <QtQml/qqmlregistration.h>

// The upload of offline events as a QML type, for the calendar screen's progress strip; it is
// reached through a calendar view model, never made in QML.
struct CalendarMigrationServiceForeign
{
    Q_GADGET
    QML_FOREIGN(CalendarMigrationService)
    QML_NAMED_ELEMENT(CalendarMigrationService)
    QML_UNCREATABLE("Reached through CalendarViewModel.migrationService")
};
