#pragma once

#include <QString>

// The state of the last event load or synchronisation. Two values are equal when their cases
// are: a failure is a failure whatever its message.
struct CalendarSyncStatus
{
    enum class Kind { idle, syncing, completed, failed };

    Kind kind = Kind::idle;
    QString message; // failed only

    static CalendarSyncStatus idle() { return {}; }
    static CalendarSyncStatus syncing() { return {Kind::syncing, {}}; }
    static CalendarSyncStatus completed() { return {Kind::completed, {}}; }
    static CalendarSyncStatus failed(QString message) { return {Kind::failed, std::move(message)}; }

    bool operator==(const CalendarSyncStatus &other) const { return kind == other.kind; }
};
