#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The sums of the sidebar pane: how the body height is split between today's timeline and the
// task lists, what a divider drag makes of the split, the start "Add Event" proposes and the
// sync status words. Kept here so the pane's QML only places what these say.
class SidebarPaneLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double reservedHeight READ reservedHeightValue CONSTANT)

public:
    // Header, switch bar and bottom bar together.
    static constexpr double reservedHeight = 150;
    static constexpr double minimumContainerHeight = 100;
    static constexpr double dividerHeight = 8;
    static constexpr double minSplitRatio = 0.3;
    static constexpr double maxSplitRatio = 0.8;

    explicit SidebarPaneLayout(QObject *parent = nullptr);
    double reservedHeightValue() const { return reservedHeight; }

    // The height left for the two containers; never negative.
    Q_INVOKABLE static double availableHeight(double paneHeight);
    Q_INVOKABLE static double calendarHeight(double paneHeight, double ratio);
    Q_INVOKABLE static double taskListsHeight(double paneHeight, double ratio, bool showCalendar);
    // The ratio a drag makes: from the ratio the drag started with, moved by the drag's whole
    // translation so far, kept within 0.3...0.8. A pane with no height to split, or a
    // translation that is not a number, leaves the starting ratio as it was.
    Q_INVOKABLE static double ratioAfterDrag(double startRatio, double translation, double paneHeight);

    // One hour from now; when that is not on the hour, the next full hour.
    static QDateTime proposedEventStart(const QDateTime &now);
    Q_INVOKABLE static QDateTime proposedEventStart();
    // "Loading", "Error" or "Synced".
    Q_INVOKABLE static QString syncStatusText(bool isLoading, bool hasError);
    // Today's date in the medium style of the current locale.
    Q_INVOKABLE static QString todayText();
    static QString dateText(const QDate &date);
};
