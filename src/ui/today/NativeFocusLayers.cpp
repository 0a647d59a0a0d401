#include "ui/today/NativeFocusLayers.h"

#include "ui/style/AppKitColor.h"

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

} // namespace

NativeFocusAppearance NativeFocusAppearance::make(FocusSessionSource source, bool isSelected)
{
    if (source == FocusSessionSource::manual)
        return isSelected ? NativeFocusAppearance { true, std::nullopt, 2, 1, 0.95 }
                          : NativeFocusAppearance { true, std::nullopt, 1, 0.92, 0.82 };
    const QVector<double> dashes { 3, 3 };
    return isSelected ? NativeFocusAppearance { false, dashes, 2, 1, 0 }
                      : NativeFocusAppearance { false, dashes, 1.5, 0.82, 0 };
}

void NativeFocusLayer::apply(const QRectF& frame, bool isSelected)
{
    m_frame = frame;
    m_isSelected = isSelected;
    m_appearance = NativeFocusAppearance::make(source, isSelected);
    m_zPosition = 10;
}

void NativeFocusLayer::paint(QPainter& painter) const
{
    if (m_frame.width() <= 0 || m_frame.height() <= 0)
        return;
    const double inset = m_isSelected ? 1 : 0.5;
    const QRectF shape = m_frame.adjusted(inset, inset, -inset, -inset);
    QPen pen(withAlpha(AppKitColor::temporalSignal(), m_appearance.strokeAlpha), m_appearance.lineWidth);
    pen.setCapStyle(source == FocusSessionSource::inferred ? Qt::RoundCap : Qt::FlatCap);
    if (m_appearance.dashPattern) {
        // Qt counts dashes in pen widths; the look is given in points.
        QVector<qreal> pattern;
        for (double length : *m_appearance.dashPattern)
            pattern.push_back(length / m_appearance.lineWidth);
        pen.setDashPattern(pattern);
    }
    painter.setPen(pen);
    painter.setBrush(m_appearance.isFilled ? QBrush(withAlpha(AppKitColor::temporalSignal(), m_appearance.fillAlpha))
                                           : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(shape, 3, 3);
}

void NativeBreakLayer::apply(const QRectF& frame)
{
    m_frame = frame;
    m_zPosition = 9;
}

void NativeBreakLayer::paint(QPainter& painter) const
{
    if (m_frame.width() <= 0 || m_frame.height() <= 0)
        return;
    painter.setPen(QPen(withAlpha(AppKitColor::textMuted(), 0.85), 1));
    painter.setBrush(withAlpha(AppKitColor::textMuted(), 0.48));
    painter.drawRoundedRect(m_frame.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}
