#pragma once

#include <QtGlobal>

// A VALARM of a stored event, in the file's own terms: how it alerts and when, as seconds from
// the event's start (negative before it). A trigger given relative to the end or as a moment is
// read as its distance from the start.
struct SystemAlarm
{
    enum class Action { display, email, audio, procedure };

    Action action = Action::display;
    qint64 relativeOffset = -600;

    bool operator==(const SystemAlarm &) const = default;
};
