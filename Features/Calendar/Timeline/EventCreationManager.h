#pragma once

#include "Models/CalendarEvent.h"
#include "Utilities/DragCreationSpan.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The week grid's drag-to-create: the press snaps down to a quarter hour and starts a
// 30-minute "New Event"; the pointer moves the end, snapped up, never under 15 minutes.
// Nothing is saved here: the finished event is only handed back.
class EventCreationManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY isCreatingChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewEventChanged)
    Q_PROPERTY(QDateTime previewStart READ previewStart NOTIFY previewEventChanged)
    Q_PROPERTY(QDateTime previewEnd READ previewEnd NOTIFY previewEventChanged)
    Q_PROPERTY(QString previewColor READ previewColor NOTIFY previewEventChanged)

public:
    explicit EventCreationManager(QObject *parent = nullptr);

    bool isCreating() const { return m_isCreating; }
    const std::optional<CalendarEvent> &previewEvent() const { return m_previewEvent; }
    const std::optional<Date> &creationStartDate() const { return m_span.start(); }
    const std::optional<Date> &creationEndDate() const { return m_span.end(); }

    void startCreating(Date date);
    void updateCreating(Date date);
    // The new event, or nothing when no creation is under way; the manager is idle afterwards.
    std::optional<CalendarEvent> finishCreating();
    // Drops a creation without a result (a drag the window took away).
    void cancelCreating();

    Q_INVOKABLE void startCreating(const QDateTime &date) { startCreating(Date::fromDateTime(date)); }
    Q_INVOKABLE void updateCreating(const QDateTime &date) { updateCreating(Date::fromDateTime(date)); }

    // For QML: the finished event as a CalendarEventGadget, an invalid one when none.
    Q_INVOKABLE QVariant finish();

    bool hasPreview() const { return m_previewEvent.has_value(); }
    QDateTime previewStart() const;
    QDateTime previewEnd() const;
    QString previewColor() const;

    // The event a finished creation makes from two dates.
    static CalendarEvent newEvent(Date start, Date end);

Q_SIGNALS:
    void isCreatingChanged();
    void previewEventChanged();

private:
    void setCreating(bool creating);
    void updatePreviewEvent();

    bool m_isCreating = false;
    std::optional<CalendarEvent> m_previewEvent;
    DragCreationSpan m_span;
};
