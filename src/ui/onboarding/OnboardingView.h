#pragma once

#include "app/onboarding/OnboardingModel.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class AccountGateView;
class AccountSessionController;
class OnboardingButton;
class OnboardingStoryView;
class OnboardingTitleAccess;
class OnboardingWelcomeMotionView;
class PreferenceStore;
class QHBoxLayout;
class QLabel;
class QStackedLayout;

// The first-run flow inside the main window: title bar, the step's page (welcome, story,
// window titles, account) and its footer. It ends once, on the account step with a ready
// session (a build without account settings counts as ready), by writing
// "pallamo.onboarding.completed" and calling `onFinished`.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onFinished;
        // Back on the first story stage; none: the welcome step inside the view.
        std::function<void()> onReturnToDesktopWelcome;
    };

    OnboardingView(AccountSessionController& account, OnboardingTitleAccess& titles, PreferenceStore& completionDefaults,
        OnboardingStep initialStep, Actions actions, QWidget* parent = nullptr);

    OnboardingStep step() const { return m_step; }
    OnboardingStoryStage storyStage() const { return m_storyStage; }
    bool didFinish() const { return m_didFinish; }
    void transition(OnboardingStep step);
    bool canAdvance() const;

    OnboardingStoryView* story() const { return m_story; }
    OnboardingWelcomeMotionView* welcome() const { return m_welcome; }
    AccountGateView* gate() const { return m_gate; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* titleBarProduct() const { return m_product; }
    QLabel* titleBarProgress() const { return m_progress; }
    OnboardingButton* requestButton() const { return m_request; }
    OnboardingButton* openSettingsButton() const { return m_openSettings; }
    OnboardingButton* recheckButton() const { return m_recheck; }
    OnboardingButton* detailsButton() const { return m_details; }
    OnboardingButton* footerBack() const { return m_footerBack; }
    OnboardingButton* footerSkip() const { return m_footerSkip; }
    OnboardingButton* footerContinue() const { return m_footerContinue; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeTitlePage();
    void refresh();
    // Opens or closes 隐私与其他选项, its chevron following.
    void showDetails(bool open);
    void refreshTitlePage();
    void finishIfReady();
    bool sessionReady() const;

    AccountSessionController& m_account;
    OnboardingTitleAccess& m_titles;
    PreferenceStore& m_defaults;
    Actions m_actions;
    OnboardingStep m_step;
    OnboardingStoryStage m_storyStage = OnboardingStoryStage::timeHappens;
    bool m_didFinish = false;
    QImage m_backdrop;

    QWidget* m_titleBar = nullptr;
    QLabel* m_product = nullptr;
    QLabel* m_progress = nullptr;
    QStackedLayout* m_pages = nullptr;
    OnboardingWelcomeMotionView* m_welcome = nullptr;
    OnboardingStoryView* m_story = nullptr;
    QWidget* m_titlePage = nullptr;
    AccountGateView* m_gate = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_dot = nullptr;
    QLabel* m_status = nullptr;
    OnboardingButton* m_request = nullptr;
    OnboardingButton* m_details = nullptr;
    QWidget* m_detailsBody = nullptr;
    OnboardingButton* m_openSettings = nullptr;
    OnboardingButton* m_recheck = nullptr;
    OnboardingButton* m_footerBack = nullptr;
    OnboardingButton* m_footerSkip = nullptr;
    OnboardingButton* m_footerContinue = nullptr;
};
