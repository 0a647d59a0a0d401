#include "app/soundscape/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

Biquad::Coefficients normalized(double b0, double b1, double b2, double a0, double a1, double a2)
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

double limitedFrequency(double frequency, double sampleRate)
{
    return std::clamp(frequency, 10.0, sampleRate * 0.49);
}

} // namespace

Biquad::Coefficients Biquad::lowPass(double cutoff, double sampleRate)
{
    const double w0 = 2 * std::numbers::pi * limitedFrequency(cutoff, sampleRate) / sampleRate;
    const double alpha = std::sin(w0) / (2 * std::numbers::sqrt2 / 2);
    const double cosw = std::cos(w0);
    return normalized((1 - cosw) / 2, 1 - cosw, (1 - cosw) / 2, 1 + alpha, -2 * cosw, 1 - alpha);
}

Biquad::Coefficients Biquad::highShelf(double frequency, double gainDB, double sampleRate)
{
    const double a = std::pow(10.0, gainDB / 40);
    const double w0 = 2 * std::numbers::pi * limitedFrequency(frequency, sampleRate) / sampleRate;
    const double cosw = std::cos(w0);
    const double slope = 1;
    const double alpha = std::sin(w0) / 2 * std::sqrt((a + 1 / a) * (1 / slope - 1) + 2);
    const double sq = 2 * std::sqrt(a) * alpha;
    return normalized(a * ((a + 1) + (a - 1) * cosw + sq), -2 * a * ((a - 1) + (a + 1) * cosw),
        a * ((a + 1) + (a - 1) * cosw - sq), (a + 1) - (a - 1) * cosw + sq, 2 * ((a - 1) - (a + 1) * cosw),
        (a + 1) - (a - 1) * cosw - sq);
}
