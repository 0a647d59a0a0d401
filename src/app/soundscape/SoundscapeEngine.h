#pragma once

#include "app/focus/FocusSoundOutput.h"
#include "app/soundscape/SoundscapeMix.h"
#include "app/soundscape/SoundscapeMixer.h"
#include "app/soundscape/SoundscapeProfile.h"
#include "platform/linux/audio/AudioOutput.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// The one player of the focus sounds. `flow` plays the five stems through the mixer, with
// every change of the mix gliding under a 30 ms smoothing timer; the other sounds play a
// synthesized 8-second loop; `silent` stops. Main thread only: the loops decode on a worker
// thread at the first play, which starts once they are in, and the output's own thread only
// renders the mixer. A failed decode or output turns the sound off and is tried again at the
// next play.
class SoundscapeEngine : public QObject, public FocusSoundOutput {
    Q_OBJECT
public:
    enum class Stem { basePad, darkBody, brightAir, denseTexture, softPulse };
    enum class Renderer { none, layeredFocus, simple };
    struct Control {
        float x = 0.5f;
        float y = 0.5f;
        friend bool operator==(const Control&, const Control&) = default;
    };
    struct Dependencies {
        // The five loops in stem order; none when one is missing or undecodable. Runs on a
        // worker thread.
        std::function<std::optional<std::vector<StereoLoop>>()> loadStems;
        std::function<std::unique_ptr<AudioOutput>()> makeOutput;
        std::function<std::unique_ptr<QTimer>()> timerFactory;
        // Watches whether the desktop has an output; none: the desktop's own watch when the
        // output is the desktop's too, else no watch.
        std::function<std::unique_ptr<AudioOutputWatch>(AudioOutputWatch::Answer)> watchOutputs;
    };

    static constexpr int smoothingIntervalMs = 30;
    static constexpr int delayedStopMs = 800;
    static constexpr float fadeInFactor = 0.05f;
    static constexpr float fadeOutFactor = 0.18f;

    explicit SoundscapeEngine(Dependencies dependencies = {});
    ~SoundscapeEngine() override;

    // The process's engine over the bundle's loops and the default audio device.
    static std::shared_ptr<SoundscapeEngine> shared();
    static QString resourceName(Stem stem);
    // The bundle's "Soundscapes/<name>.mp3" files, decoded.
    static std::optional<std::vector<StereoLoop>> loadBundleStems();

    void play(SoundMode sound) override;
    void stop() override;
    void setControl(float x, float y) override;
    bool isOutputAvailable() const override { return m_isEnabled; }
    void setAvailabilityHandler(std::function<void(bool)> handler) override;

    // False while the desktop has no output, or once the output failed, until the desktop's
    // outputs change or a later play opens it again.
    bool isEnabled() const { return m_isEnabled; }
    // The loops are decoded and handed to the mixer.
    bool hasLoops() const { return m_didConfigureGraph; }
    bool isDecoding() const { return m_decoding; }
    // What a play asked for while the loops were still decoding.
    std::optional<SoundMode> pendingSound() const { return m_pendingSound; }
    bool didStartEngine() const { return m_didStartEngine; }
    Renderer renderer() const { return m_renderer; }
    std::optional<SoundMode> currentSound() const { return m_currentSound; }
    const SoundscapeMix& currentMix() const { return m_currentMix; }
    const SoundscapeMix& targetMix() const { return m_targetMix; }
    float smoothingFactor() const { return m_smoothingFactor; }
    const Control& control() const { return m_control; }
    QTimer* smoothingTimer() const { return m_smoothingTimer.get(); }
    QTimer* delayedStopTimer() const { return m_delayedStop.get(); }
    // One smoothing tick (the timer's work).
    void advanceMix();
    // What the audio thread renders; tests render it into buffers.
    const std::shared_ptr<SoundscapeMixer>& mixer() const { return m_mixer; }

private:
    bool ensureStarted();
    void startDecode();
    void finishDecode(std::optional<std::vector<StereoLoop>> stems);
    void outputFailed();
    void setEnabled(bool enabled);
    void playLayeredFocus();
    void playSimple(SoundMode sound);
    void setTargetMix(const SoundscapeMix& mix);
    void apply();
    void stopOutput();
    std::unique_ptr<QTimer> makeTimer();
    const StereoLoop* simpleBuffer(SoundMode sound);

    Dependencies m_dependencies;
    std::shared_ptr<SoundscapeMixer> m_mixer = std::make_shared<SoundscapeMixer>();
    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<AudioOutputWatch> m_watch;
    std::map<SoundMode, std::unique_ptr<StereoLoop>> m_simpleBufferCache;
    bool m_isEnabled = true;
    // The watch's last answer (none yet counts as present).
    bool m_hasOutputDevice = true;
    bool m_didConfigureGraph = false;
    bool m_didStartEngine = false;
    bool m_decoding = false;
    std::thread m_decodeThread;
    std::optional<SoundMode> m_pendingSound;
    std::function<void(bool)> m_availabilityHandler;
    std::unique_ptr<QTimer> m_smoothingTimer;
    std::unique_ptr<QTimer> m_delayedStop;
    SoundscapeMix m_currentMix = SoundscapeMix::silent();
    SoundscapeMix m_targetMix = SoundscapeMix::silent();
    float m_smoothingFactor = fadeInFactor;
    int m_stopGeneration = 0;
    std::uint64_t m_layerStart = 0;
    Renderer m_renderer = Renderer::none;
    std::optional<SoundMode> m_currentSound;
    Control m_control;
};
