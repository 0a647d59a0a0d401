#pragma once

#include "app/online/ReportStates.h"
#include "core/ShellSection.h"
#include "core/planning/DayPlanDestination.h"
#include "core/settings/SettingsViewState.h"
#include "ui/ivra/IvraGlobalOverlay.h"
#include "ui/shell/ShellPages.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class AppStore;
class FirstShellGuideOverlay;
class FirstShellGuideStore;
class GettingStartedModal;
class GettingStartedProgressStore;
class BottomStatusBarView;
class IvraRuntime;
class QStackedWidget;
class QVBoxLayout;
class SidebarView;
class TopToolbarView;
class WindowTitleBarView;

// The whole content of the signed-in main window: the title strip over the workbench
// (sidebar, the page of the displayed section, status bar) and the settings page over the
// workbench while settings are open. It chooses what to show from the store's published
// state, sends every user choice to the store, and is the one sender of situation events
// to its window's companion runtime.
class AppShellView : public QWidget {
    Q_OBJECT
public:
    AppShellView(AppStore& store, ShellPages pages, IvraRuntime* ivraRuntime = nullptr, QWidget* parent = nullptr);
    ~AppShellView() override;

    SidebarView* sidebar() const { return m_sidebar; }
    BottomStatusBarView* statusBar() const { return m_statusBar; }
    TopToolbarView* toolbar() const { return m_toolbar; }
    // The page on screen for the displayed section.
    QWidget* currentPage() const { return m_page; }
    ShellSection pageSection() const { return m_pageSection; }
    bool isShowingSettings() const;
    QWidget* workbench() const { return m_workbench; }
    // The settings page's "返回应用", while the page is shown.
    class QAbstractButton* closeSettingsButton() const;
    class SettingsView* settingsView() const { return m_settingsView; }
    SettingsCategory selectedSettingsCategory() const { return m_selectedSettingsCategory; }
    // Opens the getting-started guide (what the sidebar's card does).
    void presentGettingStarted();
    GettingStartedModal* gettingStartedSheet() const;
    GettingStartedProgressStore& gettingStartedProgress() const { return *m_gettingStartedProgress; }
    FirstShellGuideStore& firstShellGuide() const { return *m_firstShellGuide; }
    // The guide over the first shell, while it shows.
    FirstShellGuideOverlay* firstShellGuideOverlay() const;
    IvraRuntime& ivraRuntime() const { return *m_ivra; }
    // The companion over the workbench's bottom-leading corner.
    IvraGlobalOverlay* ivraOverlay() const { return m_ivraOverlay; }
    // The companion's weekly feedback invitation was invoked: the runtime hears it, then the
    // store runs the week's report (the only starter of a whole run).
    void invokeWeeklyFeedback();

    // -- daily handoff page: its reveal counter (raised for the companion's "open report") and
    // the composer the next handoff page opens with (taken once).
    int dailyReviewReportRevealRequest() const { return m_dailyReviewReportRevealRequest; }
    void raiseDailyReviewReportRevealRequest();
    void setInitialDailyReviewComposerDestination(std::optional<DayPlanDestination> destination)
    {
        m_initialDailyReviewComposerDestination = destination;
    }
    std::optional<DayPlanDestination> takeInitialDailyReviewComposerDestination()
    {
        return std::exchange(m_initialDailyReviewComposerDestination, std::nullopt);
    }

Q_SIGNALS:
    void dailyReviewReportRevealRequestChanged(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sectionChanged();
    // A section chosen in the shell: the store loads it once, and the change it publishes
    // is not sent back.
    void selectSection(ShellSection section);
    void settingsChanged();
    void dayChanged();
    void updateStatusBar();
    void rebuildPage(ShellSection section);
    // Scrolling areas that reach under the companion's bubble get room at their content's end.
    void giveScrollingRoomForBubble();
    void queueBubbleRoom();
    QWidget* makeTimeFlowPage();
    void synchronizeIvra();
    void reportPendingReviewCompletion();
    IvraGlobalOverlay::Actions ivraActions();

    AppStore& m_store;
    ShellPages m_pages;
    std::unique_ptr<IvraRuntime> m_ownedIvra;
    IvraRuntime* m_ivra = nullptr;
    IvraGlobalOverlay* m_ivraOverlay = nullptr;
    WindowTitleBarView* m_titleBar = nullptr;
    QStackedWidget* m_layers = nullptr;
    QWidget* m_workbench = nullptr;
    QWidget* m_settingsPage = nullptr;
    class SettingsView* m_settingsView = nullptr;
    // What held the keyboard when settings opened; it takes it back when they close.
    QPointer<QWidget> m_beforeSettings;
    SettingsCategory m_selectedSettingsCategory = SettingsCategory::recordingPrivacy;
    QPointer<GettingStartedModal> m_gettingStarted;
    GettingStartedProgressStore* m_gettingStartedProgress = nullptr;
    FirstShellGuideStore* m_firstShellGuide = nullptr;
    FirstShellGuideOverlay* m_guideOverlay = nullptr;
    // The guide's dimming over the title strip, which lets the strip's window controls work.
    QPointer<QWidget> m_guideTitleDim;
    bool m_revealsVisualAssist = false;
    void followFirstShellGuide(bool animated);
    SidebarView* m_sidebar = nullptr;
    QVBoxLayout* m_contentColumn = nullptr;
    QWidget* m_page = nullptr;
    ShellSection m_pageSection = ShellSection::zedeRivi;
    bool m_hasPage = false;
    bool m_bubbleRoomQueued = false;
    bool m_selectingFromSidebar = false;
    bool m_selectingSection = false;
    TopToolbarView* m_toolbar = nullptr;
    BottomStatusBarView* m_statusBar = nullptr;
    QDateTime m_shownDay;
    int m_pendingCount = -1;
    int m_dailyReviewReportRevealRequest = 0;
    std::optional<DayPlanDestination> m_initialDailyReviewComposerDestination;
    ReportPhase m_dailyReportPhase = ReportPhase::idle;
    // Whether a close's source was shown in the full time flow at the last change.
    bool m_wasDailyHandoffSourceTrip = false;
};
