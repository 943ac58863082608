/*
 * Holds the two ends of a span being dragged: begin sets both, extend moves only the end, clear
 * drops both.
 */
#include "Utilities/DragCreationSpan.h"

#include "Utilities/DateFunctions.h"

void DragCreationSpan::begin(Date pressed, double firstLengthSeconds)
{
    m_start = roundedToNearest(pressed, gridMinutes, RoundingRule::down);
    m_end = m_start->addingTimeInterval(firstLengthSeconds);
}

void DragCreationSpan::extend(Date pointer)
{
    if (!m_start)
        return;
    const Date shortest = m_start->addingTimeInterval(shortestSeconds);
    const Date rounded = roundedToNearest(pointer, gridMinutes, RoundingRule::up);
    // With a start of 10:00, a pointer at 10:20 ends the span at 10:30; one at 9:00 ends it at
    // 10:15.
    m_end = rounded > shortest ? rounded : shortest;
}

void DragCreationSpan::clear()
{
    m_start.reset();
    m_end.reset();
}
