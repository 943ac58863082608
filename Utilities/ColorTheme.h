#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

// The theme (dark green with cream text), the list palette and the mapping between list
// colours and Google Calendar's event colour ids. Every value is made once, on first use.
class ColorTheme
{
public:
    ColorTheme() = delete;

    static const QColor &background();
    static const QColor &secondaryBackground();
    static const QColor &groupedBackground();
    static const QColor &toolbarBackground();
    static const QColor &accent();
    static const QColor &success();
    static const QColor &warning();
    static const QColor &error();
    static const QColor &info();
    static const QColor &primaryText();
    static const QColor &secondaryText();
    static const QColor &tertiaryText();
    static const QColor &border();
    static const QColor &taskHigh();
    static const QColor &taskMedium();
    static const QColor &taskLow();

    // The eleven list colours; callers depend on the order (first unused, grid order).
    static const QStringList &categoryColorHexes();
    static const QString &defaultCategoryColorHex();

    // Exact-text keys: a lower-case hex text finds nothing.
    static const QHash<QString, QString> &taskListToGoogleColorMap();
    static const QHash<QString, QString> &googleToTaskListColorMap();
};
