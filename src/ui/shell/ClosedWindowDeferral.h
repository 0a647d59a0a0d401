#pragma once

#include <QWidget>

#include <utility>

// A view whose window the user closed keeps nothing on screen up to date: its refresh waits
// for the window to show again, when the view's show event runs it once. A view that was
// never shown (built, not yet placed) refreshes at once.
class ClosedWindowDeferral {
public:
    // True when the refresh should wait; it is then remembered.
    bool defer(const QWidget& view)
    {
        const QWidget* window = view.window();
        m_pending = window->testAttribute(Qt::WA_WState_ExplicitShowHide) && window->isHidden();
        return m_pending;
    }
    // From the view's show event: whether a refresh waited.
    bool takePending() { return std::exchange(m_pending, false); }

private:
    bool m_pending = false;
};
