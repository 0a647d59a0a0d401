#include "app/soundscape/SoundscapeMix.h"

#include <algorithm>
#include <cmath>

SoundscapeMix SoundscapeMix::fromControl(float brightness, float density)
{
    const float b = std::clamp(brightness, 0.0f, 1.0f);
    const float d = std::clamp(density, 0.0f, 1.0f);
    return { 0.62f, 0.35f * (1 - b), 0.35f * b, 0.35f * d, 0.35f * std::max(d - 0.55f, 0.0f),
        0.85f - 0.08f * d, 8 * b - 6, 3500 + 8500 * b };
}

SoundscapeMix SoundscapeMix::approach(const SoundscapeMix& current, const SoundscapeMix& target, float factor)
{
    // In double, and snapping once a step no longer moves the value: in float a cut-off
    // near 7750 Hz stops a few steps short of its target and the glide would never end.
    auto step = [factor](float c, float t) {
        const double next = static_cast<double>(c) + (static_cast<double>(t) - c) * factor;
        const auto rounded = static_cast<float>(next);
        return std::fabs(next - t) < 0.0005 || rounded == c ? t : rounded;
    };
    return { step(current.basePad, target.basePad), step(current.darkBody, target.darkBody),
        step(current.brightAir, target.brightAir), step(current.denseTexture, target.denseTexture),
        step(current.softPulse, target.softPulse), step(current.master, target.master),
        step(current.highShelfGain, target.highShelfGain),
        step(current.lowPassCutoff, target.lowPassCutoff) };
}
