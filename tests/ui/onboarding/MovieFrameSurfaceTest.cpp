// A movie frame's picture as the CPU paints it: each decoder layout the movies come in gives
// the colours its samples stand for, at the size asked for.
#include "ui/onboarding/MovieFrameSurface.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Sample {
    const char* what;
    uchar y, u, v;
    QRgb expected;
};

// A 4 × 2 frame of one colour in `format`.
QVideoFrame filled(QVideoFrameFormat::PixelFormat format, const Sample& s)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(4, 2), format));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    std::memset(frame.bits(0), s.y, size_t(frame.mappedBytes(0)));
    if (format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21) {
        uchar* chroma = frame.bits(1);
        const bool swapped = format == QVideoFrameFormat::Format_NV21;
        for (int i = 0; i + 1 < frame.mappedBytes(1); i += 2) {
            chroma[i] = swapped ? s.v : s.u;
            chroma[i + 1] = swapped ? s.u : s.v;
        }
    } else {
        const bool swapped = format == QVideoFrameFormat::Format_YV12;
        std::memset(frame.bits(1), swapped ? s.v : s.u, size_t(frame.mappedBytes(1)));
        std::memset(frame.bits(2), swapped ? s.u : s.v, size_t(frame.mappedBytes(2)));
    }
    frame.unmap();
    return frame;
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

TEST(MovieFrameSurfaceTest, EachDecoderLayoutGivesTheColoursOfItsSamples)
{
    // Studio-range samples (BT.601, the default without a colour space).
    const std::vector<Sample> samples {
        { "white", 235, 128, 128, qRgb(255, 255, 255) },
        { "black", 16, 128, 128, qRgb(0, 0, 0) },
        { "red", 81, 90, 240, qRgb(255, 0, 0) },
        { "blue", 41, 240, 110, qRgb(0, 0, 255) },
    };
    for (const auto format : { QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_YV12,
             QVideoFrameFormat::Format_NV12, QVideoFrameFormat::Format_NV21 }) {
        for (const Sample& s : samples) {
            SCOPED_TRACE(std::string(s.what) + " in layout " + std::to_string(int(format)));
            const QVideoFrame frame = filled(format, s);
            ASSERT_TRUE(frame.isValid());
            const QImage image = MovieFrameSurface::pixels(frame, QSize(8, 4));
            ASSERT_EQ(image.size(), QSize(8, 4));
            EXPECT_TRUE(near(image.pixel(0, 0), s.expected) && near(image.pixel(7, 3), s.expected))
                << std::hex << image.pixel(0, 0) << " for " << s.expected;
        }
    }
    EXPECT_TRUE(MovieFrameSurface::pixels(QVideoFrame(), QSize(8, 4)).isNull()) << "no frame, no picture";
}

// Hands `frame` to the surface as the player does, and delivers it.
void receive(MovieFrameSurface& surface, const QVideoFrame& frame)
{
    surface.sink()->setVideoFrame(frame);
    QCoreApplication::sendPostedEvents(&surface, QEvent::MetaCall);
}

// Waits, without painting or running the event loop, until the surface's picture is `colour`:
// only what the surface was sent from elsewhere is delivered meanwhile.
bool waitForPicture(MovieFrameSurface& surface, QRgb colour)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents(&surface, QEvent::MetaCall);
        const QImage& picture = surface.painted();
        if (!picture.isNull() && near(picture.pixel(0, 0), colour))
            return true;
        QThread::msleep(5);
    }
    return false;
}

const Sample red { "red", 81, 90, 240, qRgb(255, 0, 0) };
const Sample blue { "blue", 41, 240, 110, qRgb(0, 0, 255) };
const Sample white { "white", 235, 128, 128, qRgb(255, 255, 255) };

// The picture is made while the GUI thread does other things (here: never paints), from the
// newest of the frames that came meanwhile, at the size the surface paints it.
TEST(MovieFrameSurfaceTest, TheNewestFramesPictureIsMadeAwayFromPainting)
{
    QWidget window;
    window.resize(100, 100);
    auto& surface = *new MovieFrameSurface(&window);
    surface.resize(80, 40);
    window.show();
    receive(surface, filled(QVideoFrameFormat::Format_YUV420P, red));
    receive(surface, filled(QVideoFrameFormat::Format_NV12, white));
    receive(surface, filled(QVideoFrameFormat::Format_YUV420P, blue));
    ASSERT_TRUE(waitForPicture(surface, blue.expected));
    EXPECT_EQ(surface.painted().size(), QSize(80, 40) * surface.devicePixelRatioF());

    // A new size gives a picture of the same frame at that size.
    surface.resize(40, 40);
    QDeadlineTimer deadline(10000);
    while (surface.painted().width() != 40 * surface.devicePixelRatioF() && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents(&surface, QEvent::MetaCall);
        QThread::msleep(5);
    }
    EXPECT_EQ(surface.painted().size(), QSize(40, 20) * surface.devicePixelRatioF());
    EXPECT_TRUE(near(surface.painted().pixel(0, 0), blue.expected));

    // The player stopped: black at once, until the next frame.
    receive(surface, QVideoFrame());
    EXPECT_TRUE(surface.painted().isNull());
    receive(surface, filled(QVideoFrameFormat::Format_YUV420P, red));
    EXPECT_TRUE(waitForPicture(surface, red.expected));
}

} // namespace
