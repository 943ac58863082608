#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Every lasting setting of the edge tabs and the floating sidebar, one QSettings key each. There
// is no cache: each read goes to the store, so a value written elsewhere (the Account section,
// the settings window, the menu) is what the next reader sees.
//
// Two ways to read: the bound properties give the stored value or the default; the plain
// lookups the sidebar panel uses treat an absent key and a stored 0 alike and fall back.
//
// The three notifications that tell open sidebar panels to re-read their settings are the
// signals sidebarSizeChanged, sidebarVisualChanged and sidebarBehaviorChanged; the controls that
// change those settings post them after storing the new value.
class SidebarSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool edgeToggleEnabled READ edgeToggleEnabled WRITE setEdgeToggleEnabled NOTIFY
            valuesChanged)
    Q_PROPERTY(QString edgePosition READ edgePosition WRITE setEdgePosition NOTIFY valuesChanged)
    Q_PROPERTY(double tabHeight READ tabHeight WRITE setTabHeight NOTIFY valuesChanged)
    Q_PROPERTY(QString keyboardShortcut READ keyboardShortcut NOTIFY valuesChanged)
    // The stored shortcut in this desktop's words, for showing.
    Q_PROPERTY(QString keyboardShortcutText READ keyboardShortcutText NOTIFY valuesChanged)
    Q_PROPERTY(double sidebarWidth READ sidebarWidth WRITE setSidebarWidth NOTIFY valuesChanged)
    Q_PROPERTY(
        double sidebarHeight READ sidebarHeight WRITE setSidebarHeight NOTIFY valuesChanged)
    Q_PROPERTY(bool dismissOnClickOutside READ dismissOnClickOutside WRITE
            setDismissOnClickOutside NOTIFY valuesChanged)
    Q_PROPERTY(bool autoHide READ autoHide WRITE setAutoHide NOTIFY valuesChanged)
    Q_PROPERTY(
        double autoHideDelay READ autoHideDelay WRITE setAutoHideDelay NOTIFY valuesChanged)
    Q_PROPERTY(
        double sidebarOpacity READ sidebarOpacity WRITE setSidebarOpacity NOTIFY valuesChanged)
    Q_PROPERTY(bool hideWhenFocusLost READ hideWhenFocusLost WRITE setHideWhenFocusLost NOTIFY
            valuesChanged)
    Q_PROPERTY(bool showOnAllWorkspaces READ showOnAllWorkspaces WRITE setShowOnAllWorkspaces
            NOTIFY valuesChanged)
    Q_PROPERTY(bool showCalendar READ showCalendar WRITE setShowCalendar NOTIFY valuesChanged)
    Q_PROPERTY(bool useNestedView READ useNestedView WRITE setUseNestedView NOTIFY valuesChanged)
    Q_PROPERTY(double splitRatio READ splitRatio WRITE setSplitRatio NOTIFY valuesChanged)

public:
    static constexpr const char *enabledKey = "edgeToggleEnabled";
    static constexpr const char *positionKey = "edgeTogglePosition";
    static constexpr const char *tabHeightKey = "edgeToggleHeight";
    static constexpr const char *shortcutKey = "edgeToggleKeyboardShortcut";
    static constexpr const char *widthKey = "sidebarWidth";
    static constexpr const char *heightKey = "sidebarHeight";
    static constexpr const char *dismissOnClickOutsideKey = "sidebarDismissOnClickOutside";
    static constexpr const char *autoHideKey = "sidebarAutoHide";
    static constexpr const char *autoHideDelayKey = "sidebarAutoHideDelay";
    static constexpr const char *opacityKey = "sidebarOpacity";
    static constexpr const char *focusAutoHideKey = "edgeToggleAutoHide";
    static constexpr const char *allWorkspacesKey = "edgeToggleShowOnAllSpaces";
    static constexpr const char *showCalendarKey = "sidebarShowCalendar";
    static constexpr const char *viewModeKey = "sidebarTaskListViewMode";
    static constexpr const char *splitRatioKey = "sidebarSplitRatio";

    // The one instance, which QML reaches as the singleton SidebarSettings.
    static SidebarSettings &shared();
    static SidebarSettings *create(QQmlEngine *, QJSEngine *);

    // --- bound access: stored value or default --------------------------------------------
    static bool edgeToggleEnabled();
    static QString edgePosition();
    static double tabHeight();
    static QString keyboardShortcut();
    static QString keyboardShortcutText();
    static double sidebarWidth();
    static double sidebarHeight();
    static bool dismissOnClickOutside();
    static bool autoHide();
    static double autoHideDelay();
    static double sidebarOpacity();
    static bool hideWhenFocusLost();
    static bool showOnAllWorkspaces();
    static bool showCalendar();
    static bool useNestedView();
    static double splitRatio();

    void setEdgeToggleEnabled(bool enabled);
    void setEdgePosition(const QString &position);
    void setTabHeight(double height);
    void setSidebarWidth(double width);
    void setSidebarHeight(double percent);
    void setDismissOnClickOutside(bool dismiss);
    void setAutoHide(bool autoHide);
    void setAutoHideDelay(double seconds);
    void setSidebarOpacity(double percent);
    void setHideWhenFocusLost(bool hide);
    void setShowOnAllWorkspaces(bool show);
    void setShowCalendar(bool show);
    void setUseNestedView(bool nested);
    // A ratio that is not a finite number is not stored.
    void setSplitRatio(double ratio);

    // --- plain lookup of the sidebar panel: absent or 0 gives the fallback -----------------
    static double panelWidth();          // points, 380
    static double panelHeightPercent();  // percent of the display height, 80
    static double panelAutoHideDelay();  // seconds, 5
    static double panelAlpha();          // 0...1, 1.0

    // Only "right" is the right edge; any other text is the left edge.
    static bool isRightEdge(const QString &edge) { return edge == QStringLiteral("right"); }

    // Tells every object bound to a key that the store changed outside these setters.
    Q_INVOKABLE void reload() { Q_EMIT valuesChanged(); }

    // The three notifications, posted by the controls after the new value is stored.
    Q_INVOKABLE void postSizeChanged() { Q_EMIT sidebarSizeChanged(); }
    Q_INVOKABLE void postVisualChanged() { Q_EMIT sidebarVisualChanged(); }
    Q_INVOKABLE void postBehaviorChanged() { Q_EMIT sidebarBehaviorChanged(); }

Q_SIGNALS:
    void valuesChanged();
    void sidebarSizeChanged();
    void sidebarVisualChanged();
    void sidebarBehaviorChanged();

private:
    explicit SidebarSettings(QObject *parent = nullptr);
    void store(const char *key, const QVariant &value);
};
