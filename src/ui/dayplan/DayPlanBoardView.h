#pragma once

#include "app/dayplan/DayPlanBoardRules.h"
#include "core/planning/ActionTodo.h"
#include "ui/dayplan/DayPlanSourceCard.h"
#include "ui/dayplan/DayPlanTaskCard.h"

#include <QDateTime>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class AppStore;
class DayPlanDropPlaceholder;
class DayPlanMorningClearTextEditor;
class DayPlanReminderMarkdownTextEditor;
class QLabel;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class ShellButton;

// What the day plan page gives its board: its drag state, its day and what it allows, and
// the page actions the board calls.
struct DayPlanBoardInputs {
    std::function<std::optional<QUuid>()> draggingTodoID;
    std::function<void(std::optional<QUuid>)> setDraggingTodoID;
    std::function<std::optional<DayPlanDragTarget>()> dragTarget;
    std::function<void(std::optional<DayPlanDragTarget>)> setDragTarget;
    std::function<std::optional<QUuid>()> flashedTodoID;
    std::function<QDateTime()> selectedDate;
    std::function<DayPlanDisplayMode()> displayMode;
    std::function<bool()> isPlanEditable;
    std::function<bool()> isViewingToday;
    std::function<void(DayPlanDestination)> openComposer;
    std::function<void(const QDateTime&)> openNearbyComposer;
    std::function<std::optional<QUuid>(const QDateTime&)> preferredNearbyTodoID;
    std::function<void(const ActionTodo&, const QDateTime&)> editNearbyTodo;
    std::function<void(const ActionTodo&, DayPlanDestination)> openEditor;
    DayPlanBeginDrag beginDrag;
    std::function<void()> performDrop;
    std::function<void(const QDateTime&)> selectDate;
    std::function<std::optional<QUuid>()> morningFocusRequestID;
    std::function<void()> didFocusMorningThought;
};

// The reminder panel's record: the confirmed text, the text being edited, whether it shows.
struct DayPlanReminderEditorPresentation {
    QString savedValue;
    QString draftValue;
    bool isPresented = false;
    friend bool operator==(const DayPlanReminderEditorPresentation&, const DayPlanReminderEditorPresentation&) = default;
};

// The working surface of the day plan page: for the selected day the writing margin and the
// day panel (banner, core slot, task queue), or the seven-day nearby lens; the reminder
// editor over both. It holds no plan data: every refresh reads the store and the page.
class DayPlanBoardView : public QWidget {
    Q_OBJECT
public:
    DayPlanBoardView(AppStore& store, DayPlanBoardInputs inputs, QWidget* parent = nullptr);
    ~DayPlanBoardView() override;

    // Rebuilds from the store and the page; a new selected date closes the reminder panel
    // and loads that day's morning text.
    void refresh();

    const DayPlanReminderEditorPresentation& reminderEditor() const { return m_reminder; }
    bool isDailyReminderCollapsed() const { return m_collapsed; }
    bool isDirectTaskDrag() const { return m_isDirectTaskDrag; }
    const QString& morningClear() const { return m_morningClear; }
    void openReminderEditor();
    void cancelReminderEditor();
    void confirmReminder();
    void toggleReminderCollapsed();
    static constexpr int reminderFadeMs = 140;
    // The reminder panel and its scrim between gone (0) and shown (1), and the fade between.
    double reminderOpacity() const { return m_reminderOpacity; }
    QVariantAnimation* reminderFade() const { return m_reminderFade; }
    // The fade of the arrangement a display-mode switch brought in, while it runs.
    QVariantAnimation* modeSwitchFade() const { return m_modeFade; }
    // The picture of the arrangement a running switch takes away, while it leaves.
    QWidget* modeSwitchLeaving() const { return m_leaving; }
    // The picture of the writing margin a running switch to the nearby lens takes away.
    QWidget* modeSwitchLeavingMargin() const { return m_leavingMargin; }
    QWidget* writingMarginColumn() const { return m_marginScroll; }
    static constexpr double modeSwitchDayScale = 0.985;
    static constexpr double modeSwitchNearbyScale = 0.99;
    static constexpr int modeSwitchMs = 280;
    static constexpr int modeSwitchReducedMs = 120;
    static constexpr double reminderHiddenScale = 0.985;

    // The target a drag over the day panel gives at `position` (the panel's coordinates);
    // none where nothing may be dropped.
    std::optional<DayPlanDragTarget> dropTargetAt(const QPoint& position) const;
    // Whether a drop of `data` from `source` is taken: only this program's own drags whose
    // text is a UUID, on an editable plan.
    bool acceptsDrop(const QObject* source, const QMimeData* data) const;

    // Parts, for tests and screenshots.
    QWidget* dayPanel() const;
    QWidget* coreSection() const { return m_coreSection; }
    QWidget* coreSlot() const { return m_coreSlot; }
    QWidget* banner() const { return m_banner; }
    ShellButton* retryButton() const { return m_retry; }
    ShellButton* addButton(DayPlanDestination destination) const;
    std::vector<DayPlanTaskCard*> taskCards() const;
    DayPlanTaskCard* coreCard() const;
    // The card showing todo `id` (core or queue), if any.
    DayPlanTaskCard* cardOf(const QUuid& id) const;
    // The nearby lens's row editing todo `id`, if it shows one.
    QAbstractButton* nearbyRowOf(const QUuid& id) const { return m_nearbyRows.value(id).data(); }
    DayPlanDropPlaceholder* corePlaceholder() const { return m_corePlaceholder; }
    DayPlanDropPlaceholder* queuePlaceholder() const { return m_queuePlaceholder; }
    QWidget* writingMargin() const { return m_margin; }
    QWidget* reminderNote() const { return m_note; }
    ShellButton* reminderCollapseButton() const { return m_collapse; }
    ShellButton* reminderEditButton() const { return m_edit; }
    QWidget* reminderReadArea() const;
    DayPlanMorningClearTextEditor* morningEditor() const { return m_morningEditor; }
    QLabel* morningPlaceholder() const { return m_morningPlaceholder; }
    QWidget* reminderPanel() const { return m_panel; }
    DayPlanReminderMarkdownTextEditor* reminderTextEditor() const { return m_reminderText; }
    ShellButton* reminderCancelButton() const { return m_cancel; }
    ShellButton* reminderConfirmButton() const { return m_confirm; }
    QWidget* nearbyLens() const { return m_nearby; }
    QScrollArea* marginScrollArea() const { return m_marginScroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class DayPanel;
    friend class DayPanel;

    void buildDayPanel();
    void buildQueue(const std::vector<ActionTodo>& tasks, const std::set<QUuid>& handoff);
    void buildNearby();
    void refreshMargin();
    void refreshReminderNote();
    void sizeMorningField();
    void layoutOverlay();
    void focusMorningThoughtIfNeeded();
    void loadMorningText();
    void morningEdited(const QString& text);
    QWidget* sectionHeader(const QString& title, int count, DayPlanDestination destination, QWidget* parent);
    void replaceHeader(QWidget* section, QWidget*& header, QWidget* fresh);
    DayPlanTaskCard::Inputs cardInputs(
        const ActionTodo& todo, DayPlanCardRole role, const std::set<QUuid>& handoff, bool canMutate);
    DayPlanTaskCard* reusedCard(DayPlanTaskCard* card, const DayPlanTaskCard::Inputs& in) const;
    QWidget* nearbyColumn(const QDateTime& day, QWidget* parent);
    struct ModeSwitchPicture {
        QPixmap picture;
        QRect rect;
    };
    void animateModeSwitch(bool isDayColumn, const ModeSwitchPicture& leaving, const ModeSwitchPicture& leavingMargin);
    // Alt+Up / Alt+Down of a queue card: one place, saved as a drop is.
    void moveTaskByKeys(const QUuid& id, int step);
    void fadeReminderEditor(double target);

    AppStore& m_store;
    DayPlanBoardInputs m_inputs;

    DayPlanReminderEditorPresentation m_reminder;
    bool m_collapsed = false;
    QString m_morningClear;
    bool m_isMorningClearFocused = false;
    bool m_isDirectTaskDrag = false;
    bool m_noteBuilt = false;
    std::optional<QDateTime> m_shownDate;
    std::optional<QUuid> m_servedFocusRequest;
    std::optional<DayPlanDisplayMode> m_shownMode;

    QWidget* m_dayRow = nullptr;
    QScrollArea* m_marginScroll = nullptr;
    QWidget* m_margin = nullptr;
    QWidget* m_gap = nullptr;
    QScrollArea* m_dayScroll = nullptr;
    DayPanel* m_dayPanel = nullptr;
    QWidget* m_banner = nullptr;
    ShellButton* m_retry = nullptr;
    QWidget* m_coreSection = nullptr;
    QWidget* m_coreHeader = nullptr;
    QWidget* m_taskHeader = nullptr;
    QWidget* m_coreSlot = nullptr;
    QWidget* m_taskSection = nullptr;
    QWidget* m_queue = nullptr;
    QVBoxLayout* m_queueRows = nullptr;
    QPointer<DayPlanDropPlaceholder> m_corePlaceholder;
    QPointer<DayPlanDropPlaceholder> m_queuePlaceholder;
    // Slots of an earlier target still closing, at their row in the queue.
    std::vector<std::pair<QPointer<DayPlanDropPlaceholder>, int>> m_closingQueuePlaceholders;
    QHash<QUuid, QPointer<DayPlanTaskCard>> m_cards;
    QHash<QUuid, QPointer<QAbstractButton>> m_nearbyRows;
    QPointer<DayPlanTaskCard> m_core;
    QHash<DayPlanDestination, QPointer<ShellButton>> m_addButtons;
    QScrollArea* m_nearbyScroll = nullptr;
    QWidget* m_nearby = nullptr;

    QWidget* m_note = nullptr;
    QWidget* m_noteDivider = nullptr;
    ShellButton* m_collapse = nullptr;
    ShellButton* m_edit = nullptr;
    QScrollArea* m_readArea = nullptr;
    QWidget* m_fieldBox = nullptr;
    DayPlanMorningClearTextEditor* m_morningEditor = nullptr;
    QLabel* m_morningPlaceholder = nullptr;

    QWidget* m_scrim = nullptr;
    QWidget* m_panel = nullptr;
    DayPlanReminderMarkdownTextEditor* m_reminderText = nullptr;
    QLabel* m_reminderPlaceholder = nullptr;
    ShellButton* m_cancel = nullptr;
    ShellButton* m_confirm = nullptr;
    double m_reminderOpacity = 0;
    QPointer<QVariantAnimation> m_reminderFade;
    QPointer<QVariantAnimation> m_modeFade;
    QPointer<QWidget> m_leaving;
    QPointer<QWidget> m_leavingMargin;
};

// The reminder as read: headings, paragraphs, list rows and quotes, its inline markup
// styled from escaped text (no link opens, no HTML of the source passes through).
namespace DayPlanReminderMarkdownContent {
QWidget* make(const QString& source, QWidget* parent);
// The styled markup of one block's inline text.
QString inlineHtml(const QString& text);
} // namespace DayPlanReminderMarkdownContent
