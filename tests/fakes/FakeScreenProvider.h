/*
 * Holds a list of displays, the index of the main one and a pointer position, and serves them
 * through the provider's getters. The methods that change the list store the new state first and
 * then emit displaysChanged(), so a slot that reads back sees the result.
 */
#pragma once

#include "Platform/ScreenProvider.h"

// Displays a test sets, changes and removes; the pointer goes where the test puts it.
class FakeScreenProvider : public ScreenProvider
{
    Q_OBJECT

public:
    using ScreenProvider::ScreenProvider;

    QList<DisplayInfo> displays() const override { return m_displays; }
    std::optional<DisplayInfo> mainDisplay() const override
    {
        // With two displays and index 1, removing either one leaves the index past the end, so
        // there is no main display until the index or the list is set again.
        if (m_mainIndex < 0 || m_mainIndex >= m_displays.size())
            return std::nullopt;
        return m_displays[m_mainIndex];
    }
    QPointF pointerPosition() const override { return m_pointer; }

    // Each change reports itself as the real provider does.
    void setDisplays(const QList<DisplayInfo> &displays, int mainIndex = 0)
    {
        m_displays = displays;
        m_mainIndex = mainIndex;
        Q_EMIT displaysChanged();
    }
    void addDisplay(const DisplayInfo &display)
    {
        m_displays.push_back(display);
        Q_EMIT displaysChanged();
    }
    void removeDisplay(const QString &id)
    {
        m_displays.removeIf([&id](const DisplayInfo &display) { return display.id == id; });
        Q_EMIT displaysChanged();
    }
    void moveDisplay(const QString &id, const QRectF &frame)
    {
        for (DisplayInfo &display : m_displays) {
            if (display.id == id)
                display.frame = frame;
        }
        Q_EMIT displaysChanged();
    }
    // Emits nothing: listeners learn of the new index at the next displaysChanged().
    void setMainIndex(int index) { m_mainIndex = index; }
    void setPointer(QPointF pointer) { m_pointer = pointer; }
    void switchWorkspace() { Q_EMIT workspaceChanged(); }

private:
    QList<DisplayInfo> m_displays;
    int m_mainIndex = 0;
    QPointF m_pointer;
};
