#pragma once

#include <array>

// The eight values that shape the layered soundscape: five stem gains, the master gain,
// the high-shelf gain (dB) and the low-pass cut-off (Hz).
struct SoundscapeMix {
    float basePad = 0;
    float darkBody = 0;
    float brightAir = 0;
    float denseTexture = 0;
    float softPulse = 0;
    float master = 0;
    float highShelfGain = -6;
    float lowPassCutoff = 3500;

    friend bool operator==(const SoundscapeMix&, const SoundscapeMix&) = default;

    std::array<float, 5> stemGains() const
    {
        return { basePad, darkBody, brightAir, denseTexture, softPulse };
    }

    static SoundscapeMix silent() { return {}; }
    // The mix of a flow pad position; brightness and density are limited to 0...1.
    static SoundscapeMix fromControl(float brightness, float density);
    // One smoothing step: each value covers `factor` of the distance and snaps to the
    // target once within 0.0005 of it.
    static SoundscapeMix approach(const SoundscapeMix& current, const SoundscapeMix& target, float factor);
};
