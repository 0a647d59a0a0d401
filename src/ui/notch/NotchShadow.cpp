#include "ui/notch/NotchShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A soft shadow loses nothing at a quarter of the resolution, and blurs sixteen times faster.
constexpr double renderScale = 0.25;

// One box pass over the alpha bytes of each row (or column), in place.
void boxPass(uchar* data, int length, int stride, int count, int step, int r, std::vector<int>& line)
{
    if (r <= 0)
        return;
    line.resize(std::size_t(length));
    const int window = 2 * r + 1;
    for (int n = 0; n < count; ++n) {
        uchar* p = data + std::ptrdiff_t(n) * step;
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = p[std::ptrdiff_t(i) * stride];
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += i >= 0 && i < length ? line[std::size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            p[std::ptrdiff_t(i) * stride] = uchar(sum / window);
            const int add = i + r + 1;
            const int drop = i - r;
            sum += (add < length ? line[std::size_t(add)] : 0) - (drop >= 0 ? line[std::size_t(drop)] : 0);
        }
    }
}

} // namespace

NotchShadow::Look NotchShadow::look(bool hardwareNotch, bool expanded, QColor backdrop)
{
    backdrop.setAlphaF(hardwareNotch ? 0.72f : 0.48f);
    return Look { backdrop, expanded ? 28.0 : 18.0, expanded ? 14.0 : 7.0 };
}

QImage NotchShadow::render(const QPainterPath& outline, const Look& look, QPointF* topLeft)
{
    // A Gaussian of sigma radius/2 in three box passes; at quarter scale the boxes shrink too.
    constexpr double scale = renderScale;
    const double sigma = look.radius / 2 * scale;
    const int box = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    const int pad = 3 * box + 2;
    const QRectF bounds = outline.boundingRect();
    const QSize size(int(std::ceil(bounds.width() * scale)) + 2 * pad, int(std::ceil(bounds.height() * scale)) + 2 * pad);
    if (size.isEmpty())
        return {};
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(pad, pad);
        p.scale(scale, scale);
        p.translate(-bounds.topLeft());
        p.fillPath(outline, Qt::black);
    }
    std::vector<int> line;
    uchar* bits = mask.bits();
    const int stride = int(mask.bytesPerLine());
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(bits, size.width(), 1, size.height(), stride, box, line);
        boxPass(bits, size.height(), stride, size.width(), 1, box, line);
    }
    QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), look.colour);
    }
    if (topLeft)
        *topLeft = bounds.topLeft() + QPointF(-pad / scale, -pad / scale + look.offsetY);
    return tinted;
}

void NotchShadow::paint(QPainter& painter, const QPainterPath& outline, const Look& look)
{
    QPointF at;
    const QImage shadow = render(outline, look, &at);
    if (shadow.isNull())
        return;
    // The opaque fill painted next covers the part under the surface.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn at four times its size: it was blurred at a quarter of the resolution.
    painter.drawImage(QRectF(at, QSizeF(shadow.size()) / renderScale), shadow, shadow.rect());
    painter.restore();
}
