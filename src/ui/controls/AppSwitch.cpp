#include "ui/controls/AppSwitch.h"
#include "ui/controls/FocusRing.h"

#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

AppSwitch::AppSwitch(const QString& title, AppControlSize controlSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_controlSize(controlSize)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setText(title);
    setFont(AppControlSizes::labelFont(controlSize));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize AppSwitch::trackSize(AppControlSize size)
{
    switch (size) {
    case AppControlSize::mini:
        return { 26, 15 };
    case AppControlSize::small:
        return { 32, 18 };
    case AppControlSize::regular:
        return { 38, 22 };
    case AppControlSize::large:
        return { 46, 26 };
    case AppControlSize::extraLarge:
        return { 52, 30 };
    }
    return { 38, 22 };
}

void AppSwitch::setControlSize(AppControlSize size)
{
    if (size == m_controlSize)
        return;
    m_controlSize = size;
    setFont(AppControlSizes::labelFont(size));
    updateGeometry();
    update();
}

void AppSwitch::setTitleColor(const QColor& color)
{
    if (color == m_titleColor)
        return;
    m_titleColor = color;
    update();
}

QSize AppSwitch::sizeHint() const
{
    // The title and the track alone: the keyboard ring lies outside the switch.
    const QSize track = trackSize(m_controlSize);
    if (text().isEmpty())
        return track;
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(text()) + AppSpacing::x2 + track.width(), std::max(track.height(), metrics.height()) };
}

QRect AppSwitch::trackRect() const
{
    const QSize track = trackSize(m_controlSize);
    return { width() - track.width(), (height() - track.height()) / 2, track.width(), track.height() };
}

void AppSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(AppControlSizes::disabledOpacity);

    const QRect track = trackRect();
    if (!text().isEmpty()) {
        painter.setPen(m_titleColor.isValid() ? m_titleColor : AppColor::textPrimary());
        const QRect label(0, 0, track.left() - AppSpacing::x2, height());
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
    }

    FocusRing::paint(painter, this, QRectF(track), AppRadius::cornerRadius(AppRadius::pill, QRectF(track)));

    QPainterPath trackPath;
    const qreal trackRadius = AppRadius::cornerRadius(AppRadius::pill, QRectF(track));
    trackPath.addRoundedRect(QRectF(track), trackRadius, trackRadius);
    painter.fillPath(trackPath, isChecked() ? AppColor::controlToggleOn() : AppColor::controlEmphasized());

    const qreal inset = 2;
    const qreal knob = track.height() - 2 * inset;
    const qreal knobX = isChecked() ? track.right() + 1 - inset - knob : track.left() + inset;
    const QRectF knobRect(knobX, track.top() + inset, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? AppColor::textSecondary() : AppColor::textPrimary());
    painter.drawEllipse(knobRect);
}
