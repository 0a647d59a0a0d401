#pragma once

// y of the cubic through (0,0), (x1,y1), (x2,y2), (1,1) at x = `progress`, by bisection: the
// value an animation on that curve has at that share of its time.
inline double cubicAt(double x1, double y1, double x2, double y2, double progress)
{
    const auto bez = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    double lo = 0;
    double hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (bez(x1, x2, mid) < progress ? lo : hi) = mid;
    }
    return bez(y1, y2, (lo + hi) / 2);
}
