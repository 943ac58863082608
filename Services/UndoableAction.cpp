/*
 * Builds actions in two ways: the short constructor delegates to the full one with a random id and
 * the present time; name and callbacks are moved in.
 */
#include "Services/UndoableAction.h"

#include "Utilities/Clock.h"

UndoableAction::UndoableAction(QString name, Callback undoAction, Callback redoAction)
    : UndoableAction(QUuid::createUuid(), std::move(name), Clock::now(), std::move(undoAction),
        std::move(redoAction))
{ }

UndoableAction::UndoableAction(
    QUuid id, QString name, Date timestamp, Callback undoAction, Callback redoAction)
    : id(id), name(std::move(name)), timestamp(timestamp), undoAction(std::move(undoAction)),
      redoAction(std::move(redoAction))
{ }
