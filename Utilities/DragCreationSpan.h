#pragma once

#include "Utilities/Date.h"

#include <optional>

// The span a drag-to-create draws on a timeline (an event, a task block, an ideal-week block):
// the press snaps down to the quarter hour and starts a span of a first length; the pointer
// then moves the end, snapped up, never closer than 15 minutes to the start.
class DragCreationSpan
{
public:
    static constexpr int gridMinutes = 15;
    static constexpr double shortestSeconds = 15 * 60.0;

    void begin(Date pressed, double firstLengthSeconds);
    // Ignored while no span is begun.
    void extend(Date pointer);
    void clear();

    bool isActive() const { return m_start.has_value(); }
    const std::optional<Date> &start() const { return m_start; }
    const std::optional<Date> &end() const { return m_end; }

private:
    std::optional<Date> m_start;
    std::optional<Date> m_end;
};
