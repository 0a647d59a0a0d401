#pragma once

#include "app/dayplan/DayPlanBoardRules.h"
#include "app/dayplan/DayPlanComposer.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/ProjectWeeklyContext.h"

#include <QDateTime>
#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class AppStore;
class DayPlanBoardView;
class DayPlanCard;
class DayPlanContextView;
struct DayPlanContextInputs;
class DayPlanQuickComposer;
class DayPlanWeeklyTodoComposer;
class QLabel;
class QMimeData;
class QVariantAnimation;
class SegmentedDateNavigator;
class ShellButton;

// Ends a drag that no drop target finished: looks at the mouse 0.16 s after the start and
// then every 0.06 s, and 0.08 s after the buttons are up runs `finish`. Time and the mouse
// are injectable.
struct DayPlanDragCleanup {
    using Schedule = std::function<void(int milliseconds, std::function<void()> step)>;
    Schedule schedule;
    std::function<bool()> buttonsPressed;

    static DayPlanDragCleanup standard(QObject* context);
    void start(std::function<void()> finish) const;
};

// The page of the day plan section: header with the date, the lens switch and the date
// navigator; the plan board; the planning context; the quick and weekly composers over them.
class DayPlanView : public QWidget {
    Q_OBJECT
public:
    using DisplayMode = DayPlanDisplayMode;

    DayPlanView(AppStore& store, const QDateTime& selectedDate, QWidget* parent = nullptr);
    ~DayPlanView() override;

    const QDateTime& selectedDate() const { return m_selectedDate; }
    DisplayMode displayMode() const { return m_displayMode; }
    bool isViewingToday() const;
    bool isPlanEditable() const;
    const DayPlanComposerPresentation& composer() const { return m_composer; }
    const std::optional<ProjectWeeklyContext>& weeklyTodoContext() const { return m_weeklyTodoContext; }
    const std::optional<QUuid>& draggingTodoID() const { return m_draggingTodoID; }
    const std::optional<DayPlanDragTarget>& dragTarget() const { return m_dragTarget; }
    const std::optional<QUuid>& flashedTodoID() const { return m_flashedTodoID; }
    std::optional<QUuid> preferredNearbyTodoID(const QDateTime& date) const;
    const std::optional<QUuid>& morningFocusRequestID() const { return m_morningFocusRequestID; }

    void selectDate(const QDateTime& date);
    void toggleDisplayMode();
    void handleNavigationRequestIfNeeded();
    void openComposer(DayPlanDestination destination);
    void openNearbyComposer(const QDateTime& date);
    void openEditor(const ActionTodo& todo, DayPlanDestination destination);
    void openNearbyEditor(const ActionTodo& todo, const QDateTime& date);
    void openSourceTodoEditor(const ActionTodo& todo);
    void closeComposer();
    void saveComposer();
    // Tries the failed save again: the unconfirmed plan first when there is one, then the draft.
    void retryComposerSave();
    void openWeeklyTodoComposer(const ProjectWeeklyContext& goal);
    void closeWeeklyTodoComposer();
    void saveWeeklyTodo();
    // Records the dragged todo and answers the payload (its upper-case UUID); null on a
    // read-only plan.
    QMimeData* beginDrag(const QUuid& todoID);
    void setDragTarget(std::optional<DayPlanDragTarget> target);
    // A queue card dragged directly records itself.
    void setDraggingTodoID(std::optional<QUuid> todoID);
    void performDrop();
    void didFocusMorningThought() { m_morningFocusRequestID.reset(); }

    // Tests replace the drag clean-up's clock and mouse, and the flash timer's length.
    void setDragCleanup(DayPlanDragCleanup cleanup) { m_dragCleanup = std::move(cleanup); }
    DayPlanQuickComposer* quickComposer() const { return m_quick; }
    DayPlanWeeklyTodoComposer* weeklyComposer() const { return m_weekly; }
    // The composers and their scrims come and go over an ease-out of 0.14 s.
    static constexpr int overlayMs = 140;
    QVariantAnimation* quickComposerMotion() const { return m_quickMotion; }
    // The header's lens switch: titles slide and fade over 0.28 s, only fade over 0.12 s
    // under reduced motion.
    static constexpr int headerMs = 280;
    static constexpr int headerReducedMs = 120;
    QVariantAnimation* headerMotion() const { return m_headerMotion; }
    DayPlanContextView* contextView() const { return m_context; }
    QLabel* titleLabel() const { return m_title; }
    ShellButton* lensButton() const { return m_lens; }
    SegmentedDateNavigator* dateNavigator() const { return m_navigator; }
    DayPlanBoardView* board() const { return m_board; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshHeader();
    void animateHeader(const std::function<void()>& change);
    void layoutOverlays();
    void transitionOverlay(QWidget* scrim, DayPlanCard* panel, bool in, QPointF anchor, double hiddenScale,
        QPointer<QVariantAnimation>& running);
    void presentComposer(DayPlanComposerPresentation presentation, const QString& note);
    void showComposerSaveIssue();
    void clearDrag();
    void refreshContext();
    void refreshBoard();
    DayPlanContextInputs contextInputs();
    bool weeklyRuleHolds(const ProjectWeeklyContext& goal) const;
    std::optional<QUuid> defaultProject() const;
    void reloadSelectedDate();

    AppStore& m_store;
    QDateTime m_selectedDate;
    DisplayMode m_displayMode = DisplayMode::day;
    DayPlanComposerPresentation m_composer;
    QString m_noteDraft;
    std::optional<ProjectWeeklyContext> m_weeklyTodoContext;
    std::optional<QUuid> m_draggingTodoID;
    std::optional<DayPlanDragTarget> m_dragTarget;
    std::optional<QUuid> m_flashedTodoID;
    QHash<QString, QUuid> m_preferredNearbyTodoIDs;
    std::optional<QUuid> m_morningFocusRequestID;
    std::optional<QUuid> m_servedRequestID;
    DayPlanDragCleanup m_dragCleanup;
    bool m_reloading = false;

    QTimer m_titleTimer;
    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_range = nullptr;
    ShellButton* m_lens = nullptr;
    SegmentedDateNavigator* m_navigator = nullptr;
    DayPlanBoardView* m_board = nullptr;
    DayPlanContextView* m_context = nullptr;
    QWidget* m_composerScrim = nullptr;
    DayPlanQuickComposer* m_quick = nullptr;
    QWidget* m_weeklyScrim = nullptr;
    DayPlanWeeklyTodoComposer* m_weekly = nullptr;
    QPointer<QVariantAnimation> m_quickMotion;
    QPointer<QVariantAnimation> m_weeklyMotion;
    QPointer<QVariantAnimation> m_headerMotion;
};
