/*
 * Reads and writes the edge tab and sidebar settings directly in QSettings. Getters go through
 * read, or through plainNumber and orFallback for the panel's lookups, while setters go through
 * store, which emits valuesChanged only when something was written. That one signal serves all the
 * properties, so a single change makes every binding on them read again. The getters are static
 * and need no instance; the setters need the shared one, since they emit.
 */
#include "Features/EdgeToggle/SidebarSettings.h"

#include "Features/EdgeToggle/KeyboardShortcut.h"

#include <QJSEngine>
#include <QSettings>

#include <cmath>

namespace {

QVariant read(const char *key, const QVariant &fallback)
{
    // The fallback applies only when the key is absent. A stored value of the wrong type is still
    // converted by the caller, so the text "abc" read as a number gives 0.
    return QSettings().value(QLatin1String(key), fallback);
}

// A stored number, or 0 when absent or not a number, as the panel's plain lookup reads it.
double plainNumber(const char *key)
{
    bool ok = false;
    const double value = QSettings().value(QLatin1String(key)).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Zero stands for "not set" here, so 0 can't be told apart from an absent or unreadable value.
// Negative numbers pass through unchanged.
double orFallback(double value, double fallback)
{
    return value == 0.0 ? fallback : value;
}

} // namespace

SidebarSettings::SidebarSettings(QObject *parent) : QObject(parent)
{ }

SidebarSettings &SidebarSettings::shared()
{
    // Allocated once and never deleted, so it remains usable while other static objects are being
    // destroyed at exit.
    static SidebarSettings *instance = new SidebarSettings();
    return *instance;
}

SidebarSettings *SidebarSettings::create(QQmlEngine *, QJSEngine *)
{
    SidebarSettings *settings = &shared();
    // Without this the QML engine would take ownership of the singleton and delete the shared
    // instance along with itself.
    QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
    return settings;
}

void SidebarSettings::store(const char *key, const QVariant &value)
{
    QSettings settings;
    // The contains check matters when the new value equals the default: setting a width of 380 on
    // an empty store still writes the key, because an absent key is not the same as a stored 380.
    if (settings.contains(QLatin1String(key)) && settings.value(QLatin1String(key)) == value)
        return;
    settings.setValue(QLatin1String(key), value);
    Q_EMIT valuesChanged();
}

bool SidebarSettings::edgeToggleEnabled() { return read(enabledKey, true).toBool(); }
QString SidebarSettings::edgePosition() { return read(positionKey, QStringLiteral("left")).toString(); }
double SidebarSettings::tabHeight() { return read(tabHeightKey, 45.0).toDouble(); }
QString SidebarSettings::keyboardShortcut()
{
    return read(shortcutKey, QStringLiteral("cmd+shift+s")).toString();
}

QString SidebarSettings::keyboardShortcutText()
{
    return KeyboardShortcut::displayText(keyboardShortcut());
}

// The defaults for width, height and delay are repeated in the panel lookups at the end of the
// file, and 100 percent opacity corresponds to 1.0 there. Change both places together, or the
// controls and the panel will disagree on a fresh store.
double SidebarSettings::sidebarWidth() { return read(widthKey, 380.0).toDouble(); }
double SidebarSettings::sidebarHeight() { return read(heightKey, 80.0).toDouble(); }
bool SidebarSettings::dismissOnClickOutside() { return read(dismissOnClickOutsideKey, false).toBool(); }
bool SidebarSettings::autoHide() { return read(autoHideKey, false).toBool(); }
double SidebarSettings::autoHideDelay() { return read(autoHideDelayKey, 5.0).toDouble(); }
double SidebarSettings::sidebarOpacity() { return read(opacityKey, 100.0).toDouble(); }
bool SidebarSettings::hideWhenFocusLost() { return read(focusAutoHideKey, false).toBool(); }
bool SidebarSettings::showOnAllWorkspaces() { return read(allWorkspacesKey, true).toBool(); }
bool SidebarSettings::showCalendar() { return read(showCalendarKey, true).toBool(); }
bool SidebarSettings::useNestedView() { return read(viewModeKey, false).toBool(); }
double SidebarSettings::splitRatio()
{
    const double ratio = read(splitRatioKey, 0.5).toDouble();
    // Text such as "nan" can convert to a number that is not finite, so the ratio is checked on
    // reading as well as on writing.
    return std::isfinite(ratio) ? ratio : 0.5;
}

void SidebarSettings::setEdgeToggleEnabled(bool enabled) { store(enabledKey, enabled); }
void SidebarSettings::setEdgePosition(const QString &position) { store(positionKey, position); }
void SidebarSettings::setTabHeight(double height) { store(tabHeightKey, height); }
void SidebarSettings::setSidebarWidth(double width) { store(widthKey, width); }
void SidebarSettings::setSidebarHeight(double percent) { store(heightKey, percent); }
void SidebarSettings::setDismissOnClickOutside(bool dismiss) { store(dismissOnClickOutsideKey, dismiss); }
void SidebarSettings::setAutoHide(bool autoHide) { store(autoHideKey, autoHide); }
void SidebarSettings::setAutoHideDelay(double seconds) { store(autoHideDelayKey, seconds); }
void SidebarSettings::setSidebarOpacity(double percent) { store(opacityKey, percent); }
void SidebarSettings::setHideWhenFocusLost(bool hide) { store(focusAutoHideKey, hide); }
void SidebarSettings::setShowOnAllWorkspaces(bool show) { store(allWorkspacesKey, show); }
void SidebarSettings::setShowCalendar(bool show) { store(showCalendarKey, show); }
void SidebarSettings::setUseNestedView(bool nested) { store(viewModeKey, nested); }
void SidebarSettings::setSplitRatio(double ratio)
{
    // Returning early keeps the last good ratio; once stored, such a value would read back as 0.5
    // and lose the user's split.
    if (!std::isfinite(ratio))
        return;
    store(splitRatioKey, ratio);
}

double SidebarSettings::panelWidth() { return orFallback(plainNumber(widthKey), 380.0); }
double SidebarSettings::panelHeightPercent() { return orFallback(plainNumber(heightKey), 80.0); }
double SidebarSettings::panelAutoHideDelay() { return orFallback(plainNumber(autoHideDelayKey), 5.0); }
double SidebarSettings::panelAlpha()
{
    const double percent = plainNumber(opacityKey);
    // A stored 85 gives 0.85. A stored 0 gives a fully opaque panel, although sidebarOpacity
    // reports 0 for the same key.
    return percent == 0.0 ? 1.0 : percent / 100.0;
}
