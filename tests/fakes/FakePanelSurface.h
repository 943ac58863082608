#pragma once

#include "Platform/PanelSurface.h"

#include <QList>

#include <functional>

// A panel that records what it is asked to do. Animations do not run: each one is kept with
// its completion until the test finishes it, in any order, so overtaken animations can be
// completed late as a real window system may do. A new animation jumps the frame to its target
// only when finished; until then the frame stays where the last finished step left it.
class FakePanelSurface : public PanelSurface
{
public:
    struct Animation
    {
        QRectF target;
        double seconds = 0.0;
        QEasingCurve::Type easing = QEasingCurve::Linear;
        std::function<void()> completion;
        bool finished = false;
    };

    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &frame) override
    {
        m_frame = frame;
        frames.push_back(frame);
    }
    void animateFrame(const QRectF &target, double seconds, QEasingCurve::Type easing,
        std::function<void()> completion) override
    {
        animations.push_back({target, seconds, easing, std::move(completion), false});
    }
    void orderFront() override
    {
        m_orderedIn = true;
        ++orderFrontCount;
    }
    void orderOut() override
    {
        m_orderedIn = false;
        ++orderOutCount;
    }
    bool isOrderedIn() const override { return m_orderedIn; }
    void makeKey() override { ++makeKeyCount; }
    void setContentAlpha(double alpha) override { contentAlpha = alpha; }
    void setOnAllWorkspaces(bool all) override { onAllWorkspaces = all; }
    void close() override
    {
        closed = true;
        m_orderedIn = false;
    }

    // Finishes the animation at that index: the frame reaches its target, then its completion
    // runs (a superseded animation's completion too).
    void finish(int index)
    {
        Animation &animation = animations[index];
        if (animation.finished)
            return;
        animation.finished = true;
        m_frame = animation.target;
        if (animation.completion)
            animation.completion();
    }
    void finishAll()
    {
        for (int i = 0; i < animations.size(); ++i)
            finish(i);
    }
    int pendingCount() const
    {
        int count = 0;
        for (const Animation &animation : animations)
            count += animation.finished ? 0 : 1;
        return count;
    }
    void loseFocus() { reportActiveChanged(false); }

    QList<QRectF> frames;
    QList<Animation> animations;
    int orderFrontCount = 0;
    int orderOutCount = 0;
    int makeKeyCount = 0;
    double contentAlpha = -1.0;
    bool onAllWorkspaces = true;
    bool closed = false;

private:
    QRectF m_frame;
    bool m_orderedIn = false;
};
