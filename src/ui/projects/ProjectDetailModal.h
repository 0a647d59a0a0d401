#pragma once

#include "core/planning/ProjectCatalogRecord.h"
#include "core/planning/ProjectDetailLoadIssue.h"
#include "core/planning/ProjectDetailSnapshot.h"
#include "core/planning/ProjectWeeklyContext.h"

#include "ui/controls/OutlinedControl.h"

#include <QWidget>

#include <functional>
#include <tuple>
#include <optional>

class AppStore;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class ProjectColorSelect;
class ShellButton;
class QAbstractButton;

// One project's detail: name, colour, status, this week's time, six weeks of history and
// the week's blocks by day. It writes nothing: every change goes to a callback of the page.
// It prefers the store's live record, detail and issue over what it was built with.
class ProjectDetailModal : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    struct Inputs {
        ProjectCatalogRecord initialProject;
        ThemeColorToken initialColorToken = ThemeColorToken::focus;
        std::optional<ProjectDetailSnapshot> initialDetail;
        std::optional<ProjectDetailLoadIssue> initialIssue;
        std::optional<ProjectWeeklyContext> initialFallbackContext;
    };
    struct Callbacks {
        std::function<void()> onClose;
        std::function<void()> onRetry;
        std::function<void(ThemeColorToken)> onColorChange;
        std::function<void()> onLifecycleAction;
        std::function<void()> onDelete;
        std::function<void(const QString&)> onRename;
    };
    ProjectDetailModal(AppStore& store, Inputs inputs, Callbacks callbacks, QWidget* parent = nullptr);

    QSize sizeHint() const override { return { 820, 720 }; }

    // What the modal shows, from the store's live state.
    ProjectCatalogRecord project() const;
    ThemeColorToken colorToken() const;
    std::optional<ProjectDetailSnapshot> detail() const;
    std::optional<ProjectDetailLoadIssue> issue() const;
    std::optional<ProjectWeeklyContext> context() const;
    double currentWeekDuration() const;

    void enterNameEdit();
    void commitNameEdit();
    bool isEditingName() const { return m_editingName; }
    QLineEdit* nameField() const { return m_nameField; }
    QAbstractButton* nameChip() const { return m_nameChip; }
    ShellButton* lifecycleButton() const { return m_lifecycle; }
    ShellButton* deleteButton() const { return m_delete; }
    ShellButton* closeButton() const { return m_close; }
    ProjectColorSelect* colorSelect() const { return m_color; }
    QScrollArea* body() const { return m_scroll; }
    // The retry button of a failed load; null otherwise.
    QAbstractButton* retryButton() const { return m_retry; }
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void rebuildHeader();
    QWidget* buildBody();

    AppStore& m_store;
    Inputs m_inputs;
    Callbacks m_callbacks;
    bool m_editingName = false;
    bool m_rebuildScheduled = false;
    std::tuple<QString, ProjectLifecycleStatus, ThemeColorToken> m_headerKey;
    QVBoxLayout* m_headerHost = nullptr;
    QWidget* m_header = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLineEdit* m_nameField = nullptr;
    QAbstractButton* m_nameChip = nullptr;
    ProjectColorSelect* m_color = nullptr;
    ShellButton* m_lifecycle = nullptr;
    ShellButton* m_delete = nullptr;
    ShellButton* m_close = nullptr;
    QAbstractButton* m_retry = nullptr;
};
