#pragma once

#include "core/ShellSection.h"

#include <QWidget>

class QLabel;

// The page of a section that has no page of its own yet: the section's title, its
// guiding question, a "计划中" badge and the list of what is planned.
class ModulePlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit ModulePlaceholderView(ShellSection section, QWidget* parent = nullptr);
    ShellSection section() const { return m_section; }
    // The same page for another section (the week's two sections share one page).
    void setSection(ShellSection section);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();

    ShellSection m_section;
};
