#pragma once

#include "core/notch/NotchSurfaceState.h"
#include "core/settings/SettingsViewState.h"

#include <QRectF>

#include <optional>
#include <vector>

// Where the panel stands and how it shows.
namespace NotchPanelRules {

struct VisibilityInputs {
    NotchSettings settings;
    NotchSurfaceState state;
    bool isTrackingPaused = false;
    bool hasTargetScreen = true;
    bool targetScreenHasHousing = false;
};
bool shouldShowNotchPanel(const VisibilityInputs& in);

enum class Disposition { raised, ambient, setAside, hiddenByPreference };
Disposition disposition(bool shouldShow, NotchPresentationMode presentation, bool foreignFullScreenActive,
    bool compactAlwaysOnTop);

// The panel window: 684 wide, as high as the screen, centred at its top.
QRectF panelFrame(const QRectF& screenFrame);

// One top-level window as the window manager lists it.
struct ListedWindow {
    std::optional<int> pid;
    QRectF bounds;
    bool isDesktopElement = false;
};
// Some window of `ownerPID` at least as large as the screen less 2 in both sizes. Only the
// size counts, not the position or the screen.
bool looksFullScreen(std::optional<int> ownerPID, const std::vector<ListedWindow>& windows,
    const std::optional<QRectF>& targetScreen);

// The hover entry delay the setting asks for, in milliseconds (0.1…1.0 s).
int hoverEntryDelayMs(double seconds);
inline constexpr int hoverExitDelayMs = 160;
inline constexpr int pointerIntervalMs = 40;

// Where the desktop reports no raw motion the pointer is polled: at the motion pace while it
// moves, four times a second once it has rested for a second, twice a second once it has
// rested for ten; every read costs a round trip to the X server all day. `restingPolls`: polls
// in a row that found the pointer where it was.
inline constexpr int restingPointerPollIntervalMs(int restingPolls)
{
    constexpr int firstSecond = 1000 / pointerIntervalMs;
    constexpr int nextNineSeconds = 9000 / 250;
    if (restingPolls < firstSecond)
        return pointerIntervalMs;
    return restingPolls < firstSecond + nextNineSeconds ? 250 : 500;
}

} // namespace NotchPanelRules

// The delayed hover entry and exit, on a clock the caller passes in milliseconds.
class NotchHoverTracker {
public:
    // A pointer position: whether it lies in the hover area and whether hover expansion is
    // on. Answers whether the hover flag changed now.
    bool pointer(qint64 nowMs, bool inHoverArea, bool hoverExpand, int entryDelayMs);
    // Runs what is due by `nowMs`; answers whether the hover flag changed.
    bool advance(qint64 nowMs);
    // Clears every pending step and the flag; answers whether the flag changed.
    bool cancelAll();
    bool isHovering() const { return m_hovering; }
    // The earliest pending deadline, if any.
    std::optional<qint64> nextDeadline() const;
    bool entryPending() const { return m_entryAt.has_value(); }
    bool exitPending() const { return m_exitAt.has_value(); }

private:
    bool m_hovering = false;
    std::optional<qint64> m_entryAt;
    std::optional<qint64> m_exitAt;
};

// At most one pointer position per 40 ms, on the uptime clock.
class NotchPointerThrottle {
public:
    bool admit(qint64 uptimeMs)
    {
        if (m_delivered && uptimeMs - m_last < NotchPanelRules::pointerIntervalMs)
            return false;
        m_delivered = true;
        m_last = uptimeMs;
        return true;
    }

private:
    bool m_delivered = false;
    qint64 m_last = 0;
};
