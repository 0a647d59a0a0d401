#pragma once

#include "core/ShellSection.h"

#include <QWidget>

#include <functional>
#include <map>

class AppStore;

// The one place where the section pages and the time flow's two columns are made. A
// section without a page shows the module placeholder.
struct ShellPages {
    using Factory = std::function<QWidget*(AppStore& store, QWidget* parent)>;

    // The day timeline of the time flow.
    Factory today;
    // The column right of the timeline (the detail drawer).
    Factory detailDrawer;
    // Pages of the other sections; weeklyFeedback and weekPlan share one page.
    std::map<ShellSection, Factory> sections;

    // What this build has.
    static ShellPages standard();

    QWidget* makeToday(AppStore& store, QWidget* parent) const;
    QWidget* makeDetailDrawer(AppStore& store, QWidget* parent) const;
    QWidget* makeSection(ShellSection section, AppStore& store, QWidget* parent) const;
};
