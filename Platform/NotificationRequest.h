#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// What a local notification shows.
struct NotificationContent
{
    QString title;
    QString body;
    bool defaultSound = false;
    QVariantMap userInfo; // handed back when the user clicks the notification
};

// A time of day, once or every day.
struct NotificationCalendarTrigger
{
    int hour = 0;
    int minute = 0;
    bool repeats = false;
};

// One request: delivered at once without a trigger, else when the trigger falls due.
struct NotificationRequest
{
    QString identifier;
    NotificationContent content;
    std::optional<NotificationCalendarTrigger> trigger;
};
