#pragma once

#include "Services/GoogleAuthManager.h"

#include <QtQml/qqmlregistration.h>

// The Google session as a QML type, so views can hold it in typed properties and call
// restore() or signIn(). Views get the one session handed down; they never make one.
struct GoogleAuthManagerForeign
{
    Q_GADGET
    QML_FOREIGN(GoogleAuthManager)
    QML_NAMED_ELEMENT(GoogleAuthManager)
    QML_UNCREATABLE("The one Google session is handed down to the views")
};
