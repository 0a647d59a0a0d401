#pragma once

#include "core/planning/DayPlanContextSource.h"

class AppStore;
class QWidget;

// The drawer's root panels by source: each source whose module is built gives its own view,
// the others the module placeholder. The drawer, the day plan page and the todos panels share it.
namespace DrawerRootPanels {

QWidget* make(AppStore& store, DayPlanContextSource source, QWidget* parent);

// The stand-in for a panel whose feature is not part of this build.
QWidget* modulePlaceholder(DayPlanContextSource source, QWidget* parent);

} // namespace DrawerRootPanels
