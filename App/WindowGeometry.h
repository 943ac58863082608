#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <optional>

class QSettings;
class QWindow;

// The main window comes back where the user left it: its size, its place and whether it was
// maximised, read at start and kept while it changes. The screens may have changed in between
// (a monitor unplugged, a smaller resolution): the saved frame is moved and, if need be,
// shrunk onto a screen that exists now, so the window never opens out of reach.
class WindowGeometry : public QObject
{
    Q_OBJECT

public:
    static QString frameKey() { return QStringLiteral("MainWindow/frame"); }
    static QString maximizedKey() { return QStringLiteral("MainWindow/maximized"); }

    struct Saved
    {
        QRect frame; // the window's area when not maximised
        bool maximized = false;
    };

    // The stored state, placed on the given screens' available areas; nothing when none is
    // stored or no screen is given.
    static std::optional<Saved> load(const QSettings &settings, const QList<QRect> &screens);
    // The frame onto the screen it overlaps most (the first screen when it overlaps none):
    // shrunk to fit, then moved inside.
    static QRect clamped(const QRect &frame, const QList<QRect> &screens);
    // The initial properties that open a QML window as saved.
    static QVariantMap initialProperties(const Saved &saved);
    // The available areas of the screens that exist now.
    static QList<QRect> availableScreenAreas();

    // Keeps the window's state in the settings from now on, whenever it changes and when the
    // program quits. A window opened from a saved state is put back on its saved place once it
    // is on screen: window managers differ in whether a new window's place is that of its
    // frame or of its content, and either way the window must not creep by a title bar's
    // height at every start.
    explicit WindowGeometry(QWindow *window, const std::optional<Saved> &restored = std::nullopt,
        QObject *parent = nullptr);
    ~WindowGeometry() override;

    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void noteChange();

    QWindow *m_window;
    std::optional<QPoint> m_placeToRestore;
    QRect m_normalFrame;
    bool m_maximized = false;
};
