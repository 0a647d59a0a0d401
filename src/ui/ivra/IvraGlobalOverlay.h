#pragma once

#include "app/ivra/IvraPanelPresentation.h"
#include "app/online/ReportStates.h"
#include "core/ivra/IvraPresentation.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppStore;
class IvraConversationPanel;
class IvraRuntime;
class IvraWindowOverlay;
class QVariantAnimation;
class QLabel;
class QToolButton;

// A bubble offering an AI pass over a report: its message, its action and its close.
class ReportIvraInvitation : public QWidget {
    Q_OBJECT
public:
    QToolButton* actionButton() const { return m_action; }
    QToolButton* closeButton() const { return m_close; }
    QLabel* messageLabel() const { return m_message; }

protected:
    ReportIvraInvitation(const IvraPanelPresentation::BubbleTexts& texts, const QString& privacyNote,
        std::function<void()> dismiss, std::function<void()> invoke, QWidget* parent);

private:
    QToolButton* m_action = nullptr;
    QToolButton* m_close = nullptr;
    QLabel* m_message = nullptr;
};

// The bubble offering an AI pass over the day, its texts following the report's phase.
class DailyReviewIvraInvitation : public ReportIvraInvitation {
    Q_OBJECT
public:
    DailyReviewIvraInvitation(ReportPhase phase, std::function<void()> dismiss, std::function<void()> invoke,
        QWidget* parent = nullptr);
};

// The same for the week, without the privacy note.
class WeeklyFeedbackIvraInvitation : public ReportIvraInvitation {
    Q_OBJECT
public:
    WeeklyFeedbackIvraInvitation(ReportPhase phase, std::function<void()> dismiss, std::function<void()> invoke,
        QWidget* parent = nullptr);
};

// Ivra's figure beside the conversation panel.
class IvraConversationOverlay : public QWidget {
    Q_OBJECT
public:
    IvraConversationOverlay(IvraRuntime& runtime, const IvraConversationProjection& projection,
        const IvraSurfaceContext& surface, bool initiallyShowsHistory, QWidget* parent = nullptr);
    IvraConversationPanel* panel() const { return m_panel; }
    QWidget* anchor() const { return m_anchor; }
    QRegion shapes() const;
    void arrange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_anchor = nullptr;
    IvraConversationPanel* m_panel = nullptr;
};

// The one view through which the companion shows in the main window: the projection's
// invitation bubble, the conversation, the recall tab or nothing. It covers its parent
// and takes clicks only on what it draws, at the bottom-leading corner: inset 16 from the
// leading edge and 68 from the bottom.
class IvraGlobalOverlay : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> dismiss;
        std::function<void()> recall;
        std::function<void()> openPendingReview;
        std::function<void()> openPendingReviewCompletion;
        std::function<void()> invokeDailyReview;
        std::function<void()> openDailyReviewReport;
        std::function<void()> invokeWeeklyFeedback;
    };

    static constexpr int leadingInset = 16;
    static constexpr int bottomInset = 68;

    IvraGlobalOverlay(AppStore& store, IvraRuntime& runtime, Actions actions, QWidget* parent);

    // What is on screen: a window overlay, the conversation overlay, the tab, or none.
    QWidget* content() const { return m_content; }
    IvraConversationOverlay* conversation() const;
    IvraWindowOverlay* windowOverlay() const;
    // Follows the parent's size and the runtime's projection.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeContent(const IvraProjection& projection);
    QWidget* invitationView(const IvraInvitation& invitation);
    void place();
    // Clicks beside what is drawn reach the page.
    void updateMask();
    QString contentKey(const IvraProjection& projection) const;

    AppStore& m_store;
    IvraRuntime& m_runtime;
    Actions m_actions;
    QString m_shownKey;
    QPointer<QWidget> m_content;
    QVariantAnimation* m_entrance = nullptr;
    qreal m_entranceOffset = 0;
    bool m_placing = false;
};
