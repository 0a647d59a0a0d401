#pragma once

#include "app/ivra/IvraPanelPresentation.h"
#include "app/online/ReportStates.h"
#include "core/ivra/IvraPresentation.h"
#include "ui/ivra/IvraDropShadow.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppStore;
class IvraConversationPanel;
class IvraRuntime;
class IvraWindowOverlay;
class QVariantAnimation;
class QAbstractButton;
class QLabel;
class QToolButton;

// A bubble offering an AI pass over a report: its message, its action and its close.
class ReportIvraInvitation : public QWidget {
    Q_OBJECT
public:
    QAbstractButton* actionButton() const { return m_action; }
    QToolButton* closeButton() const { return m_close; }
    QLabel* messageLabel() const { return m_message; }
    // What the button would send; none without a button.
    QLabel* privacyLabel() const { return m_privacy; }
    // The report's phase moved on: the same bubble shows the new texts.
    void setTexts(const IvraPanelPresentation::BubbleTexts& texts);

protected:
    ReportIvraInvitation(const IvraPanelPresentation::BubbleTexts& texts, const QString& privacyNote,
        std::function<void()> dismiss, std::function<void()> invoke, QWidget* parent);

private:
    QAbstractButton* m_action = nullptr;
    QToolButton* m_close = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_privacy = nullptr;
    IvraWindowOverlay* m_overlay = nullptr;
};

// The bubble offering an AI pass over the day, its texts following the report's phase.
class DailyReviewIvraInvitation : public ReportIvraInvitation {
    Q_OBJECT
public:
    DailyReviewIvraInvitation(const IvraPanelPresentation::BubbleTexts& texts, std::function<void()> dismiss, std::function<void()> invoke,
        QWidget* parent = nullptr);
};

// The same for the week, without the privacy note.
class WeeklyFeedbackIvraInvitation : public ReportIvraInvitation {
    Q_OBJECT
public:
    WeeklyFeedbackIvraInvitation(const IvraPanelPresentation::BubbleTexts& texts, std::function<void()> dismiss, std::function<void()> invoke,
        QWidget* parent = nullptr);
};

// Ivra's figure beside the conversation panel. The figure is painted artwork, no element
// for a screen reader.
class IvraConversationOverlay : public QWidget {
    Q_OBJECT
public:
    IvraConversationOverlay(IvraRuntime& runtime, const IvraConversationProjection& projection,
        const IvraSurfaceContext& surface, bool initiallyShowsHistory, QWidget* parent = nullptr);
    IvraConversationPanel* panel() const { return m_panel; }
    // The figure's 108 × 120 box at the foot of the row.
    QRect anchorRect() const;
    QRegion shapes() const;
    // The card's shadow, in this widget's coordinates.
    std::vector<IvraDropShadow> dropShadows() const;
    void arrange();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    IvraConversationPanel* m_panel = nullptr;
};

// The one view through which the companion shows in the main window: the projection's
// invitation bubble, the conversation, the recall tab or nothing. It covers its parent
// and takes clicks only on the shapes it draws; their shadows are painted by a layer just
// beneath it that takes no input. At the bottom-leading corner: inset 16 from the leading
// edge and 68 from the bottom. A bubble enters and leaves only when it is inserted or
// removed; a change of its count or its report's phase shows in the same place. What it replaces leaves with a fade (bubbles and the panel also move
// towards the bottom) and is deleted when that ends, at once when a newer one replaces it.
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
    ~IvraGlobalOverlay() override;

    // What is on screen: a window overlay, the conversation overlay, the tab, or none.
    QWidget* content() const { return m_content; }
    IvraConversationOverlay* conversation() const;
    IvraWindowOverlay* windowOverlay() const;
    // The view on its way out, while its exit runs; takes no input.
    QWidget* leaving() const { return m_leaving; }
    QVariantAnimation* exitAnimation() const { return m_exit; }
    // The shadows painted under the views, in this widget's coordinates.
    const std::vector<IvraDropShadow>& dropShadows() const { return m_shadows; }
    // The layer under the views that paints their shadows.
    QWidget* shadowLayer() const { return m_shadowLayer; }
    // Follows the parent's size and the runtime's projection.
    void refresh();

    // How far a bubble or the panel moves while it enters or leaves.
    static constexpr int travel = 12;
    // Where an invitation bubble rests, in this widget's coordinates (empty without one):
    // the shell keeps the page clear of it.
    QRect bubbleRect() const { return m_bubbleRect; }

Q_SIGNALS:
    void bubbleRectChanged(QRect rect);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeContent(const IvraProjection& projection);
    QWidget* invitationView(const IvraInvitation& invitation);
    void place();
    // Clicks beside what is drawn reach the page.
    void updateMask();
    // Which view is shown (a new key inserts a new one) and what it says (shown in place).
    QString contentKey(const IvraProjection& projection) const;
    QString contentDetail(const IvraProjection& projection) const;
    IvraPanelPresentation::BubbleTexts reportTexts(IvraInvitationKind::Case kind) const;
    // Lets `view` leave: faded (and moved) out over the exit, then deleted.
    void retire(QWidget* view);
    void giveKeyboardTo(QWidget* content);
    void showDetailInPlace(const IvraProjection& projection);
    void followShapes();
    void dropLeaving();
    bool stacksOnTop() const;
    QRegion shapesOf(QWidget* view) const;
    std::vector<IvraDropShadow> shadowsOf(QWidget* view) const;

    AppStore& m_store;
    IvraRuntime& m_runtime;
    Actions m_actions;
    QString m_shownKey;
    QString m_shownDetail;
    QPointer<QWidget> m_shadowLayer; // a sibling beneath, which holds a view of m_shadows
    QPointer<QWidget> m_content;
    QVariantAnimation* m_entrance = nullptr;
    qreal m_entranceOffset = 0;
    QPointer<QWidget> m_leaving;
    QRect m_leavingPlace;
    qreal m_exitOffset = 0;
    QVariantAnimation* m_exit = nullptr;
    bool m_exitEnds = false;
    std::vector<IvraDropShadow> m_shadows;
    bool m_placing = false;
    QRect m_bubbleRect;
};
