#pragma once

#include "Models/EventReminder.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The rows of the Reminders tab: an event's reminders while its editor is open. Rows change one
// at a time, so the row being edited keeps its controls (and their focus) while another is
// added, changed or removed.
class EventReminderListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the event editor's draft")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(int maximumCount READ maximumCount CONSTANT)

public:
    enum Role { MethodRole = Qt::UserRole + 1, MinutesRole };

    // Google's limit, for every event: any of them may end up there by migration.
    static int maximumCount() { return googleReminderLimit; }

    explicit EventReminderListModel(QObject *parent = nullptr);

    // Replaces every row; not an edit.
    void setReminders(const QList<EventReminder> &reminders);
    QList<EventReminder> reminders() const { return m_reminders; }

    // A notification 10 minutes before, appended while there are fewer than maximumCount.
    Q_INVOKABLE void add();
    Q_INVOKABLE void remove(int row);
    // "popup" or "email"; anything else is ignored.
    Q_INVOKABLE void setMethod(int row, const QString &method);
    Q_INVOKABLE void setMinutes(int row, int minutes);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();
    // The user added, changed or removed a reminder.
    void edited();

private:
    QList<EventReminder> m_reminders;
};
