#pragma once

#include "core/Theme.h"

#include <vector>

// The built-in projects used until the database supplies real ones. Each is built once on
// first use and shared read-only afterwards.
namespace DefaultTodayData {

const Theme& corvaneTheme();
const Theme& researchTheme();
const Theme& communicationTheme();
const Theme& personalTheme();
const Theme& entertainmentTheme();
const Theme& unconfirmedTheme();

// The six above, in that order.
const std::vector<Theme>& themes();

} // namespace DefaultTodayData
