#pragma once

#include "app/insights/InsightAskSession.h"
#include "core/ShellSection.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class AppStore;
class QButtonGroup;
class AppCalendar;
class QLineEdit;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace InsightControls {
class SymbolButton;
class TextButton;
}

// The 洞察 page: top bar, the scrolling sections and the answer drawer. It holds no insight
// data: every render builds one projection from the store's range snapshot; range choices
// become store loads, sources become one store operation each.
class InsightsView : public QWidget {
    Q_OBJECT

public:
    struct Options {
        InsightAskSession::ClientProvider clients; // none: the build's standard clients
        IdentifierSource identifiers; // none: random
        std::optional<InsightAskSession::Context> context; // none: the system's
    };

    InsightsView(AppStore& store, Options options, QWidget* parent = nullptr);
    ~InsightsView() override;

    InsightAskSession& askSession() { return *m_session; }
    bool isDrawerPresented() const { return m_drawerPresented; }
    QString askText() const;
    const std::optional<InsightQuestion>& selectedQuestion() const { return m_selectedQuestion; }
    bool isRefreshPending() const { return m_refresh.isActive(); }
    QWidget* calendarPopup() const { return m_calendarPopup; }

    // The page's actions, as its controls run them.
    void selectRangeKind(InsightRange kind);
    void moveRange(int step);
    void selectDate(const QDateTime& date);
    void toggleDrawer();
    void submitAsk();
    void chooseQuestion(InsightQuestion question);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // The held selection read at the store's current moment.
    InsightRangeSelection currentSelection() const;
    InsightProjection projection() const;
    void apply(const InsightRangeSelection& selection);
    void render();
    void renderTopBar(const InsightProjection& p);
    void renderDrawer(const InsightProjection& p);
    void navigate(const InsightSourceTarget& target);
    void openDestination(ShellSection section);
    void timelineChanged();
    void refreshCurrentRangeIfNeeded();
    void setDrawerPresented(bool presented);
    void showCalendar();
    QWidget* buildTopBar();
    QWidget* buildDrawer();

    AppStore& m_store;
    std::unique_ptr<InsightAskSession> m_session;
    bool m_drawerPresented = false;
    std::optional<InsightQuestion> m_selectedQuestion;
    QTimer m_refresh;
    std::vector<TimeBlock> m_seenBlocks;
    std::vector<QUuid> m_seenSessions;

    QButtonGroup* m_kinds = nullptr;
    InsightControls::SymbolButton* m_previous = nullptr;
    InsightControls::SymbolButton* m_next = nullptr;
    InsightControls::SymbolButton* m_dateButton = nullptr;
    InsightControls::SymbolButton* m_aiToggle = nullptr;
    QWidget* m_calendarPopup = nullptr;
    AppCalendar* m_calendar = nullptr;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;

    QWidget* m_drawerSlot = nullptr;
    QWidget* m_drawer = nullptr;
    QVariantAnimation* m_slide = nullptr;
    class QLabel* m_drawerRange = nullptr;
    QScrollArea* m_drawerScroll = nullptr;
    QWidget* m_drawerContent = nullptr;
    QLineEdit* m_askField = nullptr;
    InsightControls::SymbolButton* m_send = nullptr;
};
