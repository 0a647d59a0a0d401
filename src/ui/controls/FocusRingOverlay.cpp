#include "ui/controls/FocusRingOverlay.h"
#include "ui/controls/FocusRing.h"

#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"

#include <QEvent>
#include <QPainter>

FocusRingOverlay* FocusRingOverlay::attach(QWidget* control, QMargins outset, qreal radius, QWidget* host)
{
    if (!control || !control->parentWidget())
        return nullptr;
    if (!host || !host->isAncestorOf(control))
        host = control->parentWidget();
    return new FocusRingOverlay(control, host, outset, radius);
}

FocusRingOverlay::FocusRingOverlay(QWidget* control, QWidget* host, QMargins outset, qreal radius)
    : QWidget(host)
    , m_control(control)
    , m_outset(outset)
    , m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    control->installEventFilter(this);
    // The widgets between the control and the host move it too.
    for (QWidget* between = control->parentWidget(); between && between != host; between = between->parentWidget())
        between->installEventFilter(this);
    hide();
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control || (watched->isWidgetType() && static_cast<QWidget*>(watched)->isAncestorOf(m_control))) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRingOverlay::follow()
{
    if (!m_control || !FocusRing::shows(m_control) || !m_control->isVisible()) {
        hide();
        return;
    }
    const QPoint at = m_control->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(QRect(at, m_control->size()).marginsAdded(m_outset));
    show();
    raise();
    update();
}

void FocusRingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FocusRing::stroke(painter, QRectF(rect()), m_radius);
}
