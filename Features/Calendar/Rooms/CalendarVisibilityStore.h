#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// The one remembered set of visible calendars, shared by every calendar view model of the
// process. Each assignment writes the whole set to the settings under "visibleCalendarIDs" (a
// list of strings; readers treat it as a set); the stored value is read once, when the store is
// first used.
class CalendarVisibilityStore : public QObject
{
    Q_OBJECT

public:
    static QString storageKey() { return QStringLiteral("visibleCalendarIDs"); }

    static CalendarVisibilityStore &shared();

    // Reads the stored set now. Public for tests, which build stores of their own.
    explicit CalendarVisibilityStore(QObject *parent = nullptr);

    const QSet<QString> &visibleIDs() const { return m_visibleIDs; }
    // Writes at every call, also when the set is unchanged.
    void setVisibleIDs(const QSet<QString> &ids);
    void insert(const QString &id);
    void remove(const QString &id);

Q_SIGNALS:
    void visibleIDsChanged();

private:
    void write();

    QSet<QString> m_visibleIDs;
};
