#include "ui/notch/NotchPainting.h"
#include "ui/controls/BlurredShadow.h"

#include "core/notch/NotchGeometry.h"
#include "ui/notch/NotchControls.h"
#include "ui/style/AppColor.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

QColor alpha(QColor c, double opacity)
{
    c.setAlphaF(float(std::clamp(c.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

// One horizontal or vertical box pass over premultiplied ARGB rows.
void boxPass(QImage& image, int half, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int stride = image.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<quint32*>(image.bits());
    std::vector<quint32> line(length);
    const int window = 2 * half + 1;
    for (int l = 0; l < lines; ++l) {
        quint32* start = horizontal ? bits + qint64(l) * stride : bits + l;
        const qint64 step = horizontal ? 1 : stride;
        for (int i = 0; i < length; ++i)
            line[i] = start[i * step];
        int sum[4] = { 0, 0, 0, 0 };
        const auto add = [&](int index, int sign) {
            if (index < 0 || index >= length)
                return;
            const quint32 v = line[index];
            sum[0] += sign * int(v >> 24);
            sum[1] += sign * int((v >> 16) & 0xff);
            sum[2] += sign * int((v >> 8) & 0xff);
            sum[3] += sign * int(v & 0xff);
        };
        for (int i = -half; i <= half; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            start[i * step] = (quint32(sum[0] / window) << 24) | (quint32(sum[1] / window) << 16)
                | (quint32(sum[2] / window) << 8) | quint32(sum[3] / window);
            add(i + half + 1, 1);
            add(i - half, -1);
        }
    }
}

} // namespace

namespace NotchPainting {

void statusDot(QPainter& p, const QPointF& centre, const QColor& colour, const QColor& aura, double diameter)
{
    p.save();
    p.setPen(Qt::NoPen);
    if (aura.alpha() > 0) {
        // The aura: the dot's shadow of radius 2.5, not moved.
        QPainterPath shape;
        shape.addEllipse(centre, diameter / 2, diameter / 2);
        BlurredShadow::paint(p, shape, BlurredShadow::Look { aura, 2.5, QPointF() });
    }
    p.setBrush(colour);
    p.drawEllipse(centre, diameter / 2, diameter / 2);
    p.restore();
}

void blur(QImage& image, double radius)
{
    if (radius <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of this half width approximate a Gaussian of sigma radius / 2.
    const int half = std::max(1, int(std::lround(radius / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, half, true);
        boxPass(image, half, false);
    }
}

QColor TickScale::colour(int index) const
{
    const int count = NotchTickRules::tickCount(rhythm, tickCountOverride);
    const int marker = NotchTickRules::marker(count, markerIndex);
    switch (NotchTickRules::colour(rhythm, index, marker)) {
    case NotchTickRules::Colour::marker:
        return notchToneColor(NotchTickRules::markerTone(rhythm));
    case NotchTickRules::Colour::near:
        return alpha(AppColor::textFaint(), 0.8);
    case NotchTickRules::Colour::far:
        return alpha(AppColor::textFaint(), 0.4);
    case NotchTickRules::Colour::elapsed:
        return alpha(AppColor::temporalSignalMuted(), 0.78);
    case NotchTickRules::Colour::faint:
        break;
    }
    return alpha(AppColor::textFaint(), 0.46);
}

void TickScale::paint(QPainter& p, const QRectF& frame) const
{
    const int count = NotchTickRules::tickCount(rhythm, tickCountOverride);
    const int marker = NotchTickRules::marker(count, markerIndex);
    const double spacing = NotchTickRules::spacing(rhythm, compact);
    // The fixed row: every tick 1 wide but the marker (3), centred in the frame.
    double rowWidth = (count - 1) * spacing;
    for (int i = 0; i < count; ++i)
        rowWidth += i == marker ? 3 : 1;
    double x = frame.center().x() - rowWidth / 2;
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double w = i == marker ? 3 : 1;
        const double h = NotchTickRules::height(rhythm, compact, std::abs(i - marker));
        const double cx = distributesTicks ? frame.left() + NotchDistributedScaleGeometry::tickCenterX(i, count, frame.width())
                                           : x + w / 2;
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(cx - w / 2, frame.center().y() - h / 2, w, h), w / 2, w / 2);
        p.fillPath(capsule, colour(i));
        x += w + spacing;
    }
    p.restore();
}

void timeLabels(QPainter& p, const QRectF& row, const QString& start, const QString& current, const QString& end)
{
    p.save();
    p.setFont(NotchFonts::mono(10, QFont::Normal));
    p.setPen(AppColor::textFaint());
    p.drawText(row, Qt::AlignVCenter | Qt::AlignLeft, start);
    p.drawText(row, Qt::AlignVCenter | Qt::AlignHCenter, current);
    p.drawText(row, Qt::AlignVCenter | Qt::AlignRight, end);
    p.restore();
}

void GlintRail::paint(QPainter& p, const QPointF& origin) const
{
    struct Look {
        QColor rail, tail, accent;
        double peak, glow, halo;
    };
    Look look;
    switch (rhythm) {
    case NotchScaleRhythm::recording:
        look = { alpha(AppColor::textSecondary(), 0.2), AppColor::textFaint(), AppColor::notchRecordingAccent(), 0.82,
            0.42, 0.3 };
        break;
    case NotchScaleRhythm::focus:
        look = { alpha(AppColor::temporalSignalMuted(), 0.28), AppColor::temporalSignalMuted(),
            AppColor::notchFocusAccent(), 0.72, 0.5, 0 };
        break;
    case NotchScaleRhythm::breakTime:
        look = { alpha(AppColor::warning(), 0.16), AppColor::warning(), alpha(AppColor::warning(), 0.72), 0.68, 0.34,
            0 };
        break;
    }
    const NotchGlintGeometry& g = geometry;
    const double x = g.highlightX(position);
    const double cy = origin.y() + 5;
    const auto highlight = [&](double left, double width) {
        QLinearGradient gradient(QPointF(left, 0), QPointF(left + width, 0));
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(0.2, alpha(look.tail, 0.28));
        gradient.setColorAt(0.5, alpha(AppColor::textSecondary(), 0.52));
        gradient.setColorAt(0.7, alpha(AppColor::textPrimary(), look.peak));
        gradient.setColorAt(0.88, alpha(AppColor::textSecondary(), 0.26));
        gradient.setColorAt(1, Qt::transparent);
        return gradient;
    };
    p.save();
    p.setClipRect(QRectF(origin, QSizeF(g.railWidth, 10)));
    p.setPen(Qt::NoPen);
    // 1. The rail.
    QLinearGradient rail(QPointF(origin.x(), 0), QPointF(origin.x() + g.railWidth, 0));
    rail.setColorAt(0, alpha(look.rail, 0.45));
    rail.setColorAt(1.0 / 3, look.rail);
    rail.setColorAt(2.0 / 3, look.rail);
    rail.setColorAt(1, alpha(look.rail, 0.45));
    p.fillRect(QRectF(origin.x(), cy - g.railHeight / 2, g.railWidth, g.railHeight), rail);
    // 2. The glow, softened: drawn at a small scale on its own image and blurred.
    {
        const double left = origin.x() + x - (g.glowWidth - g.highlightWidth) / 2;
        const int pad = 4;
        QImage glow(int(std::ceil(g.glowWidth)) + 2 * pad, int(std::ceil(g.glowHeight)) + 2 * pad,
            QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        {
            QPainter gp(&glow);
            gp.fillRect(QRectF(pad, pad, g.glowWidth, g.glowHeight), highlight(pad, g.glowWidth));
        }
        blur(glow, 1.6);
        p.setOpacity(look.glow);
        p.drawImage(QPointF(left - pad, cy - g.glowHeight / 2 - pad), glow);
        p.setOpacity(1);
    }
    // 3. The halo (recording only is visible): a round gradient cut to its 22 x 9 frame, softened.
    if (look.halo > 0) {
        const double haloLeft = origin.x() + x - 6;
        const int pad = 4;
        QImage halo(22 + 2 * pad, 9 + 2 * pad, QImage::Format_ARGB32_Premultiplied);
        halo.fill(Qt::transparent);
        {
            QPainter hp(&halo);
            QRadialGradient gradient(QPointF(pad + 11, pad + 4.5), 11);
            gradient.setColorAt(0, alpha(look.accent, look.halo));
            gradient.setColorAt(0.48, alpha(look.accent, 0.28 * look.halo));
            gradient.setColorAt(1, Qt::transparent);
            hp.fillRect(QRectF(pad, pad, 22, 9), gradient);
        }
        blur(halo, 1.2);
        p.drawImage(QPointF(haloLeft - pad, cy - 4.5 - pad), halo);
    }
    // 4. The highlight.
    const double left = origin.x() + x;
    p.fillRect(QRectF(left, cy - g.highlightHeight / 2, g.highlightWidth, g.highlightHeight),
        highlight(left, g.highlightWidth));
    // 5. The accent dot at its right end.
    const QPointF dot(left + g.highlightWidth - g.accentDiameter / 2, cy);
    QPainterPath dotShape;
    dotShape.addEllipse(dot, g.accentDiameter / 2, g.accentDiameter / 2);
    BlurredShadow::paint(p, dotShape, BlurredShadow::Look { alpha(look.accent, 0.7), 1, QPointF() });
    p.setPen(Qt::NoPen);
    p.setBrush(look.accent);
    p.drawEllipse(dot, g.accentDiameter / 2, g.accentDiameter / 2);
    p.restore();
}

QImage reminderLight(const QSize& size, const QPointF& origin, const NotchReminderLightPhase& phase, qreal dpr)
{
    // Drawn at half resolution: the radius-9 blur leaves no detail a full-size frame would
    // keep, and a quarter of the pixels keeps a frame well inside its budget.
    const qreal scale = dpr * 0.5;
    QImage image((QSizeF(size) * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double w = size.width();
    const double h = size.height();
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        if (phase.progress < 1) {
            const double radius = w * phase.progress * 1.12 + 8;
            QPainterPath arc;
            const double from = 0.12;
            const double to = 0.97 * std::numbers::pi;
            // Qt counts degrees counter-clockwise with y up; in y-down terms increasing
            // angles run clockwise on screen, which is a negative sweep here.
            const QRectF box(origin.x() - radius, origin.y() - radius, 2 * radius, 2 * radius);
            arc.arcMoveTo(box, -from * 180 / std::numbers::pi);
            arc.arcTo(box, -from * 180 / std::numbers::pi, -(to - from) * 180 / std::numbers::pi);
            const struct {
                double width, opacity;
            } strokes[] = { { 68, 0.09 }, { 32, 0.16 }, { 12, 0.29 }, { 2, 0.64 } };
            for (const auto& s : strokes) {
                QPen pen(alpha(AppColor::temporalSignal(), s.opacity * phase.waveOpacity), s.width);
                pen.setCapStyle(Qt::RoundCap);
                pen.setJoinStyle(Qt::MiterJoin);
                pen.setMiterLimit(10);
                p.strokePath(arc, pen);
            }
        }
        QLinearGradient base(QPointF(0, 0), QPointF(w, 0));
        base.setColorAt(0, Qt::transparent);
        base.setColorAt(0.38, alpha(AppColor::temporalSignal(), 0.23));
        base.setColorAt(0.78, alpha(AppColor::temporalSignal(), 0.55));
        base.setColorAt(1, Qt::transparent);
        p.fillRect(QRectF(24, h - 2, std::max(w - 48, 0.0), 2), base);
    }
    blur(image, 9 * scale);
    return image;
}

} // namespace NotchPainting
