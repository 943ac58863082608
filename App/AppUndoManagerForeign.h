#pragma once

#include "Services/AppUndoManager.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// Makes the app-wide undo history reachable from QML as the singleton AppUndoManager: the menu
// binds its Undo and Redo items to it. The history belongs to the program, not to the engine.
struct AppUndoManagerForeign
{
    Q_GADGET
    QML_FOREIGN(AppUndoManager)
    QML_NAMED_ELEMENT(AppUndoManager)
    QML_SINGLETON

public:
    static AppUndoManager *create(QQmlEngine *, QJSEngine *)
    {
        AppUndoManager *manager = &AppUndoManager::shared();
        QJSEngine::setObjectOwnership(manager, QJSEngine::CppOwnership);
        return manager;
    }
};
