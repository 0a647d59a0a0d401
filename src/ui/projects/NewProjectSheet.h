#pragma once

#include "core/Theme.h"

#include <QWidget>

#include <functional>

class ProjectsStore;
class TimelineStore;
class QLineEdit;
class QLabel;
class ShellButton;
class ProjectSwatchGrid;

// The sheet that creates a project from a name and a palette colour. It writes nothing
// itself: the store creates the project; a created one goes to `onCreated` and the sheet
// closes, otherwise it stays open as it was. Present it with `present`.
class NewProjectSheet : public QWidget {
    Q_OBJECT
public:
    using Created = std::function<void(const Theme&)>;
    NewProjectSheet(ProjectsStore& projects, TimelineStore& timeline, Created onCreated = {}, QWidget* parent = nullptr);

    // Shows a new sheet over `anchor`'s window.
    static NewProjectSheet* present(ProjectsStore& projects, TimelineStore& timeline, QWidget* anchor, Created onCreated = {});

    QString trimmedName() const;
    bool hasDuplicateName() const;
    // Creates when the name is acceptable; true when a project came back (the sheet closes).
    bool create();

    QLineEdit* nameField() const { return m_name; }
    QLabel* duplicateWarning() const { return m_warning; }
    ShellButton* createButton() const { return m_create; }
    ProjectSwatchGrid* swatches() const { return m_grid; }
    ThemeColorToken color() const { return m_color; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void close();

    ProjectsStore& m_projects;
    TimelineStore& m_timeline;
    Created m_onCreated;
    ThemeColorToken m_color;
    QLineEdit* m_name = nullptr;
    QLabel* m_warning = nullptr;
    ShellButton* m_create = nullptr;
    ProjectSwatchGrid* m_grid = nullptr;
};

namespace NewProjectRules {
// Some catalog name equals the trimmed name, case and diacritics ignored.
bool hasDuplicate(const std::vector<QString>& catalogNames, const QString& trimmedName);
} // namespace NewProjectRules
