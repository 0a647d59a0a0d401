#pragma once

#include "core/Direction.h"
#include "core/DirectionLabel.h"
#include "core/DirectionViewState.h"

#include <QStringList>
#include <QUuid>

#include <array>
#include <vector>

// The directions and labels a new profile starts with.
namespace MockDirectionData {

// The seven built-in directions, in display order; their identifiers are fixed
// (D1000000-0000-0000-0000-000000000001 to ...007).
enum class DirectionId { pallamo, corvane, writing, latin, personal, entertainment, unsorted };

inline constexpr std::array allDirectionIds { DirectionId::pallamo, DirectionId::corvane, DirectionId::writing,
    DirectionId::latin, DirectionId::personal, DirectionId::entertainment, DirectionId::unsorted };

QUuid id(DirectionId direction);

// One label per selectable activity label, under its fixed identifier; coding, research
// and writing count for focus and breaks.
std::vector<DirectionLabel> makeLabels();
// The seven directions with no labels attached yet.
std::vector<Direction> makeDirections();
// Names of the default labels of a built-in direction; empty for any other identifier.
QStringList labelNames(const QUuid& directionId);
// Directions with their labels, the labels, the overview tab, the first direction
// selected and four blocks waiting for review.
DirectionViewState make();

} // namespace MockDirectionData
