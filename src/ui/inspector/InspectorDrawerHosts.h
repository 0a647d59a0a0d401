#pragma once

// Puts the inspector's views into the detail drawer: the block detail (updated in place while
// the same block stays shown), the batch detail of a multi-selection and the focus-session
// detail. Called once at start, before the first drawer is made.
namespace InspectorDrawerHosts {

void install();

} // namespace InspectorDrawerHosts
