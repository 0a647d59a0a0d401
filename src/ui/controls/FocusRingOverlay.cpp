#include "ui/controls/FocusRingOverlay.h"
#include "ui/controls/FocusRing.h"

#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"

#include <QEvent>
#include <QPainter>

FocusRingOverlay* FocusRingOverlay::attach(QWidget* control, QMargins outset, qreal radius)
{
    if (!control || !control->parentWidget())
        return nullptr;
    return new FocusRingOverlay(control, outset, radius);
}

FocusRingOverlay::FocusRingOverlay(QWidget* control, QMargins outset, qreal radius)
    : QWidget(control->parentWidget())
    , m_control(control)
    , m_outset(outset)
    , m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    control->installEventFilter(this);
    hide();
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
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
    setGeometry(m_control->geometry().marginsAdded(m_outset));
    show();
    raise();
    update();
}

void FocusRingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FocusRing::stroke(painter, QRectF(rect()), m_radius);
}
