#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Which event's editor popover is open in one timeline: at most one. Each host (the calendar
// page, the floating sidebar's pane) owns its own.
class EventPopoverManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // An event id, empty while no popover is open.
    Q_PROPERTY(QString activePopoverId READ activePopoverId WRITE setActivePopoverId NOTIFY
            activePopoverIdChanged)

public:
    explicit EventPopoverManager(QObject *parent = nullptr);

    QString activePopoverId() const { return m_activePopoverId; }
    void setActivePopoverId(const QString &id);

    // A single click: closes the block's own popover, or opens it (closing any other).
    Q_INVOKABLE void toggle(const QString &eventId);
    Q_INVOKABLE void showPopover(const QString &eventId) { setActivePopoverId(eventId); }
    Q_INVOKABLE void hidePopover() { setActivePopoverId(QString()); }
    Q_INVOKABLE bool isShowing(const QString &eventId) const;
    // A popover that closed clears the state only while it still names its own event, so a
    // late close of one block never closes the popover another block has just opened.
    Q_INVOKABLE void clearIfActive(const QString &eventId);
    // The same on the next turn of the event loop: a popover reports its close from inside its
    // own update, which must not change the state it is reading.
    Q_INVOKABLE void clearIfActiveLater(const QString &eventId);

Q_SIGNALS:
    void activePopoverIdChanged();

private:
    QString m_activePopoverId;
};
