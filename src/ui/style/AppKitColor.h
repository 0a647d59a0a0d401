#pragma once

#include "ui/style/AppColor.h"

// The tokens that the custom-painted surfaces (the day timeline, the text editors, the
// dimmed onboarding backdrop) draw with. Qt has one colour world, so these are the very
// same values as AppColor under the same names, not copies.
namespace AppKitColor {

using AppColor::workbench;
using AppColor::raisedSurface;
using AppColor::textPrimary;
using AppColor::textSecondary;
using AppColor::textMuted;
using AppColor::textFaint;
using AppColor::temporalSignal;
using AppColor::temporalSignalMuted;
using AppColor::controlTrack;
using AppColor::controlBorder;
using AppColor::action;
using AppColor::projectTeal;
using AppColor::projectOrange;
using AppColor::projectBlue;
using AppColor::projectRose;
using AppColor::projectGreen;
using AppColor::projectAmber;
using AppColor::projectPlum;
using AppColor::projectLime;
using AppColor::projectNeutral;
using AppColor::border;
using AppColor::borderSoft;
using AppColor::tint3;
using AppColor::selection;
using AppColor::selectionBorder;
using AppColor::shadowStrong;

using AppColor::projectColor;

} // namespace AppKitColor
