#include "ui/onboarding/MovieFrameSurface.h"

#include <QPainter>
#include <QVideoSink>

#include <algorithm>

namespace {

struct Coefficients {
    int rv, gu, gv, bu; // scaled by 1024, for Y, U and V in their studio range
};

Coefficients coefficients(const QVideoFrameFormat& format)
{
    if (format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709)
        return { 1836, 218, 546, 2163 };
    return { 1634, 401, 832, 2066 };
}

inline uchar clamped(int value) { return uchar(std::clamp(value, 0, 255)); }

} // namespace

MovieFrameSurface::MovieFrameSurface(QWidget* parent)
    : QWidget(parent)
    , m_sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Frames come as the sink receives them; the newest one is painted at the next paint.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame;
        update();
    }, Qt::QueuedConnection);
}

QImage MovieFrameSurface::pixels(QVideoFrame frame, const QSize& size)
{
    if (!frame.isValid() || size.isEmpty() || !frame.map(QVideoFrame::ReadOnly))
        return {};
    const QVideoFrameFormat format = frame.surfaceFormat();
    const int width = frame.width();
    const int height = frame.height();
    QImage out;
    const QImage::Format direct = QVideoFrameFormat::imageFormatFromPixelFormat(format.pixelFormat());
    if (direct != QImage::Format_Invalid) {
        const QImage whole(frame.bits(0), width, height, frame.bytesPerLine(0), direct);
        out = whole.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
    } else {
        const auto pf = format.pixelFormat();
        const bool planar = pf == QVideoFrameFormat::Format_YUV420P || pf == QVideoFrameFormat::Format_YV12;
        const bool semiPlanar = pf == QVideoFrameFormat::Format_NV12 || pf == QVideoFrameFormat::Format_NV21;
        if (planar || semiPlanar) {
            const Coefficients k = coefficients(format);
            out = QImage(size, QImage::Format_RGB32);
            const uchar* luma = frame.bits(0);
            const int lumaStride = frame.bytesPerLine(0);
            const uchar* first = frame.bits(1);
            const int firstStride = frame.bytesPerLine(1);
            const uchar* second = planar ? frame.bits(2) : nullptr;
            const int secondStride = planar ? frame.bytesPerLine(2) : 0;
            const bool swapped = pf == QVideoFrameFormat::Format_YV12 || pf == QVideoFrameFormat::Format_NV21;
            for (int y = 0; y < size.height(); ++y) {
                const int sy = int(qint64(y) * height / size.height());
                auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
                const uchar* lumaRow = luma + qint64(sy) * lumaStride;
                const uchar* firstRow = first + qint64(sy / 2) * firstStride;
                const uchar* secondRow = planar ? second + qint64(sy / 2) * secondStride : nullptr;
                for (int x = 0; x < size.width(); ++x) {
                    const int sx = int(qint64(x) * width / size.width());
                    int u;
                    int v;
                    if (planar) {
                        u = firstRow[sx / 2];
                        v = secondRow[sx / 2];
                    } else {
                        u = firstRow[(sx / 2) * 2];
                        v = firstRow[(sx / 2) * 2 + 1];
                    }
                    if (swapped)
                        std::swap(u, v);
                    const int c = (lumaRow[sx] - 16) * 1192;
                    const int d = u - 128;
                    const int e = v - 128;
                    row[x] = qRgb(clamped((c + k.rv * e) >> 10), clamped((c - k.gu * d - k.gv * e) >> 10),
                        clamped((c + k.bu * d) >> 10));
                }
            }
        }
    }
    frame.unmap();
    return out;
}

void MovieFrameSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isValid())
        return;
    const QSize fitted = m_frame.size().scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatio);
    QImage image = pixels(m_frame, fitted);
    if (image.isNull())
        return;
    image.setDevicePixelRatio(devicePixelRatioF());
    const QSizeF shown = QSizeF(fitted) / devicePixelRatioF();
    painter.drawImage(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), image);
    m_painted = image;
}
