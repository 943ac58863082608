/*
 * Computes the sidebar pane's split from plain numbers and supplies its date and status texts.
 * Both container heights start from availableHeight, and ratioAfterDrag uses the same base, so a
 * divider moves by as many pixels as the pointer until a limit is reached. Nothing is stored: the
 * caller keeps the ratio and passes it in each time.
 */
#include "Features/EdgeToggle/SidebarPaneLayout.h"

#include "Utilities/Clock.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

SidebarPaneLayout::SidebarPaneLayout(QObject *parent) : QObject(parent)
{ }

double SidebarPaneLayout::availableHeight(double paneHeight)
{
    return std::max(0.0, finiteOr(paneHeight, 0.0) - reservedHeight);
}

double SidebarPaneLayout::calendarHeight(double paneHeight, double ratio)
{
    // The minimum wins over the ratio. A 250 high pane leaves 100 to share, yet each container
    // still asks for 100.
    return std::max(availableHeight(paneHeight) * finiteOr(ratio, 0.5), minimumContainerHeight);
}

double SidebarPaneLayout::taskListsHeight(double paneHeight, double ratio, bool showCalendar)
{
    const double available = availableHeight(paneHeight);
    if (!showCalendar)
        return available;
    // The divider comes out of this share alone: a 950 high pane at ratio 0.5 gives 800 available,
    // 400 for the calendar, 392 here and 8 for the divider.
    return std::max(available * (1.0 - finiteOr(ratio, 0.5)) - dividerHeight,
        minimumContainerHeight);
}

double SidebarPaneLayout::ratioAfterDrag(double startRatio, double translation, double paneHeight)
{
    const double available = availableHeight(paneHeight);
    if (!std::isfinite(startRatio))
        startRatio = 0.5;
    if (available <= 0.0 || !std::isfinite(translation))
        return startRatio;
    // With 800 available, a start of 0.5 and a drag of 80, this is 480 / 800 = 0.6.
    const double proposed = (available * startRatio + translation) / available;
    return std::min(std::max(proposed, minSplitRatio), maxSplitRatio);
}

QDateTime SidebarPaneLayout::proposedEventStart(const QDateTime &now)
{
    QDateTime start = now.addSecs(3600);
    const QTime time = start.time();
    if (time.minute() == 0)
        return start;
    QDateTime rounded = start;
    rounded.setTime(QTime(time.hour(), 0));
    // Adding seconds carries past midnight: at 22:20 the start is 23:20, rounded down to 23:00,
    // then 00:00 the next day.
    const QDateTime next = rounded.addSecs(3600);
    return next.isValid() ? next : start;
}

QDateTime SidebarPaneLayout::proposedEventStart()
{
    return proposedEventStart(Clock::now().toDateTime().toLocalTime());
}

QString SidebarPaneLayout::syncStatusText(bool isLoading, bool hasError)
{
    if (isLoading)
        return QStringLiteral("Loading");
    if (hasError)
        return QStringLiteral("Error");
    return QStringLiteral("Synced");
}

QString SidebarPaneLayout::dateText(const QDate &date)
{
    // The medium style: the month abbreviated, day and year ("Dec 26, 2026" in English).
    return QLocale().toString(date, QStringLiteral("MMM d, yyyy"));
}

QString SidebarPaneLayout::todayText()
{
    return dateText(Clock::now().toDateTime().toLocalTime().date());
}
