/*
 * Breaks lines greedily in one pass, without moving an item once it is placed. x is where the next
 * item would go, spacing included, while lineWidth leaves out trailing spacing and is what gets
 * compared and reported.
 */
#include "Features/TaskLists/FlowLayoutEngine.h"

#include <algorithm>

FlowLayoutEngine::Result FlowLayoutEngine::layout(
    const QList<QSizeF> &sizes, std::optional<double> proposedWidth, double spacing)
{
    Result result {QSizeF(0, 0), {}};
    if (sizes.isEmpty())
        return result;
    const double available = proposedWidth.value_or(defaultAvailableWidth);
    double x = 0;
    double y = 0;
    double lineWidth = 0;
    double lineHeight = 0;
    bool lineHasItems = false;
    double widestLine = 0;
    result.offsets.reserve(sizes.size());
    for (const QSizeF &size : sizes) {
        // With 100 available, spacing 10 and three items of 40 by 20, the candidates are 40, 90
        // and 140, so the third goes to (0, 30).
        const double candidate = lineWidth + size.width() + (lineHasItems ? spacing : 0.0);
        if (candidate <= available) {
            result.offsets.append(QPointF(x, y));
            lineWidth = candidate;
            x += size.width() + spacing;
            lineHeight = std::max(lineHeight, size.height());
        } else {
            // Also taken when the line is still empty: an over-wide first item leaves an empty
            // first line above it.
            widestLine = std::max(widestLine, lineWidth);
            y += lineHeight + spacing;
            result.offsets.append(QPointF(0, y));
            x = size.width() + spacing;
            lineWidth = size.width();
            lineHeight = size.height();
        }
        lineHasItems = true;
    }
    // The loop never closes the last line, so it is counted here: the example above gives 90 by
    // 50.
    result.size = QSizeF(std::max(widestLine, lineWidth), y + lineHeight);
    return result;
}
