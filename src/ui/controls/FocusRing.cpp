#include "ui/controls/FocusRing.h"

#include "ui/style/AppColor.h"

#include <QPainter>
#include <QString>
#include <QWidget>

const QColor& FocusRing::color() { return AppColor::temporalSignal(); }

void FocusRing::stroke(QPainter& painter, const QRectF& bounds, qreal radius)
{
    const qreal half = width / 2;
    const QRectF ring = bounds.adjusted(half, half, -half, -half);
    if (ring.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(), width));
    painter.setBrush(Qt::NoBrush);
    const qreal r = std::max<qreal>(0, radius - half);
    painter.drawRoundedRect(ring, r, r);
    painter.restore();
}

bool FocusRing::shows(const QWidget* widget)
{
    return widget && widget->hasFocus() && widget->focusPolicy() != Qt::NoFocus;
}

void FocusRing::paint(QPainter& painter, const QWidget* widget, const QRectF& bounds, qreal radius)
{
    if (shows(widget))
        stroke(painter, bounds, radius);
}

QString FocusRing::styleSheet(const char* type, int radius)
{
    const QString name = QString::fromLatin1(type);
    return QStringLiteral("%1 { border: %2px solid transparent; border-radius: %3px; }"
                          " %1:focus { border-color: %4; }")
        .arg(name, QString::number(int(width)), QString::number(radius), color().name());
}
