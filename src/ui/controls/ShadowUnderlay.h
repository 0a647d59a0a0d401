#pragma once

#include "ui/controls/BlurredShadow.h"

class QWidget;

// The soft shadow of a widget that lies flush in containers with no room around it (a card in
// a column without margins): a container clips what its children draw, a shadow effect's
// included. The shadow is painted instead by a layer under everything the nearest scroll
// content (or, outside any scroll area, the window) holds, so it shows wherever that surface
// has room. The containers on the way paint no background of their own.
namespace ShadowUnderlay {

// `widget`'s rounded rectangle of `cornerRadius` casts `look`, at rest, for as long as it
// lives; it follows the widget's place and visibility.
void cast(QWidget* widget, const BlurredShadow::Look& look, qreal cornerRadius);
// A faded widget's shadow fades with it, as one layer with it: the part under the widget is
// left out, so the shadow does not show through its faded surface.
void setOpacity(QWidget* widget, qreal opacity);
// Where `widget`'s shadow is painted (for tests): the surface, or none before it is shown.
QWidget* surfaceOf(const QWidget* widget);

} // namespace ShadowUnderlay
