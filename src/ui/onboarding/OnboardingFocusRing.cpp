#include "ui/onboarding/OnboardingFocusRing.h"

#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"

#include <QEvent>
#include <QPainter>

OnboardingFocusRing* OnboardingFocusRing::attach(QWidget* control, QMargins outset)
{
    if (!control || !control->parentWidget())
        return nullptr;
    return new OnboardingFocusRing(control, outset);
}

OnboardingFocusRing::OnboardingFocusRing(QWidget* control, QMargins outset)
    : QWidget(control->parentWidget())
    , m_control(control)
    , m_outset(outset)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    control->installEventFilter(this);
    hide();
}

bool OnboardingFocusRing::eventFilter(QObject* watched, QEvent* event)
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

void OnboardingFocusRing::follow()
{
    if (!m_control || !m_control->hasFocus() || !m_control->isVisible()) {
        hide();
        return;
    }
    setGeometry(m_control->geometry().marginsAdded(m_outset));
    show();
    raise();
    update();
}

void OnboardingFocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ShellPainting::strokeRounded(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, AppColor::controlFocus());
}
