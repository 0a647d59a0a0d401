#pragma once

#include "ui/style/AppEasing.h"

// The cubic curves of the first-run screens and the guide.
namespace OnboardingMotion {

using AppEasing::cubic;
using AppEasing::easeInOut;
using AppEasing::easeOut;

} // namespace OnboardingMotion
