#pragma once

#include "Models/Date.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>

#include <functional>

// One named change on the app-wide history, with the two callbacks that reverse it and apply it
// again. The callbacks never report failure: whatever they manage, the action moves between the
// stacks.
//
// A callback is usually a coroutine lambda. Its captures live in the std::function, not in the
// coroutine frame, so whoever runs a callback keeps the action alive until the returned task
// has finished (AppUndoManager does).
struct UndoableAction
{
    using Callback = std::function<QCoro::Task<void>()>;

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
