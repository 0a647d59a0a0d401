#include "ui/onboarding/MovieFrameSurface.h"

#include <QPainter>
#include <QVideoSink>

#include <algorithm>
#include <utility>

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
    , m_converter(new QObject)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_converting.setObjectName(QStringLiteral("movie frames"));
    m_converter->moveToThread(&m_converting);
    m_converting.start();
    // Frames come as the sink receives them; the newest one goes on to be converted.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame;
        ++m_frameSerial;
        if (!frame.isValid()) {
            // No frame (the player stopped): black, and no picture still on its way shows.
            m_clearedSerial = m_frameSerial;
            m_painted = QImage();
            update();
            return;
        }
        requestPicture();
    }, Qt::QueuedConnection);
}

MovieFrameSurface::~MovieFrameSurface()
{
    // The thread ends after the conversion it is doing: nothing it posts outlives the surface.
    m_converting.quit();
    m_converting.wait();
    delete m_converter;
}

void MovieFrameSurface::requestPicture()
{
    if (!m_frame.isValid())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize fitted = m_frame.size().scaled(size() * ratio, Qt::KeepAspectRatio);
    QMutexLocker lock(&m_waitingLock);
    m_waitingFrame = m_frame;
    m_waitingSize = fitted;
    m_waitingRatio = ratio;
    m_waitingSerial = m_frameSerial;
    if (m_conversionQueued)
        return; // the queued conversion takes this frame instead
    m_conversionQueued = true;
    QMetaObject::invokeMethod(m_converter, [this] { convertNewest(); }, Qt::QueuedConnection);
}

void MovieFrameSurface::convertNewest()
{
    QVideoFrame frame;
    QSize size;
    qreal ratio = 1;
    quint64 serial = 0;
    {
        QMutexLocker lock(&m_waitingLock);
        frame = std::exchange(m_waitingFrame, QVideoFrame());
        size = m_waitingSize;
        ratio = m_waitingRatio;
        serial = m_waitingSerial;
        m_conversionQueued = false;
    }
    QImage image = pixels(frame, size);
    if (image.isNull())
        return;
    image.setDevicePixelRatio(ratio);
    QMetaObject::invokeMethod(this, [this, image = std::move(image), serial] {
        if (serial <= m_clearedSerial)
            return;
        m_painted = image;
        update();
        Q_EMIT pictureReady();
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
    if (m_painted.isNull())
        return;
    QSizeF shown = m_painted.deviceIndependentSize();
    const bool current = m_painted.size() == m_frame.size().scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatio);
    // Until the picture at a new size is ready, the last one is drawn fitted to it.
    if (!current)
        shown = shown.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QPointF at((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    if (current)
        painter.drawImage(at, m_painted);
    else
        painter.drawImage(QRectF(at, shown), m_painted);
}

void MovieFrameSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    requestPicture();
}
