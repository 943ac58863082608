#pragma once

#include "Services/CalendarUndoManager.h"

#include <QtQml/qqmlregistration.h>

// The one-slot deletion undo as a QML type, so the calendar views can hold it in a typed
// property; it is reached through a calendar view model, never made in QML.
struct CalendarUndoManagerForeign
{
    Q_GADGET
    QML_FOREIGN(CalendarUndoManager)
    QML_NAMED_ELEMENT(CalendarUndoManager)
    QML_UNCREATABLE("Reached through CalendarViewModel.undoManager")
};
