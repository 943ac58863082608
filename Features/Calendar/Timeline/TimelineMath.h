#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The timeline arithmetic for QML views (TimelineGeometry and EventBlockDrag in the user's
// calendar), so the views only place items. Times are QML dates; an invalid one means "no
// such time".
class TimelineMath : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double hourHeight READ hourHeight CONSTANT)
    Q_PROPERTY(double hourLabelWidth READ hourLabelWidth CONSTANT)
    Q_PROPERTY(double scrollbarWidth READ scrollbarWidth CONSTANT)

public:
    explicit TimelineMath(QObject *parent = nullptr);

    double hourHeight() const;
    double hourLabelWidth() const;
    double scrollbarWidth() const;

    // The colour at the given opacity (times its own).
    Q_INVOKABLE QColor fade(const QColor &color, double opacity) const;
    // A hex colour text as the views draw it; the almost transparent colour when unreadable.
    Q_INVOKABLE QColor hexColor(const QString &hex, double opacity = 1.0) const;

    Q_INVOKABLE QString hourLabel(int hour) const;
    // The short-time label of an hour ("9:00 AM", or "09:00" in 24-hour mode), on today.
    Q_INVOKABLE QString hourTimeLabel(int hour, bool use24HourFormat) const;
    Q_INVOKABLE QString shortTime(const QDateTime &time) const;
    // Date and time in the locale's short form, without seconds.
    Q_INVOKABLE QString shortDateTime(const QDateTime &dateTime) const;
    Q_INVOKABLE QString timeRange(const QDateTime &start, const QDateTime &end) const;

    // The week grid's drag: the press rounded down, the pointer up, on the column's day.
    Q_INVOKABLE QDateTime weekGridDragStart(const QDateTime &day, double pressY, double hourHeight) const;
    Q_INVOKABLE QDateTime weekGridDragEnd(const QDateTime &day, double pointerY, double hourHeight) const;
    // The day timeline's drag: the nearest quarter hour, measured from the day's start.
    Q_INVOKABLE QDateTime dayTimelineTime(const QDateTime &day, double y, double hourHeight) const;

    Q_INVOKABLE bool isToday(const QDateTime &day) const;
    Q_INVOKABLE bool isSameDay(const QDateTime &a, const QDateTime &b) const;
    Q_INVOKABLE int currentHour(const QDateTime &now) const;
    Q_INVOKABLE double currentTimeOffset(const QDateTime &now, double hourHeight) const;
    Q_INVOKABLE double weekGridInitialOffset(double contentHeight, double viewHeight) const;
    Q_INVOKABLE double dayTimelineInitialOffset(const QDateTime &day, const QDateTime &now,
        double hourHeight, double viewHeight, bool hasAnchors) const;
    // Offset and height of a time span in a day at hourHeight (clipped to the day).
    Q_INVOKABLE QPointF spanInDay(const QDateTime &start, const QDateTime &end,
        const QDateTime &day, double hourHeight) const;

    // Event blocks.
    Q_INVOKABLE QPointF dragDisplacement(double dx, double dy, double dayWidth, double hourHeight,
        bool multiDay) const;
    Q_INVOKABLE QPointF dragLanding(double dx, double dy, double dayWidth, double hourHeight,
        bool multiDay) const;
    Q_INVOKABLE QDateTime dragTargetStart(const QDateTime &start, double dx, double dy,
        double dayWidth, double hourHeight, bool multiDay) const;
    Q_INVOKABLE QDateTime resizedStart(const QDateTime &start, const QDateTime &end, double dy,
        double hourHeight) const;
    Q_INVOKABLE QDateTime resizedEnd(const QDateTime &start, const QDateTime &end, double dy,
        double hourHeight) const;
    Q_INVOKABLE double resizePreviewHeight(double height, double topTravel, double bottomTravel) const;
};
