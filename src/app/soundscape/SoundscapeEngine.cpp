#include "app/soundscape/SoundscapeEngine.h"

#include "app/soundscape/StemDecoder.h"
#include "core/KeltariResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcSoundscape, "Pallamo.Soundscape")

SoundscapeEngine::SoundscapeEngine(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
    // The loops wait for the first play: decoded they hold some 28 MB, which a day without a
    // focus sound would keep for nothing.
    auto watch = m_dependencies.watchOutputs;
    if (!watch && !m_dependencies.makeOutput)
        watch = &makeQtAudioOutputWatch;
    // The page and the panel say there is no output before anyone tries to play, and offer
    // the sounds again once one appears.
    if (watch) {
        m_watch = watch([this](bool available) {
            m_hasOutputDevice = available;
            if (available == m_isEnabled)
                return;
            qCInfo(lcSoundscape, available ? "an audio output is available" : "no audio output is available");
            setEnabled(available);
        });
    }
}

SoundscapeEngine::~SoundscapeEngine()
{
    m_watch.reset();
    // The worker's hand-over is posted to this object, which drops it once destroyed.
    if (m_decodeThread.joinable())
        m_decodeThread.join();
    stopOutput();
}

std::shared_ptr<SoundscapeEngine> SoundscapeEngine::shared()
{
    // Kept until the process ends and never destroyed after the application object: the
    // device is closed when the application is about to quit.
    static const std::shared_ptr<SoundscapeEngine> engine = [] {
        std::shared_ptr<SoundscapeEngine> made(new SoundscapeEngine, [](SoundscapeEngine*) {});
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, made.get(), [raw = made.get()] {
                if (raw->m_smoothingTimer)
                    raw->m_smoothingTimer->stop();
                if (raw->m_delayedStop)
                    raw->m_delayedStop->stop();
                raw->stopOutput();
                raw->m_output.reset();
                raw->m_watch.reset();
            });
        }
        return made;
    }();
    return engine;
}

QString SoundscapeEngine::resourceName(Stem stem)
{
    switch (stem) {
    case Stem::basePad:
        return QStringLiteral("focus_base_pad");
    case Stem::darkBody:
        return QStringLiteral("focus_dark_body");
    case Stem::brightAir:
        return QStringLiteral("focus_bright_air");
    case Stem::denseTexture:
        return QStringLiteral("focus_dense_texture");
    case Stem::softPulse:
        return QStringLiteral("focus_soft_pulse");
    }
    return {};
}

std::optional<std::vector<StereoLoop>> SoundscapeEngine::loadBundleStems()
{
    const auto& bundle = KeltariResources::bundle();
    if (!bundle)
        return std::nullopt;
    const QDir folder(QDir(*bundle).filePath(QStringLiteral("Soundscapes")));
    std::vector<StereoLoop> stems;
    for (Stem stem :
        { Stem::basePad, Stem::darkBody, Stem::brightAir, Stem::denseTexture, Stem::softPulse }) {
        auto loop = decodeMp3Stem(folder.filePath(resourceName(stem) + QStringLiteral(".mp3")));
        if (!loop)
            return std::nullopt;
        stems.push_back(std::move(*loop));
    }
    return stems;
}

std::unique_ptr<QTimer> SoundscapeEngine::makeTimer()
{
    return m_dependencies.timerFactory ? m_dependencies.timerFactory() : std::make_unique<QTimer>();
}

void SoundscapeEngine::startDecode()
{
    if (m_decoding || m_didConfigureGraph)
        return;
    if (m_decodeThread.joinable())
        m_decodeThread.join();
    m_decoding = true;
    auto load = m_dependencies.loadStems ? m_dependencies.loadStems : &SoundscapeEngine::loadBundleStems;
    m_decodeThread = std::thread([this, load = std::move(load)] {
        auto stems = std::make_shared<std::optional<std::vector<StereoLoop>>>();
        try {
            *stems = load();
        } catch (...) {
            stems->reset();
        }
        QMetaObject::invokeMethod(this, [this, stems] { finishDecode(std::move(*stems)); }, Qt::QueuedConnection);
    });
}

void SoundscapeEngine::finishDecode(std::optional<std::vector<StereoLoop>> stems)
{
    m_decoding = false;
    if (!stems || stems->size() != 5) {
        qCWarning(lcSoundscape, "soundscape loops missing or undecodable; focus sound is off until the next focus start");
        m_pendingSound.reset();
        return;
    }
    // Nothing renders yet: the output starts only once the loops are in.
    m_mixer->setStems(std::move(*stems));
    m_didConfigureGraph = true;
    if (const auto pending = std::exchange(m_pendingSound, std::nullopt))
        play(*pending);
}

void SoundscapeEngine::setAvailabilityHandler(std::function<void(bool)> handler)
{
    m_availabilityHandler = std::move(handler);
}

void SoundscapeEngine::setEnabled(bool enabled)
{
    if (m_isEnabled == enabled)
        return;
    m_isEnabled = enabled;
    if (m_availabilityHandler)
        m_availabilityHandler(enabled);
}

void SoundscapeEngine::outputFailed()
{
    qCWarning(lcSoundscape, "audio output failed or went away; focus sound is off until the next focus start");
    if (m_smoothingTimer)
        m_smoothingTimer->stop();
    if (m_delayedStop)
        m_delayedStop->stop();
    m_renderer = Renderer::none;
    m_currentSound.reset();
    m_currentMix = m_targetMix = SoundscapeMix::silent();
    apply();
    stopOutput();
    setEnabled(false);
}

bool SoundscapeEngine::ensureStarted()
{
    if (m_didStartEngine)
        return true;
    if (!m_output)
        m_output = m_dependencies.makeOutput ? m_dependencies.makeOutput() : makeQtAudioSinkOutput();
    std::shared_ptr<SoundscapeMixer> mixer = m_mixer;
    const bool started = m_output
        && m_output->start([mixer](float* out, int frames) { mixer->render(out, frames); },
            [this] { outputFailed(); });
    if (!started) {
        qCWarning(lcSoundscape, "audio output failed to start; focus sound is off until the next focus start");
        m_output.reset();
        setEnabled(false);
        return false;
    }
    m_didStartEngine = true;
    // Asked to open, not yet open: while the watch saw no device the sounds stay unoffered
    // until it sees one, and it looks again now.
    if (m_hasOutputDevice)
        setEnabled(true);
    else if (m_watch)
        m_watch->recheck();
    return true;
}

void SoundscapeEngine::stopOutput()
{
    if (m_output)
        m_output->stop();
    m_didStartEngine = false;
}

void SoundscapeEngine::apply()
{
    SoundscapeMixerState state;
    state.layerStart = m_layerStart;
    switch (m_renderer) {
    case Renderer::none:
        state.renderer = SoundscapeMixerState::Renderer::none;
        break;
    case Renderer::layeredFocus:
        state.renderer = SoundscapeMixerState::Renderer::layered;
        break;
    case Renderer::simple:
        state.renderer = SoundscapeMixerState::Renderer::simple;
        state.simple = m_currentSound ? simpleBuffer(*m_currentSound) : nullptr;
        break;
    }
    state.mix = m_currentMix;
    m_mixer->publish(state);
}

void SoundscapeEngine::play(SoundMode sound)
{
    if (sound == SoundMode::silent) {
        stop();
        return;
    }
    if (!m_didConfigureGraph) {
        // Starts once the loops are in; a failed decode is tried again now.
        m_pendingSound = sound;
        startDecode();
        return;
    }
    if (!ensureStarted())
        return;
    if (sound == SoundMode::flow)
        playLayeredFocus();
    else
        playSimple(sound);
    m_currentSound = sound;
    apply();
}

void SoundscapeEngine::playLayeredFocus()
{
    ++m_stopGeneration;
    if (m_delayedStop)
        m_delayedStop->stop();
    if (m_renderer == Renderer::layeredFocus) {
        setTargetMix(SoundscapeMix::fromControl(m_control.x, m_control.y));
        return;
    }
    m_currentMix = SoundscapeMix::silent();
    ++m_layerStart;
    m_renderer = Renderer::layeredFocus;
    apply();
    setTargetMix(SoundscapeMix::fromControl(m_control.x, m_control.y));
}

const StereoLoop* SoundscapeEngine::simpleBuffer(SoundMode sound)
{
    auto& entry = m_simpleBufferCache[sound];
    if (!entry)
        entry = std::make_unique<StereoLoop>(SoundscapeLoops::simpleLoop(sound, SoundscapeMixer::sampleRate));
    return entry.get();
}

void SoundscapeEngine::playSimple(SoundMode sound)
{
    if (sound == SoundMode::flow || sound == SoundMode::silent)
        return;
    ++m_stopGeneration;
    if (m_delayedStop)
        m_delayedStop->stop();
    if (m_renderer == Renderer::simple && m_currentSound == sound)
        return;
    if (m_smoothingTimer)
        m_smoothingTimer->stop();
    m_currentMix = SoundscapeMix::silent();
    m_targetMix = SoundscapeMix::silent();
    simpleBuffer(sound);
    m_renderer = Renderer::simple;
}

void SoundscapeEngine::stop()
{
    m_pendingSound.reset();
    if (!m_currentSound && !m_didStartEngine)
        return;
    switch (m_renderer) {
    case Renderer::none:
        m_currentSound.reset();
        break;
    case Renderer::layeredFocus: {
        m_currentSound.reset();
        setTargetMix(SoundscapeMix::silent());
        const int generation = ++m_stopGeneration;
        if (!m_delayedStop) {
            m_delayedStop = makeTimer();
            m_delayedStop->setSingleShot(true);
            connect(m_delayedStop.get(), &QTimer::timeout, this, [this] {
                if (m_delayedStop->property("generation").toInt() != m_stopGeneration || m_currentSound)
                    return;
                if (m_smoothingTimer)
                    m_smoothingTimer->stop();
                m_renderer = Renderer::none;
                apply();
                stopOutput();
            });
        }
        m_delayedStop->setProperty("generation", generation);
        m_delayedStop->start(delayedStopMs);
        break;
    }
    case Renderer::simple:
        m_currentSound.reset();
        m_renderer = Renderer::none;
        apply();
        stopOutput();
        break;
    }
}

void SoundscapeEngine::setControl(float x, float y)
{
    m_control = { std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f) };
    if (m_renderer == Renderer::layeredFocus)
        setTargetMix(SoundscapeMix::fromControl(m_control.x, m_control.y));
}

void SoundscapeEngine::setTargetMix(const SoundscapeMix& mix)
{
    m_targetMix = mix;
    m_smoothingFactor = mix == SoundscapeMix::silent() ? fadeOutFactor : fadeInFactor;
    if (!m_smoothingTimer) {
        m_smoothingTimer = makeTimer();
        m_smoothingTimer->setSingleShot(false);
        m_smoothingTimer->setInterval(smoothingIntervalMs);
        connect(m_smoothingTimer.get(), &QTimer::timeout, this, &SoundscapeEngine::advanceMix);
    }
    if (!m_smoothingTimer->isActive())
        m_smoothingTimer->start(smoothingIntervalMs);
}

void SoundscapeEngine::advanceMix()
{
    m_currentMix = SoundscapeMix::approach(m_currentMix, m_targetMix, m_smoothingFactor);
    apply();
    if (m_currentMix == m_targetMix && m_smoothingTimer)
        m_smoothingTimer->stop();
}
