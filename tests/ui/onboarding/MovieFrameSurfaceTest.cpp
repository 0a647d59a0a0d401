// A movie frame's picture as the CPU paints it: each decoder layout the movies come in gives
// the colours its samples stand for, at the size asked for.
#include "ui/onboarding/MovieFrameSurface.h"

#include <QVideoFrameFormat>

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

} // namespace
