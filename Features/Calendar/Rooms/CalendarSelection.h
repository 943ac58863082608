#pragma once

#include "Models/Calendar.h"
#include "Models/CalendarEvent.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class CalendarListModel;
class CalendarVisibilityStore;

// The known calendars and which of them are shown. The choice is remembered in the visibility
// store (shared by every window), and it decides which calendar a new or synchronised event goes
// to and which events the user owns.
class CalendarSelection : public QObject
{
    Q_OBJECT

public:
    CalendarSelection(CalendarVisibilityStore *store, QObject *parent = nullptr);

    // The calendars as rows for QML, each with whether it is shown.
    CalendarListModel *model() const { return m_model; }
    const QList<Calendar> &calendars() const;
    void setCalendars(const QList<Calendar> &calendars);

    const QSet<QString> &selected() const { return m_selected; }
    // Every assignment is remembered in the store, also an unchanged one.
    void setSelected(const QSet<QString> &ids);
    QStringList selectedSorted() const;
    void toggle(const QString &id);
    bool isVisible(const QString &id) const { return m_selected.contains(id); }
    // Drops chosen ids no known calendar has; answers how many went.
    int pruneUnknown();
    // The selected ids that name a known calendar, sorted.
    QStringList validSelection() const;

    // With nothing chosen, the primary calendar (else the first) is chosen and answered,
    // with whether it is the primary one.
    struct Choice
    {
        Calendar calendar;
        bool primary = false;
    };
    std::optional<Choice> fillEmpty();

    std::optional<Calendar> calendarWithId(const std::optional<QString> &id) const;
    // An event of the program's own (local or offline) or of a calendar the user may write to,
    // not organised by someone else: EventBlockContent::isOwnEvent over these calendars.
    bool isOwnEvent(const CalendarEvent &event) const;
    // The Google calendar local events are uploaded to: the primary Google calendar, else the
    // first one the user can write to; none when no such calendar is loaded.
    std::optional<QString> googleTargetForLocalEvents() const;
    // The loaded primary Google calendar's id, else "primary".
    QString loadedPrimaryGoogleCalendar() const;
    // Where offline events are migrated to: the same calendar, else Google's "primary".
    QString migrationTarget() const;

Q_SIGNALS:
    void calendarsChanged();
    void selectedChanged();

private:
    CalendarVisibilityStore *m_store;
    CalendarListModel *m_model;
    QSet<QString> m_selected;
};
