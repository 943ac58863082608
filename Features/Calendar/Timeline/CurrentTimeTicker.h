#pragma once

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class ClockTimer;

// "Now" for a current-time line, refreshed on the program's clock (so tests drive it with the
// manual clock). The week grid redraws at each minute boundary; the day timeline every 60
// seconds from the moment it was shown, as its line may lag a minute behind.
class CurrentTimeTicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool alignedToMinute READ alignedToMinute WRITE setAlignedToMinute NOTIFY
            alignedToMinuteChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)

public:
    explicit CurrentTimeTicker(QObject *parent = nullptr);

    bool alignedToMinute() const { return m_alignedToMinute; }
    void setAlignedToMinute(bool aligned);
    QDateTime now() const { return m_now; }

Q_SIGNALS:
    void alignedToMinuteChanged();
    void nowChanged();

private:
    void tick();
    void schedule();

    bool m_alignedToMinute = false;
    QDateTime m_now;
    ClockTimer *m_timer;
};
