#pragma once

#include "core/planning/DayPlanContextSource.h"

class AppStore;
class QWidget;

// The drawer's root panels by source: each source whose module is built gives its own view,
// the others the module placeholder. The drawer, the day plan page and the todos panels share it.
namespace DrawerRootPanels {

QWidget* make(AppStore& store, DayPlanContextSource source, QWidget* parent);

// The panel of a feature that is not part of this build: its title and a plain line saying so.
QWidget* modulePlaceholder(DayPlanContextSource source, QWidget* parent);
QWidget* modulePlaceholder(const QString& title, QWidget* parent);

} // namespace DrawerRootPanels
