#pragma once

#include <cmath>

// The figures of a projected focus session as the views show them.
namespace FocusSessionProjection {

// The focus share as a score from 0 to 100: clamped to 0...1, times 100, halves away from
// zero; 0 for a share that is not a finite number.
inline int score(double focusShare)
{
    if (!std::isfinite(focusShare))
        return 0;
    const double clamped = focusShare < 0 ? 0 : (focusShare > 1 ? 1 : focusShare);
    return static_cast<int>(std::round(clamped * 100));
}

} // namespace FocusSessionProjection
