#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class AppStore;
class QLabel;
class QStackedWidget;
class ShellButton;
class WeekPlanBoardView;
class WeekPlanContextView;
class WeekPlanDrag;
class WeekPlanGoalComposer;

// The page of the week plan and weekly feedback sections: the week's title with its week
// navigation, the persistence banner with its retry, and the mode's content (the board
// beside the context panel, or the weekly feedback), following the store's mode.
class WeekPlanView : public QWidget {
    Q_OBJECT
public:
    explicit WeekPlanView(AppStore& store, QWidget* parent = nullptr);
    ~WeekPlanView() override;

    QLabel* weekTitle() const { return m_title; }
    ShellButton* previousWeekButton() const { return m_previous; }
    ShellButton* nextWeekButton() const { return m_next; }
    QWidget* banner() const { return m_banner; }
    QLabel* bannerText() const { return m_bannerText; }
    ShellButton* retryButton() const { return m_retry; }
    WeekPlanBoardView* board() const { return m_board; }
    WeekPlanContextView* contextPanel() const { return m_context; }
    // None outside feedback mode.
    QWidget* feedbackPage() const { return m_feedback; }
    QWidget* planArea() const { return m_plan; }
    WeekPlanGoalComposer* goalComposer() const;
    bool isShowingFeedback() const;
    WeekPlanDrag& drag() const { return *m_drag; }

    void openGoalComposer();
    void closeGoalComposer();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshHeader();
    void refreshBanner();
    void refreshMode();

    AppStore& m_store;
    std::shared_ptr<WeekPlanDrag> m_drag;
    QLabel* m_title = nullptr;
    ShellButton* m_previous = nullptr;
    ShellButton* m_next = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    ShellButton* m_retry = nullptr;
    QStackedWidget* m_content = nullptr;
    QWidget* m_plan = nullptr;
    WeekPlanBoardView* m_board = nullptr;
    WeekPlanContextView* m_context = nullptr;
    QPointer<QWidget> m_feedback; // only in feedback mode
    QPointer<WeekPlanGoalComposer> m_composer;
};
