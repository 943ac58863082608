#pragma once

#include "Services/Persistence/StorageStatus.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// What the stores have to say about their files, reachable from QML as the singleton
// StorageStatus: the window's banner shows it and quitting asks first while a change is unsaved.
struct StorageStatusForeign
{
    Q_GADGET
    QML_FOREIGN(StorageStatus)
    QML_NAMED_ELEMENT(StorageStatus)
    QML_SINGLETON

public:
    static StorageStatus *create(QQmlEngine *, QJSEngine *)
    {
        StorageStatus *status = &StorageStatus::shared();
        QJSEngine::setObjectOwnership(status, QJSEngine::CppOwnership);
        return status;
    }
};
