#include "ui/controls/OverlayScrollBar.h"

#include "platform/linux/desktop/ReducedMotion.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea* area)
    : QScrollBar(Qt::Vertical, area)
    , m_area(area)
    , m_model(area->verticalScrollBar())
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_hideTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("overlayScrollBar"));
    setFocusPolicy(Qt::NoFocus);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
        "QScrollBar::handle:vertical { background: #32393E; border-radius: 3px; min-height: 32px; }"
        "QScrollBar::handle:vertical:hover { background: #3E474E; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    m_opacity->setOpacity(1);
    setGraphicsEffect(m_opacity);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(hideDelayMs);
    connect(m_hideTimer, &QTimer::timeout, this, &OverlayScrollBar::fadeOut);

    connect(m_model, &QScrollBar::rangeChanged, this, [this] { mirrorRange(); });
    connect(m_model, &QScrollBar::valueChanged, this, [this](int value) {
        mirrorRange();
        if (this->value() != value)
            setValue(value);
    });
    connect(this, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_model && m_model->value() != value)
            m_model->setValue(value);
    });
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    if (auto* scroll = qobject_cast<QScrollArea*>(area); scroll && scroll->widget())
        scroll->widget()->installEventFilter(this);
    area->viewport()->setMouseTracking(true);
    mirrorRange();
    place();
    hide();
}

bool OverlayScrollBar::isShown() const { return isVisible() && m_opacity->opacity() > 0; }

void OverlayScrollBar::mirrorRange()
{
    if (!m_model)
        return;
    setRange(m_model->minimum(), m_model->maximum());
    setPageStep(m_model->pageStep());
    setSingleStep(m_model->singleStep());
    if (maximum() <= minimum())
        hide();
    else if (m_hideTimer->isActive() && !isVisible())
        hold(); // a flash asked for while there was nothing to scroll yet, as a zoom grows the day
}

void OverlayScrollBar::place()
{
    const QRect viewport = m_area->viewport()->geometry();
    setGeometry(viewport.right() + 1 - width, viewport.top(), width, viewport.height());
    raise();
}

void OverlayScrollBar::hold()
{
    if (maximum() <= minimum())
        return;
    if (m_fade) {
        m_fade->stop();
        m_fade->deleteLater();
        m_fade = nullptr;
    }
    m_opacity->setOpacity(1);
    if (!isVisible()) {
        place();
        show();
    }
}

void OverlayScrollBar::flash()
{
    hold();
    m_hideTimer->start();
}

void OverlayScrollBar::hideLater()
{
    if (isVisible())
        m_hideTimer->start();
}

bool OverlayScrollBar::isKept() const { return m_pointerOnBar || isSliderDown() || m_pointerAtEdge; }

void OverlayScrollBar::fadeOut()
{
    if (!isVisible())
        return;
    if (isKept()) {
        m_hideTimer->start();
        return;
    }
    if (ReducedMotion::isReduced()) {
        hide();
        return;
    }
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(fadeMs);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { m_opacity->setOpacity(value.toDouble()); });
    QVariantAnimation* fade = m_fade;
    connect(m_fade, &QVariantAnimation::finished, this, [this, fade] {
        if (m_fade != fade)
            return;
        m_fade = nullptr;
        fade->deleteLater();
        hide();
        m_opacity->setOpacity(1);
    });
    m_fade->start();
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && maximum() > minimum()) {
        // Scrolling by hand shows where the view stands; a scroll made by the program does not.
        const bool zooms
            = m_controlWheelZooms && (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier);
        if (!zooms)
            flash();
    }
    QWidget* viewport = m_area->viewport();
    if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        place();
    } else if (watched == viewport && event->type() == QEvent::Resize) {
        place();
    } else if (auto* widget = qobject_cast<QWidget*>(watched);
               widget && (widget == viewport || viewport->isAncestorOf(widget))) {
        // The content covers the viewport: its moves count as the viewport's.
        if (event->type() == QEvent::MouseMove) {
            // The pointer at the edge brings the bar, as it does an overlay scroller.
            const auto* move = static_cast<QMouseEvent*>(event);
            // A move the content receives is not on the bar, whatever enter and leave said
            // when the bar came up under the pointer.
            m_pointerOnBar = false;
            const QPoint at = widget->mapTo(viewport, move->position().toPoint());
            const bool atEdge = at.x() >= viewport->width() - width;
            if (atEdge != m_pointerAtEdge) {
                m_pointerAtEdge = atEdge;
                if (atEdge)
                    hold();
                else
                    hideLater();
            }
        } else if (event->type() == QEvent::Leave && m_pointerAtEdge) {
            m_pointerAtEdge = false;
            hideLater();
        }
    }
    return QScrollBar::eventFilter(watched, event);
}

void OverlayScrollBar::enterEvent(QEnterEvent* event)
{
    QScrollBar::enterEvent(event);
    m_pointerOnBar = true;
    hold();
}

void OverlayScrollBar::leaveEvent(QEvent* event)
{
    QScrollBar::leaveEvent(event);
    m_pointerOnBar = false;
    hideLater();
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    QScrollBar::mouseReleaseEvent(event);
    hideLater();
}
