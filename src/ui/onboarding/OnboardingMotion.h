#pragma once

#include "ui/style/AppEasing.h"

// The cubic curves of the first-run screens and the guide.
namespace OnboardingMotion {

using AppEasing::cubic;
using AppEasing::easeInOut;
using AppEasing::easeOut;
// The platform's default pacing, for motion that names no curve of its own.
inline QEasingCurve systemDefault() { return cubic(0.25, 0.1, 0.25, 1.0); }

} // namespace OnboardingMotion
