#pragma once

#include <QString>
#include <QUuid>

// One line of the dashboard's recent activity.
struct DashboardActivity
{
    QUuid id = QUuid::createUuid();
    QString title;
    QString subtitle;
    QString icon; // symbol name
    QString timeAgo;
};
