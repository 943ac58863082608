#pragma once

#include "Utilities/Date.h"

#include <QString>
#include <QUuid>

// The ideal-week block being dragged out, as the ideal week draws it.
struct IdealBlockPreview
{
    QUuid id;
    QString title;
    Date startTime;
    Date endTime;
    QString colorHex;

    bool operator==(const IdealBlockPreview &) const = default;
};
