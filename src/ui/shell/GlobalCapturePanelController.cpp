#include "ui/shell/GlobalCapturePanelController.h"

#include "app/preferences/PreferenceStore.h"
#include "app/store/AppStore.h"
#include "ui/shell/DesktopCompositing.h"
#include "ui/shell/GlobalCapturePanelLayout.h"
#include "ui/shell/GlobalCapturePanelView.h"
#include "ui/shell/WindowInputShape.h"
#include "ui/style/AppColor.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace L = GlobalCapturePanelLayout;

GlobalCapturePanelPositionStore::GlobalCapturePanelPositionStore(PreferenceStore& defaults)
    : m_defaults(defaults)
{
}

std::optional<QPointF> GlobalCapturePanelPositionStore::loadTopLeft() const
{
    const auto x = m_defaults.doubleValue(QString::fromLatin1(xKey));
    const auto y = m_defaults.doubleValue(QString::fromLatin1(yKey));
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y))
        return std::nullopt;
    return QPointF(*x, *y);
}

void GlobalCapturePanelPositionStore::save(const QPointF& topLeft)
{
    if (!L::isStorableCorner(topLeft))
        return;
    m_defaults.setValue(QString::fromLatin1(xKey), PreferenceValue(topLeft.x()));
    m_defaults.setValue(QString::fromLatin1(yKey), PreferenceValue(topLeft.y()));
}

GlobalCapturePanel::GlobalCapturePanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
{
    setWindowTitle(QStringLiteral("Pallamo Capture"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

BlurredShadow::Look GlobalCapturePanel::shadowLook()
{
    // Softer and lighter than the card's own, which it lies under.
    return { QColor(0, 0, 0, 56), 20, QPointF(0, 10) };
}

void GlobalCapturePanel::setCastsShadow(bool casts, const BlurredShadow::Look& cardShadow)
{
    QMargins margins;
    if (casts) {
        // The blur's reach around the card (inside the panel), side by side.
        const QRectF panel(0, 0, 1000, 1000);
        const int inset = GlobalCapturePanelView::cardInset;
        const QRectF card = panel.adjusted(inset, inset, -inset, -inset);
        QRectF reach = BlurredShadow::reach(card, shadowLook());
        if (cardShadow.radius > 0)
            reach |= BlurredShadow::reach(card, cardShadow);
        const auto beyond = [](qreal d) { return std::max(0, int(std::ceil(d))); };
        margins = QMargins(beyond(-reach.left()), beyond(-reach.top()), beyond(reach.right() - panel.right()),
            beyond(reach.bottom() - panel.bottom()));
    }
    const BlurredShadow::Look painted = casts ? cardShadow : BlurredShadow::Look {};
    if (margins == m_margins && painted == m_cardShadow)
        return;
    m_cardShadow = painted;
    update();
    if (margins == m_margins)
        return;
    const QRect panel = panelGeometry();
    m_margins = margins;
    layout()->setContentsMargins(m_margins);
    setPanelGeometry(panel);
}

QRectF GlobalCapturePanel::cardOutline() const
{
    const int inset = GlobalCapturePanelView::cardInset;
    return QRectF(rect().marginsRemoved(m_margins)).adjusted(inset, inset, -inset, -inset);
}

QRect GlobalCapturePanel::panelGeometry() const
{
    return geometry().marginsRemoved(m_margins);
}

void GlobalCapturePanel::setPanelSize(const QSize& size)
{
    setFixedSize(size.grownBy(m_margins));
}

void GlobalCapturePanel::setPanelGeometry(const QRect& panel)
{
    setPanelSize(panel.size());
    movePanel(panel.topLeft());
}

void GlobalCapturePanel::movePanel(const QPoint& topLeft)
{
    move(topLeft - QPoint(m_margins.left(), m_margins.top()));
}

void GlobalCapturePanel::updateShape()
{
    const QRect panel = rect().marginsRemoved(m_margins);
    // Unblended, the clear corners around the card would show black: the card's outline cuts
    // the window instead.
    DesktopCompositing::shapeWhereNotBlended(
        this, cardOutline(), GlobalCapturePanelView::cardCornerRadius, castsShadow());
    if (testAttribute(Qt::WA_WState_Created))
        WindowInputShape::set(this, castsShadow() ? QRegion(panel) : QRegion());
}

void GlobalCapturePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateShape();
}

void GlobalCapturePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateShape();
    // Watched only while shown; a press reaches the widget under it, never the panel itself.
    qApp->installEventFilter(this);
}

void GlobalCapturePanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    qApp->removeEventFilter(this);
}

bool GlobalCapturePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this)
        m_pressedSinceShown = true;
    return QWidget::eventFilter(watched, event);
}

void GlobalCapturePanel::paintEvent(QPaintEvent*)
{
    if (!castsShadow())
        return;
    // Both shadows of the card whole, across the panel's edge, so that nothing cuts them there.
    QPainter painter(this);
    const QRectF card = cardOutline();
    BlurredShadow::paintRounded(painter, card, GlobalCapturePanelView::cardCornerRadius, shadowLook());
    if (m_cardShadow.radius > 0)
        BlurredShadow::paintRounded(painter, card, GlobalCapturePanelView::cardCornerRadius, m_cardShadow);
}

void GlobalCapturePanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    Q_EMIT moved();
}

GlobalCapturePanelController::GlobalCapturePanelController(
    AppStore& store, PreferenceStore& positionDefaults, QObject* parent)
    : QObject(parent)
    , m_store(&store)
    , m_positions(positionDefaults)
{
    m_subscription = connect(&store, &AppStore::globalCaptureRequestChanged, this, &GlobalCapturePanelController::requestChanged);
    // The current value first, then every later one.
    requestChanged();
}

GlobalCapturePanelController::~GlobalCapturePanelController()
{
    close();
}

void GlobalCapturePanelController::close()
{
    if (m_closed)
        return;
    m_closed = true;
    disconnect(m_subscription);
    if (m_panel) {
        m_panel->close();
        delete m_panel;
    }
}

void GlobalCapturePanelController::requestChanged()
{
    if (m_closed)
        return;
    const auto& request = m_store->globalCaptureRequest();
    if (!request)
        hidePanel();
    else
        present(*request);
}

QScreen* GlobalCapturePanelController::screenForPresentation() const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QRectF> frames;
    std::optional<int> primary;
    for (int i = 0; i < screens.size(); ++i) {
        frames.push_back(screens[i]->geometry());
        if (screens[i] == QGuiApplication::primaryScreen())
            primary = i;
    }
    const auto index = L::screenUnderPointer(QCursor::pos(), frames, primary);
    return index ? screens[*index] : nullptr;
}

QScreen* GlobalCapturePanelController::screenContaining(const QPointF& topLeft, const QSizeF& size) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QRectF> visible;
    for (QScreen* screen : screens)
        visible.push_back(screen->availableGeometry());
    const auto index = L::screenContaining(topLeft, size, visible);
    return index ? screens[*index] : nullptr;
}

void GlobalCapturePanelController::present(const GlobalCaptureRequest& request)
{
    const bool isNote = request.asTimeBlockNote() != nullptr;
    const int initialHeight = int(isNote ? L::noteMinimumPanelHeight : L::todoPanelHeight);
    if (!m_panel) {
        m_panel = new GlobalCapturePanel();
        connect(m_panel, &GlobalCapturePanel::moved, this, &GlobalCapturePanelController::panelMoved);
    }
    if (QWidget* active = QApplication::activeWindow(); active && active != m_panel)
        m_previousWindow = active;
    m_recordsPanelMoves = false;

    // Fresh content for every request, even an equal one.
    if (m_content) {
        m_panel->layout()->removeWidget(m_content);
        delete m_content;
    }
    m_content = new GlobalCapturePanelView(*m_store, request, m_panel);
    m_panel->layout()->addWidget(m_content);
    const GlobalCaptureRequest current = request;
    connect(m_content, &GlobalCapturePanelView::contentHeightChanged, this,
        [this, current](int height) { resizePanelIfNeeded(height, current); });
    // Asked at each showing: a compositing manager may have started or stopped meanwhile.
    const bool blends = DesktopCompositing::translucentWindowsBlend();
    m_content->setCardShadowPaintedByWindow(blends);
    m_panel->setCastsShadow(blends, m_content->cardShadow());
    const QSize size(int(L::panelWidth), initialHeight);
    m_panel->setPanelSize(size);

    QScreen* screen = screenForPresentation();
    std::optional<QPointF> remembered;
    if (isNote) {
        remembered = m_positions.loadTopLeft();
        if (remembered) {
            if (QScreen* holding = screenContaining(*remembered, size))
                screen = holding;
        }
    }
    m_targetScreen = screen;
    m_usesRememberedPosition = remembered.has_value();

    m_placements.clear();
    m_panel->forgetPresses();
    if (screen) {
        const QRectF visible = screen->availableGeometry();
        const QPointF topLeft = remembered ? L::constrainedTopLeft(*remembered, size, visible)
                                           : L::centredTopLeft(size, visible);
        place(QRect(topLeft.toPoint(), size));
    }
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    m_content->focusInput();
    m_recordsPanelMoves = isNote;
}

void GlobalCapturePanelController::hidePanel()
{
    if (!m_panel || m_panel->isHidden())
        return;
    m_recordsPanelMoves = false;
    m_panel->hide();
    // The keyboard goes back to the window of ours that had it; the desktop gives it back
    // to another application's window on its own.
    if (m_previousWindow && m_previousWindow->isVisible())
        m_previousWindow->activateWindow();
    m_previousWindow.clear();
}

void GlobalCapturePanelController::resizePanelIfNeeded(int contentHeight, const GlobalCaptureRequest& request)
{
    if (m_store->globalCaptureRequest() != request || !m_panel)
        return;
    QScreen* screen = m_targetScreen ? m_targetScreen.data() : m_panel->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRectF visible = screen->availableGeometry();
    const auto target = request.asTimeBlockNote() ? L::noteTargetHeight(contentHeight, visible.height())
                                                  : L::todoTargetHeight(contentHeight);
    const QRect old = m_panel->panelGeometry();
    if (!target || !L::isMeaningfulHeightChange(old.height(), *target))
        return;
    m_recordsPanelMoves = false;
    const QSizeF size(L::panelWidth, *target);
    const QPointF topLeft = m_usesRememberedPosition ? L::constrainedTopLeft(old.topLeft(), size, visible)
                                                     : L::centredTopLeft(size, visible);
    place(QRect(topLeft.toPoint(), size.toSize()));
    m_recordsPanelMoves = true;
}

void GlobalCapturePanelController::place(const QRect& panel)
{
    m_placements.push_back(panel.topLeft());
    m_panel->setPanelGeometry(panel);
}

void GlobalCapturePanelController::panelMoved()
{
    if (!m_recordsPanelMoves || !m_panel || !m_panel->pressedSinceShown())
        return;
    const QPoint topLeft = m_panel->panelGeometry().topLeft();
    if (std::find(m_placements.begin(), m_placements.end(), topLeft) != m_placements.end())
        return;
    const auto& request = m_store->globalCaptureRequest();
    if (!request || !request->asTimeBlockNote())
        return;
    m_usesRememberedPosition = true;
    if (QScreen* screen = m_panel->screen())
        m_targetScreen = screen;
    m_positions.save(topLeft);
}
