#include "ui/shell/GlobalCapturePanelController.h"

#include "app/preferences/PreferenceStore.h"
#include "app/store/AppStore.h"
#include "ui/shell/DesktopCompositing.h"
#include "ui/shell/GlobalCapturePanelLayout.h"
#include "ui/shell/GlobalCapturePanelView.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QVBoxLayout>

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

void GlobalCapturePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    DesktopCompositing::shapeWhereNotBlended(this, QRectF(rect()).adjusted(10, 10, -10, -10), 8);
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
    m_panel->setFixedSize(int(L::panelWidth), initialHeight);

    QScreen* screen = screenForPresentation();
    std::optional<QPointF> remembered;
    if (isNote) {
        remembered = m_positions.loadTopLeft();
        if (remembered) {
            if (QScreen* holding = screenContaining(*remembered, m_panel->size()))
                screen = holding;
        }
    }
    m_targetScreen = screen;
    m_usesRememberedPosition = remembered.has_value();

    if (screen) {
        const QRectF visible = screen->availableGeometry();
        const QPointF topLeft = remembered ? L::constrainedTopLeft(*remembered, m_panel->size(), visible)
                                           : L::centredTopLeft(m_panel->size(), visible);
        m_panel->move(topLeft.toPoint());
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
    if (!target || !L::isMeaningfulHeightChange(m_panel->height(), *target))
        return;
    m_recordsPanelMoves = false;
    const QRect old = m_panel->geometry();
    const QSizeF size(L::panelWidth, *target);
    m_panel->setFixedSize(size.toSize());
    const QPointF topLeft = m_usesRememberedPosition ? L::constrainedTopLeft(old.topLeft(), size, visible)
                                                     : L::centredTopLeft(size, visible);
    m_panel->move(topLeft.toPoint());
    m_recordsPanelMoves = true;
}

void GlobalCapturePanelController::panelMoved()
{
    if (!m_recordsPanelMoves || !m_panel)
        return;
    const auto& request = m_store->globalCaptureRequest();
    if (!request || !request->asTimeBlockNote())
        return;
    m_usesRememberedPosition = true;
    if (QScreen* screen = m_panel->screen())
        m_targetScreen = screen;
    m_positions.save(m_panel->pos());
}
