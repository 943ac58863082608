#pragma once

#include "Models/CalendarEvent.h"
#include "Utilities/DragCreationSpan.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

// Drag-to-create of a task block: like the event creation, but an hour long at first, titled
// with the chosen list's name and tagged with the list, in the list's colour.
class TaskListEventCreationManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY isCreatingChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewEventChanged)
    Q_PROPERTY(QDateTime previewStart READ previewStart NOTIFY previewEventChanged)
    Q_PROPERTY(QDateTime previewEnd READ previewEnd NOTIFY previewEventChanged)
    Q_PROPERTY(QString previewColor READ previewColor NOTIFY previewEventChanged)

public:
    explicit TaskListEventCreationManager(QObject *parent = nullptr);

    bool isCreating() const { return m_isCreating; }
    const std::optional<CalendarEvent> &previewEvent() const { return m_previewEvent; }
    const std::optional<Date> &creationStartDate() const { return m_span.start(); }
    const std::optional<Date> &creationEndDate() const { return m_span.end(); }
    const std::optional<QUuid> &selectedTaskListId() const { return m_selectedTaskListId; }
    const std::optional<QString> &selectedColor() const { return m_selectedColor; }

    // listName titles the block; empty gives "Task Block".
    void startCreating(Date date, const std::optional<QUuid> &taskListId,
        const std::optional<QString> &color, const QString &listName = QString());
    void updateCreating(Date date);
    std::optional<std::pair<CalendarEvent, std::optional<QUuid>>> finishCreating();

    // For QML: listId an upper-case UUID text or empty; finish() gives the block as a
    // CalendarEventGadget (its taskListId names the list), an invalid one when nothing was
    // being created.
    Q_INVOKABLE void startCreating(const QDateTime &date, const QString &taskListId,
        const QString &color, const QString &listName);
    Q_INVOKABLE QVariant finish();
    Q_INVOKABLE void updateCreating(const QDateTime &date) { updateCreating(Date::fromDateTime(date)); }

    bool hasPreview() const { return m_previewEvent.has_value(); }
    QDateTime previewStart() const;
    QDateTime previewEnd() const;
    QString previewColor() const;

Q_SIGNALS:
    void isCreatingChanged();
    void previewEventChanged();

private:
    CalendarEvent blockEvent() const;
    void updatePreviewEvent();

    bool m_isCreating = false;
    std::optional<CalendarEvent> m_previewEvent;
    DragCreationSpan m_span;
    std::optional<QUuid> m_selectedTaskListId;
    std::optional<QString> m_selectedColor;
    QString m_listName;
};
