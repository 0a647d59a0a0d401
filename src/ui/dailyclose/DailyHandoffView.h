#pragma once

#include "app/dailyclose/DailyHandoffPagePresentation.h"
#include "app/dayplan/DayPlanComposer.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/DayPlanDestination.h"
#include "core/planning/ProjectWeeklyContext.h"
#include "ui/dayplan/DayPlanView.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppStore;
class DailyHandoffPrimaryButton;
class DailyHandoffTomorrowQueue;
class DailyHandoffWritingFields;
class DailyReviewFactsView;
class DailyReviewHeader;
class DayPlanContextView;
class DayPlanQuickComposer;
class GlobalRightContextRail;
class QLabel;
class QMimeData;
class QScrollArea;
class QVariantAnimation;

// The page of "收好今天" while a close is composed: the day report on the left, the two
// reflection fields and tomorrow's queue in the writing column with the save bar under them,
// the planning context on the right, and the composer and the source locator over the page.
class DailyHandoffView : public QWidget {
    Q_OBJECT
public:
    using LocatorFactory = std::function<QWidget*(AppStore& store, QWidget* parent)>;
    struct Options {
        int reportRevealRequest = 0;
        std::optional<DayPlanDestination> initialComposerDestination;
        bool initialRightContextCollapsed = true;
        bool allowsCompletion = true;
        bool allowsPlanning = true;
        std::function<void()> onComplete; // replaces the store's completion
        LocatorFactory makeSourceLocator; // none: no locator layer
        std::optional<DayPlanDragCleanup> dragCleanup; // none: the real clock and mouse
    };

    DailyHandoffView(AppStore& store, Options options, QWidget* parent = nullptr);
    ~DailyHandoffView() override;

    // The caller's reveal counter; a rise brings the online report to the top once it exists.
    void setReportRevealRequest(int value);
    int handledReportRevealRequest() const { return m_handledReveal; }

    // Composer and editor.
    void openComposer(DayPlanDestination destination);
    void openWeeklyTodoComposer(const ProjectWeeklyContext& context);
    void openEditor(const DailyReviewDraftItem& item, DayPlanDestination destination);
    void openSourceTodoEditor(const ActionTodo& todo);
    void closeComposer();
    void saveComposer();
    bool updateDraftTodo(const QUuid& itemID, const QString& title, const std::optional<QUuid>& projectID);
    const DayPlanComposerPresentation& composer() const { return m_composer; }
    const std::optional<QUuid>& editingItemID() const { return m_editingItemID; }

    // Tomorrow's queue.
    void demoteCore(const DailyReviewDraftItem& item);
    void removeItem(const DailyReviewDraftItem& item);

    // Drag and drop.
    QMimeData* beginDrag(const QUuid& id);
    void dragStep(const QUuid& id, double verticalTranslation);
    void setDragTarget(std::optional<DayPlanDragTarget> target);
    void performDrop();
    const std::optional<QUuid>& draggingTodoID() const { return m_draggingTodoID; }
    const std::optional<DayPlanDragTarget>& dragTarget() const { return m_dragTarget; }

    // The save bar's action.
    void complete();
    bool isRightContextCollapsed() const { return m_railCollapsed; }
    void setRightContextCollapsed(bool collapsed);

    // Parts, for tests and screenshots.
    DailyReviewHeader* header() const { return m_header; }
    DailyReviewFactsView* facts() const { return m_facts; }
    QScrollArea* reportScroll() const { return m_reportScroll; }
    DailyHandoffWritingFields* writingFields() const { return m_writing; }
    DailyHandoffTomorrowQueue* queue() const { return m_queue; }
    DayPlanQuickComposer* quickComposer() const { return m_quick; }
    QWidget* scrim() const { return m_scrim; }
    QWidget* sourceLocator() const { return m_locator; }
    DailyHandoffPrimaryButton* completeButton() const { return m_completeButton; }
    QLabel* saveWarning() const { return m_saveWarning; }
    DayPlanContextView* contextView() const { return m_context; }
    GlobalRightContextRail* collapsedRail() const { return m_collapsedRail; }
    QWidget* reviewSurface() const { return m_surface; }
    QWidget* writingColumn() const { return m_writingColumn; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutPage();
    void presentComposer();
    void fadeComposer(bool in);
    void revealAIReportIfNeeded();
    void refreshSaveBar();
    void refreshLocator();
    void refreshDrag();
    void connectContextCollapse();
    DayPlanContextInputs contextInputs();
    std::vector<DailyReviewDraftItem> taskItems() const;

    AppStore& m_store;
    Options m_options;
    DayPlanDragCleanup m_dragCleanup;
    DayPlanComposerPresentation m_composer;
    std::optional<QUuid> m_editingItemID;
    std::optional<QUuid> m_draggingTodoID;
    std::optional<DayPlanDragTarget> m_dragTarget;
    int m_revealRequest = 0;
    int m_handledReveal = 0;
    bool m_railCollapsed = true;
    std::optional<double> m_railShownWidth; // while the rail slides
    QPointer<QVariantAnimation> m_railMotion;
    bool m_completionRefused = false;

    QWidget* m_surface = nullptr;
    DailyReviewHeader* m_header = nullptr;
    QWidget* m_gutter = nullptr;
    QScrollArea* m_reportScroll = nullptr;
    DailyReviewFactsView* m_facts = nullptr;
    QWidget* m_writingColumn = nullptr;
    DailyHandoffWritingFields* m_writing = nullptr;
    DailyHandoffTomorrowQueue* m_queue = nullptr;
    DailyHandoffPrimaryButton* m_completeButton = nullptr;
    QLabel* m_saveWarning = nullptr;
    GlobalRightContextRail* m_collapsedRail = nullptr;
    DayPlanContextView* m_context = nullptr;
    QDateTime m_contextDate; // the date the panel's inputs were made for
    QWidget* m_scrim = nullptr;
    DayPlanQuickComposer* m_quick = nullptr;
    QPointer<QWidget> m_locator;
    QPointer<QWidget> m_followedFrame;
};
