#pragma once

#include "core/ProjectedFocusSession.h"
#include "core/TimeBlock.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/DayPlanContextSource.h"
#include "core/planning/DayPlanDestination.h"
#include "ui/drawer/DaySummaryPanel.h"
#include "ui/drawer/DetailDrawerPresentation.h"
#include "ui/shell/ClosedWindowDeferral.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DayPlanQuickComposer;
class AppStore;
class QLabel;
class QMimeData;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;
class GlobalRightContextRail;
class GlobalRightContextView;

// The right-hand drawer of the workbench: a rail over the root sources and, in its content
// area, the root panel of the chosen source or, while something is selected on the
// timeline, the inspector for a focus session, several blocks or one block; above
// everything, while a todo is edited, the compact composer over a scrim. It reads the
// store's published state and calls one store operation per action.
class DetailDrawerView : public QWidget {
    Q_OBJECT
public:
    // The views other parts of the program provide. Each returns a new widget; an empty
    // function shows the module placeholder.
    struct Hosts {
        std::function<QWidget*(AppStore&, const TimeBlock&, bool allowsEditing, QWidget*)> blockDetail;
        std::function<QWidget*(AppStore&, const std::vector<TimeBlock>&, QWidget*)> batchDetail;
        std::function<QWidget*(AppStore&, const FocusTimelineSession&, const QDateTime& referenceEnd, QWidget*)>
            focusDetail;
        // The panel of a root source other than the overview (todos, habits, thoughts,
        // backlog and the planning context sources).
        std::function<QWidget*(AppStore&, DayPlanContextSource, QWidget*)> rootPanel;
        // Hands a changed value of the shown block (same identifier) to its detail view;
        // true when the view took it in place, false to have the drawer build it anew. Without
        // this host every change rebuilds the view.
        std::function<bool(QWidget*, const TimeBlock&)> updateBlockDetail;
    };

    // The hosts new drawers start with: the inspector's block, batch and focus-session views,
    // and no root panels of other modules yet.
    static Hosts& defaultHosts();

    explicit DetailDrawerView(AppStore& store, QWidget* parent = nullptr);
    ~DetailDrawerView() override;

    void setAllowsEditing(bool allowsEditing);
    bool allowsEditing() const { return m_allowsEditing; }

    // state, as the drawer derives it now
    DayPlanContextSource rootSource() const { return m_rootSource; }
    DayPlanContextSource displayedRootSource() const;
    bool isShowingDetail() const;
    bool showsRoundedDaySummary() const;
    DetailDrawerContent content() const;
    QString railTitle() const;
    DaySummaryPanel* daySummaryPanel() const { return m_daySummary; }
    QWidget* contentWidget() const { return m_contentWidget; }
    GlobalRightContextView* contextView() const { return m_context; }
    GlobalRightContextRail* rail() const;

    // What the overview's three inputs would be now.
    std::optional<DaySummaryPanel::HandoffEntry> dayHandoffEntry() const;
    std::optional<DaySummaryPanel::ReturnTrace> handoffReturnTrace() const;
    std::optional<DaySummaryPanel::SavedReview> savedReviewContent() const;

    // actions
    void selectRootSource(DayPlanContextSource source);
    void openContextTodoEditor(const ActionTodo& todo);
    // Starts tracking a todo dragged out of the planning context and returns the drag's data:
    // the todo's identifier as plain text. The mark clears once no mouse button is pressed,
    // tested 0.16 s after the start and every 0.06 s after that.
    QMimeData* beginContextTodoDrag(const QUuid& todoID);
    const std::optional<QUuid>& draggingContextTodoID() const { return m_draggingContextTodoID; }
    void closeTodoComposer();
    void saveTodoComposer();
    bool isTodoComposerPresented() const { return m_composerPresented; }
    QLineEdit* todoComposerTitleField() const { return m_composerTitle; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildContent();
    QWidget* buildRootContent();
    void applyRootVisibility();
    void followRootTab();
    bool isToday() const;

    AppStore& m_store;
    Hosts m_hosts;
    bool m_allowsEditing = true;
    DayPlanContextSource m_rootSource = DayPlanContextSource::overview;
    std::optional<QUuid> m_draggingContextTodoID;

    // the todo composer
    bool m_composerPresented = false;
    QString m_composerTitleDraft;
    std::optional<QUuid> m_composerProjectID;
    DayPlanDestination m_composerDestination = DayPlanDestination::task;
    std::optional<QUuid> m_composerEditingTodoID;

    GlobalRightContextView* m_context = nullptr;
    QWidget* m_surface = nullptr;
    QVBoxLayout* m_surfaceLayout = nullptr;
    QPointer<QWidget> m_contentWidget;
    DetailDrawerContent m_shownContent = DetailDrawerContent::root;
    std::optional<TimeBlock> m_shownBlock;
    QPointer<QWidget> m_shownBlockDetail;
    std::vector<TimeBlock> m_shownBatch;
    std::optional<FocusTimelineSession> m_shownFocus;

    // the root panel stack, present while the root content shows
    QPointer<QWidget> m_root;
    DaySummaryPanel* m_daySummary = nullptr;
    QWidget* m_todosPanel = nullptr;
    QWidget* m_habitsPanel = nullptr;
    QWidget* m_thoughtsPanel = nullptr;
    QWidget* m_contextPanel = nullptr;
    std::optional<DayPlanContextSource> m_contextPanelSource;
    ClosedWindowDeferral m_closedWindow;
    QWidget* m_backlogPanel = nullptr;

    QWidget* m_scrim = nullptr;
    QWidget* m_composer = nullptr;
    DayPlanQuickComposer* m_quickComposer = nullptr;
    QLineEdit* m_composerTitle = nullptr;
};
