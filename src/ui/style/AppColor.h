#pragma once

#include "core/Theme.h"

#include <QColor>

// The one dark palette. Each token is an exact sRGB value (eight-digit texts carry their
// opacity in the last byte), converted on first use and shared for the life of the process.
// There is no light variant: the values never follow the system appearance.
namespace AppColor {

// surfaces
const QColor& canvas(); // #0B0F12
const QColor& panel(); // #0E1215
const QColor& workbench(); // #151A1E
const QColor& raisedSurface(); // #1A1F23

// text
const QColor& textPrimary(); // #EEF1F2
const QColor& textSecondary(); // #CDD2D5
const QColor& textMuted(); // #90979C
const QColor& textFaint(); // #656C71

// time signal
const QColor& temporalSignal(); // #6F9FD0
const QColor& temporalSignalMuted(); // #527A9E

// controls
const QColor& controlTrack(); // #14191D
const QColor& controlSelected(); // #252B30
const QColor& controlPressed(); // #2E353A
const QColor& controlBorder(); // #32393E
const QColor& controlFocus(); // #667077
const QColor& controlEmphasized(); // #3E474E
const QColor& controlEmphasizedHover(); // #4A545C
const QColor& controlEmphasizedPressed(); // #343B41
const QColor& controlStrongBorder(); // #626D75
const QColor& controlToggleOn(); // #6F9FD0

// actions
const QColor& action(); // #293137
const QColor& actionHover(); // #343D43
const QColor& actionActive(); // #22292E
const QColor& onAction(); // #EEF1F2

// meters and loading
const QColor& meterTrack(); // #22282C
const QColor& meterFill(); // #527A9E
const QColor& loadingIndicator(); // #737A80

// top panel
const QColor& notchBackdrop(); // #020203
const QColor& notchRecordingAccent(); // #52C2FF
const QColor& notchFocusAccent(); // #61B3FF

// status
const QColor& success(); // #3FB950
const QColor& warning(); // #E3B341
const QColor& danger(); // #F85149

// project colours
const QColor& projectTeal(); // #49B5C0
const QColor& projectOrange(); // #DE804E
const QColor& projectBlue(); // #6F93DF
const QColor& projectRose(); // #D163A2
const QColor& projectGreen(); // #63AD76
const QColor& projectAmber(); // #D2A33E
const QColor& projectPlum(); // #9874B8
const QColor& projectLime(); // #A8C85C
const QColor& projectNeutral(); // #737A80

// overlays
const QColor& border(); // #FFFFFF12
const QColor& borderSoft(); // #FFFFFF0B
const QColor& tint2(); // #FFFFFF06
const QColor& tint3(); // #FFFFFF09
const QColor& ringTrack(); // #FFFFFF14
const QColor& selection(); // #FFFFFF0C
const QColor& selectionStrong(); // #FFFFFF14
const QColor& selectionBorder(); // #FFFFFF28
const QColor& shadow(); // #00000052
const QColor& shadowStrong(); // #00000073

// The project colour a project's token stands for; `unconfirmed` is the neutral grey.
const QColor& projectColor(ThemeColorToken token);

} // namespace AppColor
