#pragma once

// Puts the inspector's views into the detail drawer: the block detail, the batch detail of a
// multi-selection, the focus-session detail and the starting Description of a block. Called
// once at start, before the first drawer is made.
namespace InspectorDrawerHosts {

void install();

} // namespace InspectorDrawerHosts
