#pragma once

#include "Features/EdgeToggle/PanelAnimationDurations.h"
#include "Platform/DisplayInfo.h"
#include "Platform/PanelSurface.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class CalendarViewModel;
class ClockTimer;
class TaskStore;
Q_MOC_INCLUDE("Features/TaskLists/TaskStore.h")
Q_MOC_INCLUDE("Features/Calendar/Rooms/CalendarViewModel.h")

// The floating sidebar panel of one display: it slides in from the display's edge, slides out
// again, hides itself on a click outside or after a time without activity when the settings
// ask for it, and follows the size, opacity and behaviour settings while it exists.
//
// Only a panel that is on screen (sliding in or shown) reacts to clicks, timers and workspace
// switches. Every slide carries a number; a completion whose slide has been overtaken by a
// later show or hide is ignored, so a late slide-out never hides a panel shown again.
class SidebarWindow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the edge toggle manager")
    Q_PROPERTY(QString edge READ edge NOTIFY edgeChanged)
    Q_PROPERTY(bool isOnScreen READ isOnScreen NOTIFY phaseChanged)
    // The panel's own calendar model, apart from the main window's, and the program's one task
    // store; either may be absent (tests, the screenshot tool).
    Q_PROPERTY(CalendarViewModel *calendarViewModel READ calendarViewModel CONSTANT)
    Q_PROPERTY(TaskStore *taskStore READ taskStore CONSTANT)

public:
    enum class Mode { compact, expanded };
    Q_ENUM(Mode)
    enum class Phase { hidden, slidingIn, shown, slidingOut, closed };
    Q_ENUM(Phase)

    static constexpr double expandedWidth = 1200;
    static constexpr double expandedHeight = 800;

    SidebarWindow(const DisplayInfo &display, const QString &edge, Mode initialMode,
        std::function<void(Mode)> onModeChange, std::function<void()> onDismiss,
        PanelAnimationDurations durations = {}, QObject *parent = nullptr);
    ~SidebarWindow() override;

    // Takes the window the panel is drawn in; it starts ordered out, just beyond the edge.
    void setSurface(std::unique_ptr<PanelSurface> surface);
    PanelSurface *surface() const { return m_surface.get(); }

    CalendarViewModel *calendarViewModel() const { return m_calendarViewModel; }
    TaskStore *taskStore() const { return m_taskStore; }
    // Set before the panel's window is made; the panel owns the calendar model.
    void setCalendarViewModel(CalendarViewModel *viewModel);
    void setTaskStore(TaskStore *store) { m_taskStore = store; }

    QString edge() const { return m_edge; }
    Mode currentMode() const { return m_mode; }
    Phase phase() const { return m_phase; }
    bool isOnScreen() const { return m_phase == Phase::slidingIn || m_phase == Phase::shown; }
    DisplayInfo display() const { return m_display; }
    QRectF frame() const;
    bool hasInactivityTimer() const;
    bool isMonitoringClicks() const { return m_monitoringClicks; }

    void show(bool animated);
    Q_INVOKABLE void dismiss(bool animated = true);
    void close();

    // The display moved or changed size: a shown panel jumps to its place on the new frame, a
    // hidden one waits beyond the new edge.
    void setDisplayFrame(const QRectF &frame);
    // The tabs moved to another edge: the panel stands at the new edge, where it is shown or
    // waits beyond it.
    void setEdge(const QString &edge);
    // A workspace switch: only a panel on screen comes to the front again.
    void bringForwardIfShown();

    // Activity inside the panel (pointer moves, scrolling, keys) restarts the auto-hide delay.
    Q_INVOKABLE void noteActivity();
    // A mouse press anywhere in the application, in global coordinates.
    void handleMousePress(const QPointF &globalPosition);
    // The panel lost keyboard focus to another window.
    void handleFocusLost();

Q_SIGNALS:
    void phaseChanged();
    void edgeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPhase(Phase phase);
    QSizeF compactSize() const;
    QRectF shownFrame() const;
    void resetInactivityTimer();
    void stopInactivityTimer();
    void setClickMonitoring(bool on);
    void updateBehaviorSettings();
    void updateSize();
    void updateOpacity();
    void finishSlideOut();
    // Jumps to the place the display frame and the edge give: shown, or waiting beyond it.
    void standAtTheEdge();

    DisplayInfo m_display;
    QString m_edge;
    Mode m_mode;
    std::function<void(Mode)> m_onModeChange;
    std::function<void()> m_onDismiss;
    PanelAnimationDurations m_durations;
    std::unique_ptr<PanelSurface> m_surface;
    CalendarViewModel *m_calendarViewModel = nullptr;
    // The composition root's store, alive as long as the program.
    TaskStore *m_taskStore = nullptr;
    ClockTimer *m_inactivityTimer = nullptr;
    Phase m_phase = Phase::hidden;
    quint64 m_slide = 0;
    bool m_monitoringClicks = false;
};
