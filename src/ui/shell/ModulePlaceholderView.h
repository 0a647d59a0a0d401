#pragma once

#include "core/ShellSection.h"

#include <QWidget>

// The page of a section that has no page of its own (the settings section, which the
// settings page covers while it is open): its title and question, a "计划中" badge, and
// the items planned for it.
class ModulePlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit ModulePlaceholderView(ShellSection section, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
