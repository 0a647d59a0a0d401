#pragma once

#include "core/insights/InsightProjection.h"

#include <QWidget>

#include <functional>

// The scrolling column of the insights page: the load-error row, the overview, where the
// time went and how it flowed. Rebuilt from the projection on every render.
namespace InsightsSections {

struct Actions {
    std::function<void(const InsightSourceTarget&)> openSource;
    std::function<void()> retryLoad;
};

QWidget* makeColumn(const InsightProjection& projection, bool showsLoadError, const Actions& actions, QWidget* parent);

} // namespace InsightsSections
