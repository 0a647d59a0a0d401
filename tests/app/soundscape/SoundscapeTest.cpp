#include "app/soundscape/Biquad.h"
#include "app/soundscape/SoundscapeEngine.h"
#include "app/soundscape/SoundscapeMix.h"
#include "app/soundscape/SoundscapeMixer.h"
#include "app/soundscape/SoundscapeProfile.h"
#include "app/soundscape/StemDecoder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <thread>
#include <numbers>

namespace {

constexpr double rate = 44'100;

// The gain in dB of a filter at one frequency: the RMS of a sine after the filter has
// settled, against the sine's own.
double gainDB(const std::function<float(float)>& filter, double frequency)
{
    const int settle = 8'820;
    const int measured = 44'100;
    double in = 0;
    double out = 0;
    for (int i = 0; i < settle + measured; ++i) {
        const float x = static_cast<float>(std::sin(2 * std::numbers::pi * frequency * i / rate));
        const float y = filter(x);
        if (i >= settle) {
            in += static_cast<double>(x) * x;
            out += static_cast<double>(y) * y;
        }
    }
    return 10 * std::log10(out / in);
}

class FakeOutput : public AudioOutput {
public:
    FakeOutput(bool works, int* starts, int* stops, Failed* failed)
        : m_works(works)
        , m_starts(starts)
        , m_stops(stops)
        , m_failed(failed)
    {
    }
    bool start(Render, Failed failed) override
    {
        ++*m_starts;
        *m_failed = failed;
        return m_works;
    }
    void stop() override { ++*m_stops; }

private:
    bool m_works;
    int* m_starts;
    int* m_stops;
    Failed* m_failed;
};

StereoLoop constantLoop(float value, std::size_t frames = 1000)
{
    return StereoLoop { std::vector<float>(frames * 2, value) };
}

struct EngineRig {
    int starts = 0;
    int stops = 0;
    std::atomic<int> loads = 0;
    std::atomic<bool> loopsPresent = true;
    bool sinkWorks = true;
    AudioOutput::Failed failOutput;
    std::vector<bool> availability;
    std::vector<QPointer<QTimer>> timers;
    std::unique_ptr<SoundscapeEngine> engine;

    explicit EngineRig(bool loops = true, std::function<void()> beforeLoad = {})
        : loopsPresent(loops)
    {
        SoundscapeEngine::Dependencies d;
        d.loadStems = [this, beforeLoad]() -> std::optional<std::vector<StereoLoop>> {
            if (beforeLoad)
                beforeLoad();
            ++loads;
            if (!loopsPresent)
                return std::nullopt;
            return std::vector<StereoLoop>(5, constantLoop(0.1f));
        };
        d.makeOutput = [this] { return std::make_unique<FakeOutput>(sinkWorks, &starts, &stops, &failOutput); };
        d.timerFactory = [this] {
            auto t = std::make_unique<QTimer>();
            timers.push_back(t.get());
            return t;
        };
        engine = std::make_unique<SoundscapeEngine>(std::move(d));
        engine->setAvailabilityHandler([this](bool available) { availability.push_back(available); });
    }

    // Until the worker's decode is handed over.
    void settle()
    {
        for (QDeadlineTimer deadline(20'000); engine->isDecoding() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(engine->isDecoding());
    }
};

} // namespace

TEST(SoundscapeMix, FlowPadPositions)
{
    struct Case {
        float x, y;
        SoundscapeMix expected;
    };
    const std::vector<Case> cases {
        { 0.5f, 0.5f, { 0.62f, 0.175f, 0.175f, 0.175f, 0, 0.81f, -2, 7750 } },
        { 0, 0, { 0.62f, 0.35f, 0, 0, 0, 0.85f, -6, 3500 } },
        { 1, 1, { 0.62f, 0, 0.35f, 0.35f, 0.1575f, 0.77f, 2, 12000 } },
        { 1.4f, -0.2f, { 0.62f, 0, 0.35f, 0, 0, 0.85f, 2, 12000 } },
    };
    for (const Case& c : cases) {
        const SoundscapeMix m = SoundscapeMix::fromControl(c.x, c.y);
        const auto got = m.stemGains();
        const auto want = c.expected.stemGains();
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6) << c.x << "," << c.y << " stem " << i;
        EXPECT_NEAR(m.master, c.expected.master, 1e-6);
        EXPECT_NEAR(m.highShelfGain, c.expected.highShelfGain, 1e-5);
        EXPECT_NEAR(m.lowPassCutoff, c.expected.lowPassCutoff, 1e-2);
    }
}

TEST(SoundscapeLoops, TheLoopBoundaryIsContinuousAndRestSwells)
{
    const std::size_t frames = 352'800;
    const std::size_t overlap = 26'460;
    std::vector<float> left(frames + overlap), right(frames + overlap);
    SoundscapeProfile::profile(SoundMode::deep)
        .render(left, right, rate, SoundscapeLoops::seed(SoundMode::deep));
    const StereoLoop loop = SoundscapeLoops::simpleLoop(SoundMode::deep, rate);
    ASSERT_EQ(loop.frames(), frames);
    EXPECT_EQ(loop.samples[0], left[frames]);
    EXPECT_EQ(loop.samples[1], right[frames]);
    EXPECT_EQ(loop.samples[2 * overlap], left[overlap]);

    // The swell alone: the raw render against the same render without it.
    SoundscapeProfile rest = SoundscapeProfile::profile(SoundMode::rest);
    std::vector<float> swelling(300'000), swellingRight(300'000), flat(300'000), flatRight(300'000);
    rest.render(swelling, swellingRight, rate, 7);
    rest.swellDepth = 0;
    rest.render(flat, flatRight, rate, 7);
    const auto ratio = [&](std::size_t i) { return swelling[i] / flat[i]; };
    EXPECT_NEAR(ratio(1), 1.0, 1e-4);
    EXPECT_NEAR(ratio(static_cast<std::size_t>(6.25 * rate)), 0.65, 1e-3);
}

TEST(SoundscapeMixer, EqualizerAtTheDarkestControl)
{
    SoundscapeMixer lowPassOnly;
    lowPassOnly.setFilters(3500, 0);
    EXPECT_NEAR(gainDB([&](float x) { return lowPassOnly.filterLeft(x); }, 3500), -3.0, 0.5);
    EXPECT_NEAR(gainDB([&](float x) { return lowPassOnly.filterLeft(x); }, 200), 0.0, 0.2);

    // The shelf band alone reaches its -6 dB from 16 kHz on.
    Biquad shelf;
    shelf.setCoefficients(Biquad::highShelf(7000, -6, rate));
    for (double frequency : { 16'000.0, 18'000.0, 20'000.0 }) {
        shelf.reset();
        EXPECT_NEAR(gainDB([&](float x) { return shelf.process(x); }, frequency), -6.0, 0.5) << frequency;
    }
    shelf.reset();
    EXPECT_NEAR(gainDB([&](float x) { return shelf.process(x); }, 300), 0.0, 0.3);
}

TEST(SoundscapeMixer, StemsStartTogetherAfterTheLeadAndGainsRamp)
{
    SoundscapeMixer mixer;
    std::vector<StereoLoop> stems;
    for (float v : { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f })
        stems.push_back(constantLoop(v));
    mixer.setStems(std::move(stems));
    SoundscapeMixerState state;
    state.renderer = SoundscapeMixerState::Renderer::layered;
    state.layerStart = 1;
    state.mix = { 1, 0, 0, 0, 0, 1, 0, 20'000 };
    mixer.publish(state);
    const int lead = static_cast<int>(std::lround(0.12 * rate));
    std::vector<float> out(2 * (lead + 4096));
    mixer.render(out.data(), lead + 4096);
    EXPECT_EQ(out[2 * (lead - 1)], 0.0f);
    EXPECT_GT(out[2 * lead + 2 * 4000], 0.05f);

    // A simple loop plays at full level from its first frame.
    const StereoLoop simple = constantLoop(0.25f, 10);
    state.renderer = SoundscapeMixerState::Renderer::simple;
    state.simple = &simple;
    mixer.publish(state);
    std::vector<float> block(2 * 32);
    mixer.render(block.data(), 32);
    EXPECT_EQ(block[0], 0.25f);
    EXPECT_EQ(block[63], 0.25f);
}

TEST(SoundscapeEngine, FlowFadesInAndOutAndStopsLater)
{
    EngineRig rig;
    SoundscapeEngine& e = *rig.engine;
    e.play(SoundMode::flow);
    rig.settle();
    EXPECT_EQ(e.renderer(), SoundscapeEngine::Renderer::layeredFocus);
    EXPECT_FLOAT_EQ(e.smoothingFactor(), 0.05f);
    ASSERT_NE(e.smoothingTimer(), nullptr);
    EXPECT_EQ(e.smoothingTimer()->interval(), 30);
    e.advanceMix();
    EXPECT_NEAR(e.currentMix().basePad, 0.62f * 0.05f, 1e-6);
    for (int i = 0; i < 400; ++i)
        e.advanceMix();
    EXPECT_EQ(e.currentMix(), SoundscapeMix::fromControl(0.5f, 0.5f));
    EXPECT_FALSE(e.smoothingTimer()->isActive());

    e.stop();
    EXPECT_FLOAT_EQ(e.smoothingFactor(), 0.18f);
    EXPECT_EQ(e.targetMix(), SoundscapeMix::silent());
    ASSERT_NE(e.delayedStopTimer(), nullptr);
    EXPECT_EQ(e.delayedStopTimer()->interval(), 800);
    // Played again within the 0.8 s: the delayed stop does nothing.
    e.play(SoundMode::flow);
    EXPECT_FALSE(e.delayedStopTimer()->isActive());
    e.stop();
    e.delayedStopTimer()->start(0);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(e.renderer(), SoundscapeEngine::Renderer::none);
    EXPECT_FALSE(e.didStartEngine());
    EXPECT_EQ(rig.starts, 1);
    EXPECT_EQ(rig.stops, 1);
}

TEST(SoundscapeEngine, SimpleSoundsCutAndControlWaits)
{
    EngineRig rig;
    SoundscapeEngine& e = *rig.engine;
    e.setControl(1.4f, -0.2f);
    EXPECT_EQ(e.control(), (SoundscapeEngine::Control { 1, 0 }));
    e.play(SoundMode::calm);
    rig.settle();
    EXPECT_EQ(e.renderer(), SoundscapeEngine::Renderer::simple);
    EXPECT_EQ(e.currentSound(), SoundMode::calm);
    e.setControl(0, 0);
    EXPECT_EQ(e.targetMix(), SoundscapeMix::silent());
    e.stop();
    EXPECT_EQ(e.renderer(), SoundscapeEngine::Renderer::none);
    EXPECT_FALSE(e.didStartEngine());
    e.stop();
    EXPECT_EQ(rig.stops, 1);
}

TEST(SoundscapeEngine, MissingLoopsAndAFailingSinkAreTriedAgainAtTheNextPlay)
{
    EngineRig rig(false);
    rig.engine->play(SoundMode::deep);
    rig.settle();
    EXPECT_EQ(rig.engine->renderer(), SoundscapeEngine::Renderer::none);
    EXPECT_EQ(rig.starts, 0);
    EXPECT_EQ(rig.loads, 1);

    rig.loopsPresent = true;
    rig.sinkWorks = false;
    rig.engine->play(SoundMode::deep);
    rig.settle();
    EXPECT_EQ(rig.loads, 2) << "a failed decode is tried again at the next play";
    EXPECT_EQ(rig.starts, 1);
    EXPECT_FALSE(rig.engine->isEnabled());
    EXPECT_EQ(rig.engine->renderer(), SoundscapeEngine::Renderer::none);
    EXPECT_EQ(rig.availability, std::vector<bool> { false });

    // The next play opens the output again; the loops stay decoded.
    rig.sinkWorks = true;
    rig.engine->play(SoundMode::flow);
    EXPECT_EQ(rig.starts, 2);
    EXPECT_EQ(rig.loads, 2);
    EXPECT_TRUE(rig.engine->isEnabled());
    EXPECT_EQ(rig.engine->renderer(), SoundscapeEngine::Renderer::layeredFocus);
    EXPECT_EQ(rig.availability, (std::vector<bool> { false, true }));

    // The output goes away while playing: sound off, and the next play opens it again.
    ASSERT_TRUE(rig.failOutput);
    rig.failOutput();
    EXPECT_EQ(rig.engine->renderer(), SoundscapeEngine::Renderer::none);
    EXPECT_FALSE(rig.engine->currentSound());
    EXPECT_FALSE(rig.engine->didStartEngine());
    EXPECT_FALSE(rig.engine->isEnabled());
    rig.engine->play(SoundMode::flow);
    EXPECT_EQ(rig.starts, 3);
    EXPECT_EQ(rig.engine->renderer(), SoundscapeEngine::Renderer::layeredFocus);
    rig.engine->stop();
    rig.engine->setControl(0.2f, 0.3f);
    EXPECT_EQ(rig.engine->control(), (SoundscapeEngine::Control { 0.2f, 0.3f }));
}

TEST(SoundscapeEngine, LoopsDecodeOffTheMainThreadAtTheFirstPlayWhichStartsWhenTheyAreIn)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> onMainThread = true;
    const std::thread::id main = std::this_thread::get_id();
    EngineRig rig(true, [&] {
        onMainThread = std::this_thread::get_id() == main;
        released.wait();
    });
    // Making the engine decodes nothing (a decode starts on the main thread, so none has):
    // a day without a focus sound holds no loops.
    EXPECT_FALSE(rig.engine->isDecoding());
    EXPECT_FALSE(rig.engine->hasLoops());
    EXPECT_EQ(rig.loads, 0);
    rig.engine->stop();
    rig.engine->setControl(0.3f, 0.7f);
    EXPECT_FALSE(rig.engine->isDecoding()) << "only a play decodes";

    // The play does not wait for the decode: the loader still waits while it returns.
    rig.engine->play(SoundMode::flow);
    EXPECT_TRUE(rig.engine->isDecoding());
    EXPECT_EQ(rig.engine->renderer(), SoundscapeEngine::Renderer::none);
    EXPECT_EQ(rig.engine->pendingSound(), SoundMode::flow);
    EXPECT_EQ(rig.starts, 0);
    release.set_value();
    rig.settle();
    EXPECT_FALSE(onMainThread);
    EXPECT_TRUE(rig.engine->hasLoops());
    EXPECT_EQ(rig.starts, 1);
    EXPECT_EQ(rig.engine->renderer(), SoundscapeEngine::Renderer::layeredFocus);
    EXPECT_EQ(rig.engine->targetMix(), SoundscapeMix::fromControl(0.3f, 0.7f));
    EXPECT_EQ(rig.loads, 1);

    // A stop before the loops are in cancels the waiting play.
    std::promise<void> second;
    std::shared_future<void> secondReleased = second.get_future().share();
    EngineRig late(true, [&] { secondReleased.wait(); });
    late.engine->play(SoundMode::calm);
    late.engine->stop();
    second.set_value();
    late.settle();
    EXPECT_EQ(late.starts, 0);
    EXPECT_EQ(late.engine->renderer(), SoundscapeEngine::Renderer::none);
}

TEST(StemDecoder, DecodesAnEncodedLoopGaplessly)
{
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (lame.isEmpty())
        GTEST_SKIP() << "lame is not installed";
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("tone.raw"));
    const QString mp3 = dir.filePath(QStringLiteral("tone.mp3"));
    {
        QFile file(raw);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 44'100; ++i) {
            const auto v
                = static_cast<qint16>(std::lround(8000 * std::sin(2 * std::numbers::pi * 441 * i / rate)));
            file.write(reinterpret_cast<const char*>(&v), 2);
            file.write(reinterpret_cast<const char*>(&v), 2);
        }
    }
    ASSERT_EQ(QProcess::execute(lame,
                  { QStringLiteral("--silent"), QStringLiteral("-r"), QStringLiteral("-s"),
                      QStringLiteral("44.1"), QStringLiteral("--bitwidth"), QStringLiteral("16"), raw, mp3 }),
        0);
    const auto loop = decodeMp3Stem(mp3);
    ASSERT_TRUE(loop);
    EXPECT_NEAR(static_cast<double>(loop->frames()), 44'100, 1152);
    EXPECT_FALSE(decodeMp3Stem(dir.filePath(QStringLiteral("missing.mp3"))));
    EXPECT_FALSE(decodeMp3Stem(raw));
}

TEST(SoundscapeEngine, TheBuiltBundleHoldsFiveEqualLoops)
{
    const auto stems = SoundscapeEngine::loadBundleStems();
    ASSERT_TRUE(stems) << "the build puts the encoded loops beside the program";
    ASSERT_EQ(stems->size(), 5u);
    for (const StereoLoop& stem : *stems)
        EXPECT_EQ(stem.frames(), (*stems)[0].frames());
    EXPECT_EQ((*stems)[0].frames(), 16u * 44'100u);
}
