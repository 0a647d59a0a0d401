#include "capture/FakeActivityEventRepository.h"
#include "capture/X11TestDesktop.h"

#include "capture/ActivityCaptureService.h"
#include "core/visual/VisualContextMetadata.h"
#include "capture/visual/VisualEvidencePreviewStore.h"
#include "platform/linux/LinuxActivitySampler.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "platform/linux/X11WindowImageSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

// Gives a window fixed pixels: the image becomes its background, which the server itself
// draws, so no client has to answer expose events.
void paint(xcb_window_t window, const QImage& source)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, window, image.width(), image.height());
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Row bands keep each request under the server's maximum request size.
    const int rowsPerRequest = std::max(1, 60000 / static_cast<int>(image.bytesPerLine()));
    for (int y = 0; y < image.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, image.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, image.width(), rows, 0, y, 0, screen->root_depth,
            static_cast<uint32_t>(image.bytesPerLine() * rows), image.constScanLine(y));
    }
    const uint32_t value = pixmap;
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &value);
    xcb_clear_area(c, 0, window, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

QImage browserWindow(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xF5, 0xF5, 0xF7));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), 44), QColor(0xE8, 0xE8, 0xEC));
    painter.setPen(QColor(0x1D, 0x1D, 0x1F));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.drawText(QRect(24, 8, 400, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Figma"));
    font.setPixelSize(28);
    painter.setFont(font);
    painter.drawText(QRect(320, 360, 800, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("季度规划复盘"));
    return image;
}

template <typename Predicate>
bool waitFor(Predicate done, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

TEST(X11WindowImageSource, ReadsAnOccludedWindowsOwnPixels)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    X11TestDesktop desktop;
    ASSERT_TRUE(desktop.isConnected());
    X11WindowImageSource images;
    if (!images.isAvailable())
        GTEST_SKIP() << "the X server has no Composite extension";
    const xcb_window_t target = desktop.openWindow(QStringLiteral("Target"), "target", "Target", 320, 200);
    QImage pattern(320, 200, QImage::Format_RGB32);
    pattern.fill(QColor(200, 30, 30));
    pattern.setPixelColor(10, 10, QColor(20, 200, 40));
    paint(target, pattern);
    const xcb_window_t cover = desktop.openWindow(QStringLiteral("Cover"), "cover", "Cover", 320, 200);
    paint(cover, QImage(320, 200, QImage::Format_RGB32));

    ASSERT_EQ(images.onScreenWindowSize(target), QSize(320, 200));
    std::optional<QImage> shot;
    ASSERT_TRUE(waitFor([&] {
        shot = images.captureWindow(target);
        return shot && shot->pixelColor(100, 100) == QColor(200, 30, 30);
    }, 3000));
    EXPECT_EQ(shot->size(), QSize(320, 200));
    EXPECT_EQ(shot->pixelColor(10, 10), QColor(20, 200, 40));

    const xcb_window_t hidden = desktop.openWindow(QStringLiteral("Hidden"), "hidden", "Hidden", 100, 100, 1, false);
    EXPECT_FALSE(images.onScreenWindowSize(hidden));
}

// The whole road on a real X server: samples of a browser-like window whose title says
// nothing, two readings 30 s apart, and the identity in the open draft's metadata.
class VisualContextOnX11 : public ::testing::TestWithParam<bool> {};

TEST_P(VisualContextOnX11, ConfirmedIdentityLandsInTheOpenDraftOnlyWithConsent)
{
    const bool consent = GetParam();
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    X11TestDesktop desktop;
    ASSERT_TRUE(desktop.isConnected());
    const xcb_window_t window = desktop.openWindow(QStringLiteral("New Tab"), "google-chrome", "google-chrome", 1440, 900);
    desktop.stack({window});
    desktop.activate(window);
    paint(window, browserWindow(QSize(1440, 900)));

    LinuxActivitySampler sampler(X11WindowSystem::Environment{qEnvironmentVariable("DISPLAY"), false});
    auto images = std::make_shared<X11WindowImageSource>();
    auto recognizer = std::make_shared<TesseractTextRecognizer>();
    LocalVisualContextAnalyzer analyzer(sampler.windowSystem(), images, recognizer);
    if (consent && !images->isAvailable())
        GTEST_SKIP() << "the X server has no Composite extension";

    auto repository = std::make_shared<FakeActivityEventRepository>();
    VisualEvidencePreviewStore previews(8, 1 << 30, std::nullopt);
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    ActivityCaptureService::Options options;
    options.isVisualContextEnabled = [&] { return consent; };
    options.clock = [&] { return now; };
    options.recordDiagnostic = [](RuntimeDiagnosticEvent) {};
    options.visualEvidencePreviews = &previews;
    options.analyzeVisualContext = [&](const VisualContextCaptureInput& input, const std::vector<QString>& ignored,
                                       const std::vector<QString>& references, const QDateTime& at, bool confirmed,
                                       LocalVisualContextAnalyzer::Completion completion) {
        analyzer.analyze(input, ignored, references, at, confirmed, std::move(completion));
    };
    ActivityCaptureService service(
        repository,
        [&](const QDateTime& at, double threshold, bool visual) {
            // A threshold no run reaches, so the server's idle time never makes this idle.
            return sampler.capture(at, 1e9 + 0 * threshold, visual);
        },
        options);

    for (int second = 0; second <= 65; second += 5) {
        now = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC).addSecs(second);
        service.captureNow();
        ASSERT_TRUE(waitFor([&] { return !analyzer.isAnalyzing(); }, 60000));
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(repository->rows.size(), 1u);
    const auto observations = VisualContextMetadata::observations(repository->rows.begin()->second.metadata);
    if (!consent) {
        EXPECT_TRUE(observations.empty());
        EXPECT_TRUE(previews.previews().empty());
        EXPECT_TRUE(analyzer.cooldown().lastClaimedAt.empty());
        return;
    }
    ASSERT_EQ(observations.size(), 1u);
    EXPECT_EQ(observations[0].evidence.name, QStringLiteral("Figma"));
    EXPECT_EQ(observations[0].evidence.role, VisualContextEvidenceRole::productIdentity);
    // First reading at 30 s waits; the second at 60 s confirms.
    EXPECT_EQ(observations[0].observedAt, QDateTime(QDate(2025, 3, 1), QTime(9, 1), Qt::UTC));
    ASSERT_EQ(previews.previews().size(), 2u);
    EXPECT_EQ(previews.previews()[0].decision, VisualEvidenceDecision::awaitingConfirmation);
    EXPECT_EQ(previews.previews()[1].decision, VisualEvidenceDecision::confirmed);
}

INSTANTIATE_TEST_SUITE_P(Consent, VisualContextOnX11, testing::Values(true, false),
    [](const auto& info) { return info.param ? std::string("on") : std::string("off"); });

} // namespace
