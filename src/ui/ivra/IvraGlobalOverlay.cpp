#include "ui/ivra/IvraGlobalOverlay.h"

#include "app/ivra/IvraPanelPresentation.h"
#include "app/ivra/IvraRuntime.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "ui/ivra/IvraArtwork.h"
#include "ui/ivra/IvraControls.h"
#include "ui/ivra/IvraConversationPanel.h"
#include "ui/ivra/IvraWindowOverlay.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/today/PendingReviewInbox.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

using Kind = IvraInvitationKind::Case;

QToolButton* closeButton(std::function<void()> dismiss, QWidget* parent)
{
    QToolButton* button = IvraControls::symbolButton(
        QStringLiteral("xmark"), QStringLiteral("关闭"), AppUIFontSize::body, QSize(22, 22), AppColor::textMuted(), std::move(dismiss), parent);
    button->setToolTip({}); // named for the screen reader only; the bubble's close shows no tip
    return button;
}

// Header row (message, space, close) over the button; the daily one carries the privacy note.
QWidget* reportBubbleContent(const IvraPanelPresentation::BubbleTexts& texts, const QString& note,
    std::function<void()> dismiss, std::function<void()> invoke, QLabel** message, QLabel** privacy,
    QAbstractButton** action, QToolButton** close)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x1);
    auto* header = new QHBoxLayout;
    *message = IvraControls::label(texts.message, AppUIFontSize::caption, QFont::Medium, AppColor::textPrimary(), content);
    (*message)->setWordWrap(true);
    header->addWidget(*message, 1);
    // The row takes the column's 4, on both sides of its flexible space (a spacer takes none of its own).
    header->addSpacing(AppSpacing::x1);
    *close = closeButton(std::move(dismiss), content);
    header->addWidget(*close, 0, Qt::AlignVCenter);
    column->addLayout(header);
    if (!note.isEmpty()) {
        *privacy = IvraControls::label(note, AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), content);
        (*privacy)->setWordWrap(true);
        (*privacy)->setVisible(texts.offered);
        column->addWidget(*privacy);
    }
    *action = IvraControls::textButton(texts.button, AppColor::projectTeal(), std::move(invoke), content);
    (*action)->setEnabled(texts.enabled);
    (*action)->setVisible(texts.offered);
    column->addWidget(*action, 0, Qt::AlignLeft);
    return content;
}

QWidget* resultBubbleContent(const QString& message, const QString& button, std::function<void()> dismiss,
    std::function<void()> open)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x2);
    auto* header = new QHBoxLayout;
    header->setSpacing(AppSpacing::x2);
    header->addWidget(IvraControls::label(message, AppUIFontSize::caption, QFont::Medium, AppColor::textPrimary(), content), 1);
    // The row's spacing stands on both sides of the flexible space before the close button.
    header->addSpacing(AppSpacing::x2);
    header->addWidget(closeButton(std::move(dismiss), content));
    column->addLayout(header);
    column->addWidget(IvraControls::textButton(button, AppColor::projectTeal(), std::move(open), content), 0, Qt::AlignLeft);
    return content;
}

} // namespace

ReportIvraInvitation::ReportIvraInvitation(const IvraPanelPresentation::BubbleTexts& texts, const QString& privacyNote,
    std::function<void()> dismiss, std::function<void()> invoke, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_overlay = new IvraWindowOverlay(true, QStringLiteral("重新打开 Ivra"), {}, texts.message,
        reportBubbleContent(
            texts, privacyNote, std::move(dismiss), std::move(invoke), &m_message, &m_privacy, &m_action, &m_close),
        this);
    layout->addWidget(m_overlay);
}

DailyReviewIvraInvitation::DailyReviewIvraInvitation(const IvraPanelPresentation::BubbleTexts& texts,
    std::function<void()> dismiss, std::function<void()> invoke, QWidget* parent)
    : ReportIvraInvitation(texts, IvraPanelPresentation::dailyPrivacyNote,
          std::move(dismiss), std::move(invoke), parent)
{
}

void ReportIvraInvitation::setTexts(const IvraPanelPresentation::BubbleTexts& texts)
{
    m_message->setText(texts.message);
    // The bubble is named by its message, also after the phase moved on.
    if (IvraSpeechBubble* bubble = m_overlay->bubble())
        bubble->setAccessibleName(texts.message);
    m_action->setText(texts.button);
    m_action->setAccessibleName(texts.button);
    m_action->setEnabled(texts.enabled);
    m_action->setVisible(texts.offered);
    if (m_privacy)
        m_privacy->setVisible(texts.offered);
    // The host sizes the bubble right after this: its layouts, from the inside out, take
    // the new texts now, so a message that wraps anew is not cut off.
    for (QWidget* w = m_message->parentWidget(); w; w = w == this ? nullptr : w->parentWidget()) {
        if (QLayout* layout = w->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
}

WeeklyFeedbackIvraInvitation::WeeklyFeedbackIvraInvitation(const IvraPanelPresentation::BubbleTexts& texts,
    std::function<void()> dismiss, std::function<void()> invoke, QWidget* parent)
    : ReportIvraInvitation(texts, {}, std::move(dismiss), std::move(invoke), parent)
{
}

IvraConversationOverlay::IvraConversationOverlay(IvraRuntime& runtime, const IvraConversationProjection& projection,
    const IvraSurfaceContext& surface, bool initiallyShowsHistory, QWidget* parent)
    : QWidget(parent)
{
    m_panel = new IvraConversationPanel(runtime, projection, surface, initiallyShowsHistory, this);
}

QRect IvraConversationOverlay::anchorRect() const
{
    return QRect(QPoint(0, height() - IvraWindowOverlay::figureSize.height()), IvraWindowOverlay::figureSize);
}

void IvraConversationOverlay::arrange()
{
    // The figure at the foot of the row, the panel in all the room beside it.
    const int x = IvraWindowOverlay::figureSize.width() + AppSpacing::x3;
    m_panel->setGeometry(x, 0, std::max(0, width() - x), height());
    m_panel->relayout();
}

void IvraConversationOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void IvraConversationOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    IvraWindowOverlay::paintFigure(painter, anchorRect());
}

QRegion IvraConversationOverlay::shapes() const
{
    QRegion region(anchorRect());
    region += QRegion(m_panel->cardGeometry().translated(m_panel->pos()));
    return region;
}

std::vector<IvraDropShadow> IvraConversationOverlay::dropShadows() const
{
    const QRect card = m_panel->cardGeometry().translated(m_panel->pos());
    if (card.isEmpty())
        return {};
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), AppRadius::small, AppRadius::small);
    return { { shape, AppRadius::large, QPointF(0, AppSpacing::x1) } };
}

namespace {

// Paints the overlay's shadows beneath it and lets every click through to the page.
class ShadowLayer final : public QWidget {
public:
    ShadowLayer(const std::vector<IvraDropShadow>& shadows, QWidget* parent)
        : QWidget(parent)
        , m_shadows(shadows)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        IvraDropShadows::paint(painter, m_shadows);
    }

private:
    const std::vector<IvraDropShadow>& m_shadows;
};

} // namespace

IvraGlobalOverlay::IvraGlobalOverlay(AppStore& store, IvraRuntime& runtime, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_runtime(runtime)
    , m_actions(std::move(actions))
{
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) {
        m_shadowLayer = new ShadowLayer(m_shadows, parent);
        m_shadowLayer->hide();
    }
    if (parent)
        parent->installEventFilter(this);
    connect(&m_runtime, &IvraRuntime::projectionChanged, this, &IvraGlobalOverlay::refresh);
    connect(&m_store.dailyClose(), &DailyCloseStore::dailyHandoffReportPhaseChanged, this, &IvraGlobalOverlay::refresh);
    connect(&m_store.weekPlan(), &WeekPlanStore::weeklyFeedbackReportPhaseChanged, this, &IvraGlobalOverlay::refresh);
    refresh();
}

IvraGlobalOverlay::~IvraGlobalOverlay()
{
    delete m_shadowLayer.data();
}

IvraConversationOverlay* IvraGlobalOverlay::conversation() const
{
    return qobject_cast<IvraConversationOverlay*>(m_content.data());
}

IvraWindowOverlay* IvraGlobalOverlay::windowOverlay() const
{
    if (!m_content)
        return nullptr;
    if (auto* overlay = qobject_cast<IvraWindowOverlay*>(m_content.data()))
        return overlay;
    return m_content->findChild<IvraWindowOverlay*>();
}

QString IvraGlobalOverlay::contentKey(const IvraProjection& projection) const
{
    const IvraPresentation& p = projection.presentation;
    switch (p.presentationCase) {
    case IvraPresentation::Case::hidden:
        return QStringLiteral("hidden");
    case IvraPresentation::Case::lurking:
        return QStringLiteral("lurking");
    case IvraPresentation::Case::conversation:
        return QStringLiteral("conversation");
    case IvraPresentation::Case::invitation:
        break;
    }
    return QStringLiteral("invitation:") + p.invitation->key.rawValue;
}

IvraPanelPresentation::BubbleTexts IvraGlobalOverlay::reportTexts(IvraInvitationKind::Case kind) const
{
    if (kind == Kind::dailyReview)
        return IvraPanelPresentation::dailyReview(
            m_store.dailyClose().dailyHandoffReportPhase(), m_store.dailyClose().canRequestDailyHandoffReport());
    return IvraPanelPresentation::weeklyFeedback(
        m_store.weekPlan().weeklyFeedbackReportPhase(), m_store.weekPlan().canRequestWeeklyFeedbackReport());
}

QString IvraGlobalOverlay::contentDetail(const IvraProjection& projection) const
{
    const IvraPresentation& p = projection.presentation;
    if (p.presentationCase != IvraPresentation::Case::invitation)
        return {};
    switch (p.invitation->kind.kindCase) {
    case Kind::pendingReview:
        return QString::number(p.invitation->kind.count);
    case Kind::dailyReview:
    case Kind::weeklyFeedback: {
        const auto texts = reportTexts(p.invitation->kind.kindCase);
        return texts.message + texts.button;
    }
    default:
        return {};
    }
}

void IvraGlobalOverlay::refresh()
{
    const IvraProjection projection = m_runtime.projection();
    const QString key = contentKey(projection);
    const bool sameConversation = key == m_shownKey && key == QLatin1String("conversation") && conversation();
    if (sameConversation) {
        conversation()->panel()->setProjection(*projection.presentation.conversation, projection.surface);
        place();
        return;
    }
    const QString detail = contentDetail(projection);
    if (key == m_shownKey && (m_content || key == QLatin1String("hidden"))) {
        if (detail != m_shownDetail && m_content) {
            m_shownDetail = detail;
            showDetailInPlace(projection);
        }
        place();
        return;
    }
    const bool entering = !m_shownKey.isEmpty();
    m_shownKey = key;
    m_shownDetail = detail;
    // The keyboard that was in the companion stays with it: closing the bubble hands it to
    // the tab that opens it again, the tab hands it to what it opened.
    QWidget* focused = QApplication::focusWidget();
    const bool hadKeyboard = m_content && focused && (focused == m_content || m_content->isAncestorOf(focused));
    if (QWidget* old = m_content) {
        m_content = nullptr;
        retire(old);
    }
    m_content = makeContent(projection);
    followShapes();
    if (m_content) {
        m_content->show();
        if (hadKeyboard)
            giveKeyboardTo(m_content);
        if (entering) {
            auto* effect = new QGraphicsOpacityEffect(m_content);
            effect->setOpacity(0);
            m_content->setGraphicsEffect(effect);
            QPointer<QWidget> content = m_content;
            // The tab only fades; bubbles and the panel also rise from below.
            const bool rises = !qobject_cast<IvraEdgeRecallButton*>(m_content.data());
            m_entrance = IvraMotion::run(this, m_entrance, 0, 1, 160, [this, content, rises](qreal t) {
                if (!content)
                    return;
                if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(content->graphicsEffect()))
                    e->setOpacity(t);
                m_entranceOffset = rises ? (1 - t) * travel : 0;
                if (t >= 1)
                    content->setGraphicsEffect(nullptr);
                place();
            });
        }
    }
    place();
}

void IvraGlobalOverlay::giveKeyboardTo(QWidget* content)
{
    QWidget* target = (content->focusPolicy() & Qt::TabFocus) ? content : nullptr;
    for (QWidget* w = content->nextInFocusChain(); !target && w && w != content; w = w->nextInFocusChain()) {
        if (!content->isAncestorOf(w))
            break;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(content))
            target = w;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void IvraGlobalOverlay::showDetailInPlace(const IvraProjection& projection)
{
    const IvraInvitation& invitation = *projection.presentation.invitation;
    if (auto* report = qobject_cast<ReportIvraInvitation*>(m_content.data())) {
        report->setTexts(reportTexts(invitation.kind.kindCase));
        return;
    }
    // Another count: the same bubble made again where it stands, without its entrance.
    QWidget* old = m_content;
    QWidget* made = makeContent(projection);
    if (!made)
        return;
    if (m_entrance && m_entrance->state() == QAbstractAnimation::Running) {
        m_entrance->stop();
        m_entranceOffset = 0;
    }
    old->hide();
    old->deleteLater();
    m_content = made;
    followShapes();
    m_content->show();
}

void IvraGlobalOverlay::followShapes()
{
    // A bubble that switches form moves its shapes and shadows while it animates.
    if (IvraWindowOverlay* window = windowOverlay())
        connect(window, &IvraWindowOverlay::shapeChanged, this, &IvraGlobalOverlay::updateMask, Qt::UniqueConnection);
}

void IvraGlobalOverlay::retire(QWidget* view)
{
    // One view leaves at a time: an older one still on its way goes at once.
    dropLeaving();
    if (m_entrance)
        m_entrance->stop();
    m_entranceOffset = 0;
    m_leaving = view;
    m_leavingPlace = view->geometry();
    // Out of the keyboard's and the pointer's way; what it covers takes the clicks.
    view->setEnabled(false);
    view->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    const qreal from = effect->opacity();
    const bool sinks = !qobject_cast<IvraEdgeRecallButton*>(view);
    m_exit = IvraMotion::run(this, m_exit, 0, 1, 160, [this, view = QPointer<QWidget>(view), from, sinks](qreal t) {
        if (!view || view != m_leaving)
            return;
        if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect()))
            e->setOpacity(from * (1 - t));
        m_exitOffset = sinks ? t * travel : 0;
        place();
    });
    if (!m_exit || m_exit->state() != QAbstractAnimation::Running) {
        // No motion: gone at once.
        dropLeaving();
        return;
    }
    if (!m_exitEnds) {
        m_exitEnds = true;
        connect(m_exit, &QAbstractAnimation::finished, this, [this] {
            dropLeaving();
            place();
        });
    }
}

void IvraGlobalOverlay::dropLeaving()
{
    if (m_exit)
        m_exit->stop();
    m_exitOffset = 0;
    if (!m_leaving)
        return;
    // Not deleted at once: the click that led here may still be running in it.
    m_leaving->hide();
    m_leaving->deleteLater();
    m_leaving = nullptr;
}

QWidget* IvraGlobalOverlay::makeContent(const IvraProjection& projection)
{
    const IvraPresentation& p = projection.presentation;
    switch (p.presentationCase) {
    case IvraPresentation::Case::hidden:
        return nullptr;
    case IvraPresentation::Case::lurking: {
        auto* tab = new IvraEdgeRecallButton(QStringLiteral("打开 Ivra"), m_actions.recall, this);
        // Its shadow follows the width under the pointer.
        connect(tab, &IvraEdgeRecallButton::shapeChanged, this, &IvraGlobalOverlay::updateMask);
        return tab;
    }
    case IvraPresentation::Case::conversation: {
        auto* overlay = new IvraConversationOverlay(m_runtime, *p.conversation, projection.surface, false, this);
        connect(overlay->panel(), &IvraConversationPanel::cardGeometryChanged, this, &IvraGlobalOverlay::updateMask);
        return overlay;
    }
    case IvraPresentation::Case::invitation:
        return invitationView(*p.invitation);
    }
    return nullptr;
}

QWidget* IvraGlobalOverlay::invitationView(const IvraInvitation& invitation)
{
    const Actions& a = m_actions;
    switch (invitation.kind.kindCase) {
    case Kind::pendingReview: {
        const auto presentation = PendingReviewInboxPresentation::make(invitation.kind.count);
        if (!presentation)
            return nullptr;
        auto* inbox = new PendingReviewInbox(*presentation, true, a.dismiss, a.recall, a.openPendingReview);
        return new IvraWindowOverlay(
            true, PendingReviewInbox::recallHelpText(), a.recall, presentation->observation, inbox, this);
    }
    case Kind::pendingReviewCompletion: {
        auto* completion = new PendingReviewCompletionIvraInvitation(a.dismiss, a.recall, a.openPendingReviewCompletion);
        return new IvraWindowOverlay(true, PendingReviewCompletionIvraInvitation::recallHelpText(), a.recall,
            QStringLiteral("今天的时间块都确认好了"), completion, this);
    }
    case Kind::dailyReview:
        return new DailyReviewIvraInvitation(reportTexts(Kind::dailyReview), a.dismiss, a.invokeDailyReview, this);
    case Kind::weeklyFeedback:
        return new WeeklyFeedbackIvraInvitation(reportTexts(Kind::weeklyFeedback), a.dismiss, a.invokeWeeklyFeedback, this);
    case Kind::dailyReviewReportReady:
        return new IvraWindowOverlay(true, QStringLiteral("重新打开 Ivra"), a.recall, QStringLiteral("今天的 AI 梳理好了"),
            resultBubbleContent(QStringLiteral("今天的 AI 梳理好了。"), QStringLiteral("查看报告"), a.dismiss,
                a.openDailyReviewReport),
            this);
    case Kind::explicitResult:
        return new IvraWindowOverlay(true, QStringLiteral("重新打开 Ivra"), a.recall, QStringLiteral("Ivra 已经整理好了"),
            resultBubbleContent(QStringLiteral("Ivra 已经整理好了。"), QStringLiteral("查看对话"), a.dismiss,
                [runtime = &m_runtime, invitation] { runtime->openExplicitResult(invitation); }),
            this);
    }
    return nullptr;
}

bool IvraGlobalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void IvraGlobalOverlay::place()
{
    if (QWidget* parent = parentWidget()) {
        setGeometry(parent->rect());
        if (m_shadowLayer)
            m_shadowLayer->setGeometry(parent->rect());
    }
    // Raised only when out of order: a raise repaints the whole window under the shadow layer.
    if (!stacksOnTop()) {
        if (m_shadowLayer)
            m_shadowLayer->raise();
        raise();
    }
    if (!m_content && !m_leaving) {
        m_shadows.clear();
        if (m_shadowLayer)
            m_shadowLayer->hide();
        hide();
        return;
    }
    if (m_shadowLayer)
        m_shadowLayer->show();
    show();
    m_placing = true;
    if (m_leaving)
        m_leaving->setGeometry(m_leavingPlace.translated(0, int(m_exitOffset)));
    const int bottom = height() - bottomInset + int(m_entranceOffset);
    if (!m_content) {
        // Only the leaving view.
    } else if (auto* overlay = qobject_cast<IvraConversationOverlay*>(m_content.data())) {
        const int top = AppSpacing::x4;
        overlay->setGeometry(leadingInset, top, std::max(0, width() - leadingInset - AppSpacing::x4),
            std::max(0, bottom - top));
        // Laid out now, so the card and the mask take the new size together.
        overlay->arrange();
    } else if (qobject_cast<IvraEdgeRecallButton*>(m_content.data())) {
        // The tab is moved back by the inset, so it touches the window's edge.
        m_content->setGeometry(0, bottom - IvraEdgeRecallButton::boxHeight, IvraEdgeRecallButton::boxWidth,
            IvraEdgeRecallButton::boxHeight);
    } else {
        m_content->adjustSize();
        const QSize size = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
        m_content->setGeometry(leadingInset, bottom - size.height(), size.width(), size.height());
        if (auto* layout = m_content->layout())
            layout->activate();
    }
    m_placing = false;
    updateMask();
    // A bubble's resting place (the tab and the panel the user opened reserve nothing).
    QRect resting;
    if (m_content && !qobject_cast<IvraConversationOverlay*>(m_content.data())
        && !qobject_cast<IvraEdgeRecallButton*>(m_content.data())) {
        const QSize size = m_content->size();
        resting = QRect(leadingInset, height() - bottomInset - size.height(), size.width(), size.height());
    }
    if (resting != m_bubbleRect) {
        m_bubbleRect = resting;
        Q_EMIT bubbleRectChanged(resting);
    }
}

bool IvraGlobalOverlay::stacksOnTop() const
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return true;
    // The overlay last among its parent's widgets, its shadow layer right beneath it.
    const QObjectList& siblings = parent->children();
    auto it = siblings.crbegin();
    while (it != siblings.crend() && !(*it)->isWidgetType())
        ++it;
    if (it == siblings.crend() || *it != this)
        return false;
    if (!m_shadowLayer)
        return true;
    for (++it; it != siblings.crend() && !(*it)->isWidgetType(); ++it) {
    }
    return it != siblings.crend() && *it == m_shadowLayer.data();
}

QRegion IvraGlobalOverlay::shapesOf(QWidget* view) const
{
    if (!view)
        return {};
    const QPoint at = view->mapTo(this, QPoint(0, 0));
    if (auto* overlay = qobject_cast<IvraConversationOverlay*>(view))
        return overlay->shapes().translated(at);
    if (auto* window = qobject_cast<IvraWindowOverlay*>(view))
        return window->shapes().translated(at);
    if (auto* window = view->findChild<IvraWindowOverlay*>())
        return window->shapes().translated(window->mapTo(this, QPoint(0, 0)));
    return QRegion(view->geometry());
}

std::vector<IvraDropShadow> IvraGlobalOverlay::shadowsOf(QWidget* view) const
{
    if (!view)
        return {};
    std::vector<IvraDropShadow> shadows;
    QPoint at = view->mapTo(this, QPoint(0, 0));
    if (auto* tab = qobject_cast<IvraEdgeRecallButton*>(view)) {
        shadows = { tab->dropShadow() };
    } else if (auto* overlay = qobject_cast<IvraConversationOverlay*>(view)) {
        shadows = overlay->dropShadows();
    } else if (auto* window = qobject_cast<IvraWindowOverlay*>(view)) {
        shadows = window->dropShadows();
    } else if (auto* inner = view->findChild<IvraWindowOverlay*>()) {
        shadows = inner->dropShadows();
        at = inner->mapTo(this, QPoint(0, 0));
    }
    // A fading view's shadow fades with it.
    qreal opacity = 1;
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect()))
        opacity = effect->opacity();
    for (IvraDropShadow& shadow : shadows) {
        shadow = shadow.translated(at);
        shadow.opacity *= opacity;
    }
    return shadows;
}

void IvraGlobalOverlay::updateMask()
{
    if (m_placing || (!m_content && !m_leaving))
        return;
    QRegion shapes = shapesOf(m_leaving) + shapesOf(m_content);
    std::vector<IvraDropShadow> shadows = shadowsOf(m_leaving);
    for (IvraDropShadow& shadow : shadowsOf(m_content))
        shadows.push_back(std::move(shadow));
    // Only the shapes take clicks; the shadows' layer beneath takes none.
    setMask(shapes.isEmpty() ? QRegion(0, 0, 1, 1) : shapes);
    if (shadows != m_shadows) {
        QRegion reach;
        for (const IvraDropShadow& shadow : shadows)
            reach += QRegion(shadow.reach().toAlignedRect());
        for (const IvraDropShadow& shadow : m_shadows)
            reach += QRegion(shadow.reach().toAlignedRect());
        m_shadows = std::move(shadows);
        if (m_shadowLayer)
            m_shadowLayer->update(reach);
    }
}
