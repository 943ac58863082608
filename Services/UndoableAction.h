#pragma once

#include "Utilities/Date.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>

#include <functional>
#include <stdexcept>

// One named change on the app-wide history, with the two callbacks that reverse it and apply it
// again. Whatever a callback manages, the action moves between the stacks, unless it throws
// NotDone: then nothing happened and the action stays where it was, to be tried again.
//
// A callback is usually a coroutine lambda. Its captures live in the std::function, not in the
// coroutine frame, so whoever runs a callback keeps the action alive until the returned task
// has finished (AppUndoManager does).
struct UndoableAction
{
    using Callback = std::function<QCoro::Task<void>()>;

    // Thrown by a callback whose change could not be made (a deleted event its calendar would
    // not take back); what() says why.
    class NotDone : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    UndoableAction() = default;
    // A fresh id and the current time, as every register operation makes them.
    UndoableAction(QString name, Callback undoAction, Callback redoAction);
    UndoableAction(
        QUuid id, QString name, Date timestamp, Callback undoAction, Callback redoAction);

    QUuid id;
    QString name;
    Date timestamp;
    Callback undoAction;
    Callback redoAction;
};
