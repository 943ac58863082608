#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>

// Line breaking for chips: items left to right at their ideal sizes, wrapping onto new lines,
// one spacing between neighbours and between lines. Items are never shrunk.
class FlowLayoutEngine
{
public:
    FlowLayoutEngine() = delete;

    static constexpr double defaultAvailableWidth = 300.0;

    struct Result
    {
        QSizeF size;
        QList<QPointF> offsets; // one per item, top-left corners
    };

    // Without a proposed width the lines are at most 300 wide.
    static Result layout(
        const QList<QSizeF> &sizes, std::optional<double> proposedWidth, double spacing);
};
