#include "ui/controls/AppLoadingIndicator.h"

#include "ui/style/AppColor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

AppLoadingIndicator::AppLoadingIndicator(AppControlSize controlSize, QWidget* parent)
    : QWidget(parent)
    , m_controlSize(controlSize)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    m_timer.setInterval(1000 / spokeCount);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % spokeCount;
        update();
    });
}

int AppLoadingIndicator::diameter(AppControlSize size)
{
    switch (size) {
    case AppControlSize::mini:
        return 10;
    case AppControlSize::small:
        return 16;
    case AppControlSize::regular:
        return 32;
    case AppControlSize::large:
        return 40;
    case AppControlSize::extraLarge:
        return 48;
    }
    return 32;
}

void AppLoadingIndicator::setControlSize(AppControlSize size)
{
    if (size == m_controlSize)
        return;
    m_controlSize = size;
    setFixedSize(sizeHint());
    updateGeometry();
    update();
}

QSize AppLoadingIndicator::sizeHint() const
{
    const int side = diameter(m_controlSize);
    return { side, side };
}

void AppLoadingIndicator::setTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

void AppLoadingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const qreal outer = side / 2.0;
    const qreal inner = outer * 0.45;
    const qreal spokeWidth = std::max<qreal>(1.0, side / 11.0);
    painter.translate(width() / 2.0, height() / 2.0);

    QColor color = m_tint.isValid() ? m_tint : AppColor::loadingIndicator();
    const qreal baseAlpha = color.alphaF();
    for (int i = 0; i < spokeCount; ++i) {
        // The spoke at the phase is fully lit; those behind it fade out.
        const int behind = (m_phase - i + spokeCount) % spokeCount;
        color.setAlphaF(static_cast<float>(baseAlpha * (1.0 - 0.75 * behind / (spokeCount - 1))));
        QPen pen(color, spokeWidth, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / spokeCount);
        painter.drawLine(QPointF(0, -inner), QPointF(0, -(outer - spokeWidth / 2.0)));
        painter.restore();
    }
}

void AppLoadingIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void AppLoadingIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
