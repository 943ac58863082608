#pragma once

#include "Platform/ScreenProvider.h"

#include <QAbstractNativeEventFilter>

class QScreen;

// The displays of the running Qt application. On X11 it also watches the root window's
// current-desktop property, so a workspace switch is reported.
class GuiScreenProvider : public ScreenProvider, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit GuiScreenProvider(QObject *parent = nullptr);
    ~GuiScreenProvider() override;

    QList<DisplayInfo> displays() const override;
    std::optional<DisplayInfo> mainDisplay() const override;
    QPointF pointerPosition() const override;

    // The QScreen behind a display id, or null when it has gone.
    static QScreen *screenForId(const QString &id);
    static QString idOf(const QScreen *screen);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void watchScreen(QScreen *screen);
    void watchWorkspaces();

    quint32 m_currentDesktopAtom = 0;
    quint32 m_rootWindow = 0;
};
