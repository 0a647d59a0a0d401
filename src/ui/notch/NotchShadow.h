#pragma once

#include "ui/controls/BlurredShadow.h"

#include <QColor>

// The soft shadow the top panel's surface casts into the window's clear margin below and
// beside it (painted by `BlurredShadow`).
namespace NotchShadow {

// The surface's shadow for its placement and presentation.
BlurredShadow::Look look(bool hardwareNotch, bool expanded, QColor backdrop);

} // namespace NotchShadow
