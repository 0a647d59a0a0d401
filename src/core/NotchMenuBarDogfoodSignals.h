#pragma once

#include <cstdint>

// Counters of interactions with the top panel and the menu-bar item; each counted
// interaction adds one. They live only in memory.
struct NotchMenuBarDogfoodSignals {
    std::int64_t notchConfirmations = 0; // answers to the panel's question
    std::int64_t notchDismisses = 0; // dismissals of that question
    std::int64_t notchOpenCurrentBlock = 0;
    std::int64_t notchFocusStarts = 0;
    std::int64_t notchFocusControls = 0; // including ending focus in the panel
    std::int64_t notchHideEvents = 0; // hidden by the user's visibility preference
    std::int64_t menuBarOpenZedeRivi = 0;
    std::int64_t menuBarPauseResume = 0; // tracking paused or resumed
    std::int64_t menuBarFocusStarts = 0;
    std::int64_t menuBarFocusControls = 0; // focus paused, resumed or ended

    friend bool operator==(const NotchMenuBarDogfoodSignals&, const NotchMenuBarDogfoodSignals&) = default;
};
