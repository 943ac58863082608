/*
 * Runs one sidebar panel as a set of phases and moves its drawing surface to match. show() and
 * dismiss() give the surface a target frame, and the completion callback moves the phase on only
 * if its slide number is still the current m_slide. Clicks seen by an application-wide event
 * filter, lost focus and the inactivity timer all lead to dismiss() when the settings ask for it.
 * Nothing can be shown before setSurface(), and the closed phase is final: showing, resizing and
 * edge moves do nothing after it.
 */
#include "Features/EdgeToggle/SidebarWindow.h"

#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/EdgeToggle/EdgePanelGeometry.h"
#include "Features/EdgeToggle/SidebarSettings.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskStore.h"
#include "Utilities/Clock.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

SidebarWindow::SidebarWindow(const DisplayInfo &display, const QString &edge, Mode initialMode,
    std::function<void(Mode)> onModeChange, std::function<void()> onDismiss,
    PanelAnimationDurations durations, QObject *parent)
    : QObject(parent), m_display(display), m_edge(edge), m_mode(initialMode),
      m_onModeChange(std::move(onModeChange)), m_onDismiss(std::move(onDismiss)),
      m_durations(durations), m_inactivityTimer(new ClockTimer(this))
{
    // One timeout ends one idle period; resetInactivityTimer() begins the next.
    m_inactivityTimer->setSingleShot(true);
    connect(m_inactivityTimer, &ClockTimer::timeout, this, [this] {
        if (isOnScreen())
            dismiss(true);
    });
    SidebarSettings &settings = SidebarSettings::shared();
    connect(&settings, &SidebarSettings::sidebarBehaviorChanged, this,
        &SidebarWindow::updateBehaviorSettings);
    connect(&settings, &SidebarSettings::sidebarVisualChanged, this, &SidebarWindow::updateOpacity);
    connect(&settings, &SidebarSettings::sidebarSizeChanged, this, &SidebarWindow::updateSize);
}

SidebarWindow::~SidebarWindow()
{
    setClickMonitoring(false);
    // The window goes first: its views still point at the calendar model.
    m_surface.reset();
}

void SidebarWindow::setCalendarViewModel(CalendarViewModel *viewModel)
{
    m_calendarViewModel = viewModel;
    // As a child object the model is deleted by the QObject destructor, which runs after the
    // panel's own destructor has dropped the window.
    if (m_calendarViewModel)
        m_calendarViewModel->setParent(this);
}

void SidebarWindow::setSurface(std::unique_ptr<PanelSurface> surface)
{
    m_surface = std::move(surface);
    if (!m_surface)
        return;
    // The expanded size is fixed, while the compact one is worked out from the display and the
    // settings.
    const QSizeF size = m_mode == Mode::expanded ? QSizeF(expandedWidth, expandedHeight)
                                                 : compactSize();
    m_surface->setFrame(EdgePanelGeometry::sidebarHiddenFrame(m_display.frame, m_edge, size));
    m_surface->setContentAlpha(SidebarSettings::panelAlpha());
    QPointer<SidebarWindow> self(this);
    // The surface keeps this handler, so it holds the panel weakly. Gaining focus is ignored; only
    // losing it is passed on.
    m_surface->setActiveChangedHandler([self](bool active) {
        if (self && !active)
            self->handleFocusLost();
    });
}

QRectF SidebarWindow::frame() const
{
    return m_surface ? m_surface->frame() : QRectF();
}

bool SidebarWindow::hasInactivityTimer() const
{
    return m_inactivityTimer->isActive();
}

// The signal also notifies isOnScreen, so going from slidingIn to shown is announced although that
// value stays true.
void SidebarWindow::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

QSizeF SidebarWindow::compactSize() const
{
    return EdgePanelGeometry::sidebarSize(
        m_display.frame, SidebarSettings::panelWidth(), SidebarSettings::panelHeightPercent());
}

QRectF SidebarWindow::shownFrame() const
{
    return EdgePanelGeometry::sidebarShownFrame(m_display.frame, m_edge, compactSize());
}

void SidebarWindow::show(bool animated)
{
    if (!m_surface || m_phase == Phase::closed)
        return;
    // Overtakes any slide still running. If a slide-out took number 4, this one takes 5, and the
    // late completion of 4 finds a mismatch and does nothing.
    const quint64 slide = ++m_slide;
    const QRectF target = shownFrame();
    setPhase(Phase::slidingIn);
    QPointer<SidebarWindow> self(this);
    auto arrived = [self, slide] {
        if (self && self->m_slide == slide && self->m_phase == Phase::slidingIn)
            self->setPhase(Phase::shown);
    };
    if (animated) {
        m_surface->animateFrame(target, m_durations.slideIn, QEasingCurve::OutCubic, arrived);
    } else {
        // Without animation the completion is run by hand, so the phase passes through slidingIn
        // to shown within this call.
        m_surface->setFrame(target);
        arrived();
    }
    m_surface->orderFront();
    // Focus is asked for after a delay, and only if no newer slide has begun meanwhile, so a panel
    // dismissed at once does not take the keyboard.
    ClockTimer::singleShot(m_durations.makeKeyDelay, this, [this, slide] {
        if (m_slide == slide && isOnScreen())
            m_surface->makeKey();
    });
    setClickMonitoring(true);
    if (SidebarSettings::autoHide())
        resetInactivityTimer();
}

void SidebarWindow::dismiss(bool animated)
{
    // A panel already sliding out is not on screen, so a second call neither restarts the slide
    // nor leads to a second m_onDismiss.
    if (!m_surface || !isOnScreen())
        return;
    const quint64 slide = ++m_slide;
    const QRectF current = m_surface->frame();
    // Puts the whole panel just past its edge. On a display from x 0 to 1920, a panel 300 wide
    // goes to -300 on the left or 1920 on the right. Height and vertical place come from the
    // current frame, so a panel caught in mid-slide leaves straight sideways.
    const double x = SidebarSettings::isRightEdge(m_edge) ? m_display.frame.right()
                                                          : m_display.frame.left() - current.width();
    const QRectF target(x, current.top(), current.width(), current.height());
    // Neither clicks nor idle time may act on a panel that is already leaving.
    setClickMonitoring(false);
    stopInactivityTimer();
    setPhase(Phase::slidingOut);
    QPointer<SidebarWindow> self(this);
    auto gone = [self, slide] {
        if (self && self->m_slide == slide && self->m_phase == Phase::slidingOut)
            self->finishSlideOut();
    };
    if (animated) {
        m_surface->animateFrame(target, m_durations.slideOut, QEasingCurve::InCubic, gone);
    } else {
        m_surface->setFrame(target);
        gone();
    }
}

// The callback comes last, so whoever it tells finds the panel ordered out and the phase hidden.
// close() does not pass through here and so does not call it.
void SidebarWindow::finishSlideOut()
{
    m_surface->orderOut();
    setPhase(Phase::hidden);
    if (m_onDismiss)
        m_onDismiss();
}

void SidebarWindow::close()
{
    // Raised first, so the completion of a running slide is already stale while the surface is
    // being closed.
    ++m_slide;
    setClickMonitoring(false);
    stopInactivityTimer();
    if (m_surface)
        m_surface->close();
    setPhase(Phase::closed);
}

void SidebarWindow::setDisplayFrame(const QRectF &frame)
{
    if (m_display.frame == frame)
        return;
    m_display.frame = frame;
    standAtTheEdge();
}

void SidebarWindow::setEdge(const QString &edge)
{
    if (m_edge == edge)
        return;
    m_edge = edge;
    Q_EMIT edgeChanged();
    standAtTheEdge();
}

void SidebarWindow::standAtTheEdge()
{
    if (!m_surface || m_phase == Phase::closed)
        return;
    // Any running slide is overtaken, so its completion will no longer set the phase. Both
    // branches below therefore settle the phase themselves.
    ++m_slide;
    if (isOnScreen()) {
        m_surface->setFrame(shownFrame());
        setPhase(Phase::shown);
    } else {
        // The slide-out is finished here in place of its stale completion; otherwise the phase
        // would stay at slidingOut and m_onDismiss would not be called.
        if (m_phase == Phase::slidingOut)
            finishSlideOut();
        m_surface->setFrame(EdgePanelGeometry::sidebarHiddenFrame(m_display.frame, m_edge,
            m_surface->frame().size()));
    }
}

void SidebarWindow::bringForwardIfShown()
{
    if (m_surface && isOnScreen())
        m_surface->orderFront();
}

void SidebarWindow::noteActivity()
{
    if (isOnScreen() && SidebarSettings::autoHide())
        resetInactivityTimer();
}

void SidebarWindow::handleMousePress(const QPointF &globalPosition)
{
    if (!isOnScreen() || !m_surface)
        return;
    const QRectF panel = m_surface->frame();
    // Maximum edges are outside.
    const bool inside = globalPosition.x() >= panel.left() && globalPosition.x() < panel.right()
        && globalPosition.y() >= panel.top() && globalPosition.y() < panel.bottom();
    // For a panel from x 0 to 300, a press at 299 counts as activity and one at 300 as a click
    // outside.
    if (inside) {
        if (SidebarSettings::autoHide())
            resetInactivityTimer();
    } else if (SidebarSettings::dismissOnClickOutside()) {
        dismiss(true);
    }
}

void SidebarWindow::handleFocusLost()
{
    // Focus moves to the panel a moment after it starts sliding in; only losing it once it is
    // shown counts.
    if (m_phase == Phase::shown && SidebarSettings::hideWhenFocusLost())
        dismiss(true);
}

// Stopping first means that with auto-hide off the timer stays stopped. The delay is read at each
// start, so a changed setting counts from the next activity on.
void SidebarWindow::resetInactivityTimer()
{
    stopInactivityTimer();
    if (SidebarSettings::autoHide())
        m_inactivityTimer->start(SidebarSettings::panelAutoHideDelay());
}

void SidebarWindow::stopInactivityTimer()
{
    m_inactivityTimer->stop();
}

// Calling it twice with the same value installs or removes the filter only once. The flag changes
// even when there is no application object to carry the filter.
void SidebarWindow::setClickMonitoring(bool on)
{
    if (m_monitoringClicks == on)
        return;
    m_monitoringClicks = on;
    if (!QCoreApplication::instance())
        return;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool SidebarWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Each press reaches the window first and then its items; the window's copy is the one.
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QWindow *>(watched)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
            // Copied now, because the event no longer exists when the queued call runs.
            const QPointF position = mouse->globalPosition();
            QPointer<SidebarWindow> self(this);
            // Decided after the press is delivered, so the click itself is never swallowed.
            QMetaObject::invokeMethod(this, [self, position] {
                if (self)
                    self->handleMousePress(position);
            }, Qt::QueuedConnection);
        }
    }
    // The base class answers false, which lets the event go on to its receiver.
    return QObject::eventFilter(watched, event);
}

void SidebarWindow::updateBehaviorSettings()
{
    // A hidden panel starts no timer: it would hide a panel that is not there.
    if (!isOnScreen()) {
        stopInactivityTimer();
        return;
    }
    // Changed settings begin a fresh, full delay for a panel on screen.
    if (SidebarSettings::autoHide())
        resetInactivityTimer();
    else
        stopInactivityTimer();
}

void SidebarWindow::updateOpacity()
{
    if (m_surface)
        m_surface->setContentAlpha(SidebarSettings::panelAlpha());
}

void SidebarWindow::updateSize()
{
    if (!m_surface || m_phase == Phase::closed)
        return;
    if (isOnScreen()) {
        const quint64 slide = ++m_slide;
        // A resize borrows the slidingIn phase: the panel still counts as on screen, but
        // handleFocusLost() ignores lost focus until the new size is reached. Taking a slide
        // number makes an earlier slide's completion stale.
        setPhase(Phase::slidingIn);
        QPointer<SidebarWindow> self(this);
        m_surface->animateFrame(shownFrame(), m_durations.resize, QEasingCurve::InOutCubic,
            [self, slide] {
                if (self && self->m_slide == slide && self->m_phase == Phase::slidingIn)
                    self->setPhase(Phase::shown);
            });
    } else {
        // Waits beyond the edge at the new size, so the next show slides in at that size.
        m_surface->setFrame(EdgePanelGeometry::sidebarHiddenFrame(
            m_display.frame, m_edge, compactSize()));
    }
}
