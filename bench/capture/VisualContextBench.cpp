#include "capture/visual/LocalVisualContextAnalyzer.h"
#include "platform/linux/TesseractTextRecognizer.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>


namespace {

// Text needs fonts, and fonts need a GUI application (offscreen, no display). It lives until
// the process ends: destroyed among the exit handlers, after Qt's own statics, it crashed.
void ensureGuiApplication()
{
    static QGuiApplication* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "capture_bench";
    static char* argv[] = {name, nullptr};
    app = new QGuiApplication(argc, argv);
}

// A busy 1920x1200 browser window: tab strip, sidebar, and a page full of text.
QImage busyWindow()
{
    QImage image(1920, 1200, QImage::Format_RGB32);
    image.fill(QColor(0xF5, 0xF5, 0xF7));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 1920, 58), QColor(0xE8, 0xE8, 0xEC));
    painter.setPen(QColor(0x1D, 0x1D, 0x1F));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(26);
    painter.setFont(font);
    painter.drawText(QRect(32, 10, 600, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Figma"));
    font.setPixelSize(22);
    painter.setFont(font);
    for (int row = 0; row < 20; ++row)
        painter.drawText(QRect(32, 120 + row * 44, 300, 30), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("项目 %1 路线图").arg(row));
    // Body text of 14 points at the 4/3 scale of a 1,440-point window: below what any rule uses.
    font.setPixelSize(17);
    painter.setFont(font);
    for (int row = 0; row < 40; ++row)
        painter.drawText(QRect(420, 100 + row * 26, 1400, 24), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("季度规划复盘 Quarterly planning review line %1 with notes").arg(row));
    return image;
}

// Reads every line, as the analysis did before it asked for tall lines only.
class EveryLine final : public VisualTextRecognizer {
public:
    explicit EveryLine(VisualTextRecognizer& inner)
        : m_inner(inner)
    {
    }
    std::optional<std::vector<VisualTextObservation>> recognize(const QImage& image) override
    {
        return m_inner.recognize(image);
    }

private:
    VisualTextRecognizer& m_inner;
};

// One whole analysis of a screenshot: the whole-window pass for the user's projects, then
// the chrome pass; reading only the lines tall enough to count (range 1) or every line (0).
// `found` is 1 when the analysis names an identity, `name` a fingerprint of the name.
void BM_VisualContextAnalysis(benchmark::State& state)
{
    ensureGuiApplication();
    const QImage image = busyWindow();
    TesseractTextRecognizer tesseract;
    tesseract.recognize(QImage(64, 64, QImage::Format_RGB32)); // loads the models outside the timing
    EveryLine everyLine(tesseract);
    VisualTextRecognizer& recognizer = state.range(0) != 0 ? static_cast<VisualTextRecognizer&>(tesseract) : everyLine;
    const std::vector<QString> references{QStringLiteral("Nothing Like This")};
    const std::vector<QString> excluded{QStringLiteral("Google Chrome"), QString(), QStringLiteral("google-chrome")};
    std::optional<VisualIdentityEvidence> found;
    for (auto _ : state) {
        found = LocalVisualContextAnalyzer::recognizeIdentity(
            image, VisualContextContainer::general, references, excluded, recognizer);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found ? 1 : 0;
    state.counters["name"] = found ? static_cast<double>(qHash(found->name) % 1000000) : -1;
}
BENCHMARK(BM_VisualContextAnalysis)->Arg(0)->Arg(1)->ArgName("tallLinesOnly")->Unit(benchmark::kMillisecond)->Iterations(2);

// One recognition pass over the whole screenshot.
void BM_WholeWindowRecognition(benchmark::State& state)
{
    ensureGuiApplication();
    const QImage image = busyWindow();
    TesseractTextRecognizer recognizer;
    recognizer.recognize(QImage(64, 64, QImage::Format_RGB32));
    for (auto _ : state) {
        auto lines = recognizer.recognize(image);
        benchmark::DoNotOptimize(lines);
        state.counters["lines"] = lines ? static_cast<double>(lines->size()) : -1;
    }
}
BENCHMARK(BM_WholeWindowRecognition)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
