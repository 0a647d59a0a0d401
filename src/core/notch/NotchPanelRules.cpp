#include "core/notch/NotchPanelRules.h"

#include "core/notch/NotchGeometry.h"

#include <algorithm>
#include <cmath>

namespace NotchPanelRules {

using K = NotchSurfaceState::Kind;

bool shouldShowNotchPanel(const VisibilityInputs& in)
{
    const NotchSettings& s = in.settings;
    switch (s.topStatusPresentation) {
    case TopStatusPresentation::notch:
        if (!s.showNotch)
            return false;
        break;
    case TopStatusPresentation::menuBar:
        if (!(in.state.kind == K::codexCompletion
                || (s.showFocus && (in.state.kind == K::focusStartReceipt || in.state.kind == K::focusEnded))))
            return false;
        break;
    case TopStatusPresentation::hidden:
        return false;
    }
    if (in.isTrackingPaused && s.hideWhenPaused && in.state.kind != K::codexCompletion)
        return false;
    if (!in.hasTargetScreen)
        return true;
    return in.targetScreenHasHousing || s.topBarFallback;
}

Disposition disposition(
    bool shouldShow, NotchPresentationMode presentation, bool foreignFullScreenActive, bool compactAlwaysOnTop)
{
    if (!shouldShow)
        return Disposition::hiddenByPreference;
    if (presentation != NotchPresentationMode::compact)
        return Disposition::raised;
    if (compactAlwaysOnTop || !foreignFullScreenActive)
        return Disposition::ambient;
    return Disposition::setAside;
}

QRectF panelFrame(const QRectF& screenFrame)
{
    const double w = NotchLayoutMetrics::panelWidth;
    return QRectF(std::floor(screenFrame.center().x() - w / 2), screenFrame.top(), w, screenFrame.height());
}

bool looksFullScreen(
    std::optional<int> ownerPID, const std::vector<ListedWindow>& windows, const std::optional<QRectF>& targetScreen)
{
    if (!ownerPID || !targetScreen)
        return false;
    const double sw = targetScreen->width();
    const double sh = targetScreen->height();
    return std::any_of(windows.begin(), windows.end(), [&](const ListedWindow& w) {
        return !w.isDesktopElement && w.pid == ownerPID && w.bounds.width() >= sw - 2 && w.bounds.height() >= sh - 2;
    });
}

int hoverEntryDelayMs(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0.15;
    return int(std::lround(std::clamp(seconds, 0.1, 1.0) * 1000));
}

} // namespace NotchPanelRules

bool NotchHoverTracker::pointer(qint64 nowMs, bool inHoverArea, bool hoverExpand, int entryDelayMs)
{
    if (!hoverExpand)
        return cancelAll();
    const bool changed = advance(nowMs);
    if (inHoverArea) {
        m_exitAt.reset();
        if (!m_entryAt && !m_hovering)
            m_entryAt = nowMs + entryDelayMs;
    } else {
        m_entryAt.reset();
        if (m_hovering && !m_exitAt)
            m_exitAt = nowMs + NotchPanelRules::hoverExitDelayMs;
    }
    return changed;
}

bool NotchHoverTracker::advance(qint64 nowMs)
{
    const bool before = m_hovering;
    if (m_entryAt && *m_entryAt <= nowMs) {
        m_entryAt.reset();
        m_hovering = true;
    }
    if (m_exitAt && *m_exitAt <= nowMs) {
        m_exitAt.reset();
        m_hovering = false;
    }
    return before != m_hovering;
}

bool NotchHoverTracker::cancelAll()
{
    const bool before = m_hovering;
    m_entryAt.reset();
    m_exitAt.reset();
    m_hovering = false;
    return before;
}

std::optional<qint64> NotchHoverTracker::nextDeadline() const
{
    if (m_entryAt && m_exitAt)
        return std::min(*m_entryAt, *m_exitAt);
    return m_entryAt ? m_entryAt : m_exitAt;
}
