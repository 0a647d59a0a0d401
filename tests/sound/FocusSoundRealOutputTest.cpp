// The focus sound against a real sound server: a PulseAudio of the test's own with one null
// sink, in a private runtime folder, its monitor recorded with parec into a file. The sound
// starts soon after a play, fades out after a stop, and keeps playing without a gap while
// the main thread is held for half a second; a sink that goes away turns the sound off, and
// the next play finds the output again. Timing bounds are loose: the machine may be loaded.
#include "app/soundscape/SoundscapeEngine.h"
#include "app/soundscape/SoundscapeMixer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int rate = 44'100;
constexpr float silence = 1e-3f;

void pump(int ms)
{
    for (QDeadlineTimer deadline(ms); !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// One server for the whole process: the media backend reads where the server is once.
class SoundServer {
public:
    static SoundServer& shared()
    {
        static SoundServer server;
        static const bool stopsBeforeTheApplication = [] {
            // Stopped while the application object and Qt's audio backend still live, not by
            // a static destructor after main: a QProcess after the application object is gone
            // and a backend whose server vanishes while it is torn down are both undefined.
            ::testing::AddGlobalTestEnvironment(new StopAtTearDown);
            return true;
        }();
        Q_UNUSED(stopsBeforeTheApplication);
        return server;
    }

    bool isRunning() const { return m_running; }
    const QString& failure() const { return m_failure; }

    bool pactl(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(m_environment);
        p.start(QStringLiteral("pactl"), arguments);
        return p.waitForFinished(10'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    bool loadSink()
    {
        return pactl({ QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
            QStringLiteral("sink_name=focus_test") });
    }
    bool unloadSink() { return pactl({ QStringLiteral("unload-module"), QStringLiteral("module-null-sink") }); }

    // Records the sink's monitor into a file of interleaved stereo floats.
    std::unique_ptr<QProcess> record(const QString& file)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(m_environment);
        p->setStandardOutputFile(file);
        p->start(QStringLiteral("parec"),
            { QStringLiteral("--device=focus_test.monitor"), QStringLiteral("--format=float32le"),
                QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"), QStringLiteral("--raw"),
                QStringLiteral("--latency-msec=10") });
        if (!p->waitForStarted(5'000))
            return nullptr;
        return p;
    }

    ~SoundServer() { stop(); }

    void stop()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3'000))
                m_daemon.kill();
            m_daemon.waitForFinished(1'000);
        }
        m_running = false;
    }

private:
    class StopAtTearDown : public ::testing::Environment {
    public:
        void TearDown() override
        {
            shared().stop();
            pump(200);
        }
    };

    SoundServer()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (daemon.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
            m_failure = QStringLiteral("pulseaudio, parec or pactl is not installed (scripts/bootstrap --test)");
            return;
        }
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        const QString home = m_dir.filePath(QStringLiteral("home"));
        QDir().mkpath(runtime);
        QDir().mkpath(home);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString socket = runtime + QStringLiteral("/pulse/native");
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime + QStringLiteral("/pulse"));
        m_environment.insert(QStringLiteral("PULSE_STATE_PATH"), home + QStringLiteral("/state"));
        m_environment.insert(QStringLiteral("HOME"), home);
        m_environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
        m_environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_daemon.setProcessEnvironment(m_environment);
        // The daemon holds none of the test's own output and dies with the test process: a
        // test that ends without its teardown must not leave it keeping the runner waiting.
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.setStandardErrorFile(m_dir.filePath(QStringLiteral("pulseaudio.log")));
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_daemon.start(daemon,
            { QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
                QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-level=error"),
                QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=focus_test"), QStringLiteral("-L"),
                QStringLiteral("module-native-protocol-unix auth-anonymous=1") });
        if (!m_daemon.waitForStarted(5'000)) {
            m_failure = QStringLiteral("pulseaudio did not start");
            return;
        }
        for (QDeadlineTimer deadline(15'000); !deadline.hasExpired(); QThread::msleep(50)) {
            if (m_daemon.state() == QProcess::NotRunning)
                break;
            if (QFileInfo::exists(socket) && pactl({ QStringLiteral("info") })) {
                m_running = true;
                break;
            }
        }
        if (!m_running) {
            m_failure = QStringLiteral("pulseaudio started but its socket never answered");
            return;
        }
        // This process's output goes to the test's server only.
        qputenv("PULSE_SERVER", m_environment.value(QStringLiteral("PULSE_SERVER")).toLocal8Bit());
        qputenv("PULSE_RUNTIME_PATH", m_environment.value(QStringLiteral("PULSE_RUNTIME_PATH")).toLocal8Bit());
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QProcessEnvironment m_environment;
    bool m_running = false;
    QString m_failure;
};

// A recording of the monitor, read back frame by frame; its frame count stands for time.
class Recording {
public:
    explicit Recording(SoundServer& server)
        : m_path(m_dir.filePath(QStringLiteral("monitor.raw")))
        , m_process(server.record(m_path))
    {
    }
    ~Recording()
    {
        if (m_process) {
            m_process->terminate();
            m_process->waitForFinished(3'000);
        }
    }
    bool isRecording() const { return m_process != nullptr; }
    qint64 frames() const { return QFileInfo(m_path).size() / qint64(2 * sizeof(float)); }
    // Waits until the monitor delivers frames steadily.
    bool waitForFrames(qint64 count)
    {
        for (QDeadlineTimer deadline(10'000); !deadline.hasExpired(); pump(20)) {
            if (frames() >= count)
                return true;
        }
        return false;
    }
    std::vector<float> read() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        std::vector<float> samples(std::size_t(bytes.size()) / sizeof(float));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
        return samples;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<QProcess> m_process;
};

bool audible(const std::vector<float>& s, qint64 frame)
{
    return std::abs(s[std::size_t(2 * frame)]) > silence || std::abs(s[std::size_t(2 * frame + 1)]) > silence;
}

// The first audible frame from `from`, or -1.
qint64 firstAudible(const std::vector<float>& s, qint64 from)
{
    for (qint64 f = from; 2 * f + 1 < qint64(s.size()); ++f) {
        if (audible(s, f))
            return f;
    }
    return -1;
}

// The longest run of silent frames in [from, to).
qint64 longestSilence(const std::vector<float>& s, qint64 from, qint64 to)
{
    qint64 longest = 0;
    qint64 run = 0;
    for (qint64 f = from; f < to && 2 * f + 1 < qint64(s.size()); ++f) {
        run = audible(s, f) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

double rms(const std::vector<float>& s, qint64 from, qint64 to)
{
    double sum = 0;
    qint64 n = 0;
    for (qint64 f = from; f < to && 2 * f + 1 < qint64(s.size()); ++f, ++n)
        sum += double(s[std::size_t(2 * f)]) * s[std::size_t(2 * f)];
    return n ? std::sqrt(sum / double(n)) : 0;
}

// Five loops of a 441 Hz tone (a whole number of periods), so any silence is a gap.
std::vector<StereoLoop> toneLoops()
{
    StereoLoop loop;
    for (int i = 0; i < rate; ++i) {
        const auto v = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 441 * i / rate));
        loop.samples.push_back(v);
        loop.samples.push_back(v);
    }
    return std::vector<StereoLoop>(5, loop);
}

std::unique_ptr<SoundscapeEngine> makeEngine()
{
    SoundscapeEngine::Dependencies d;
    d.loadStems = [] { return std::optional(toneLoops()); };
    return std::make_unique<SoundscapeEngine>(std::move(d));
}

class FocusSoundRealOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SoundServer::shared().isRunning())
            GTEST_SKIP() << "no sound server could be started: " << SoundServer::shared().failure().toStdString();
    }
};

} // namespace

TEST_F(FocusSoundRealOutput, StartsSoonPlaysThroughABusyMainThreadAndFadesOutAfterAStop)
{
    Recording recording(SoundServer::shared());
    ASSERT_TRUE(recording.isRecording());
    ASSERT_TRUE(recording.waitForFrames(rate / 5)) << "the monitor records";
    auto engine = makeEngine();
    ASSERT_FALSE(engine->hasLoops()) << "the first play decodes the loops, and starts soon all the same";

    const qint64 played = recording.frames();
    engine->play(SoundMode::flow);
    pump(1'500);
    // Held: the output's thread keeps the sink fed.
    const qint64 heldFrom = recording.frames();
    QThread::msleep(500);
    pump(1'000);
    const qint64 stopped = recording.frames();
    engine->stop();
    pump(3'000);
    const std::vector<float> s = recording.read();
    ASSERT_GT(qint64(s.size()) / 2, stopped + 2 * rate);

    const qint64 start = firstAudible(s, played);
    ASSERT_GE(start, 0) << "the sound never started";
    EXPECT_LT(start - played, rate) << "the sound starts within a second of the play (the lead is 0.12 s)";
    EXPECT_LT(longestSilence(s, start, stopped), rate / 100) << "no gap of 10 ms or more while playing";
    EXPECT_LT(longestSilence(s, heldFrom, stopped), rate / 100) << "no gap while the main thread was held";

    // After the stop: still sounding at first, quieter, then silent for good.
    const double before = rms(s, stopped - rate / 5, stopped);
    EXPECT_GT(rms(s, stopped + rate / 20, stopped + rate / 10), 0.002) << "a stop fades, it does not cut";
    // The recorder's own delay moves where the stop lands in the recording (more under load),
    // so the fade is found, not looked for at a fixed time: two windows in a row quieter than
    // before yet still sounding, which a cut cannot give.
    bool faded = false;
    const qint64 window = rate / 20;
    for (qint64 at = stopped; at + 2 * window <= stopped + 2 * rate && !faded; at += window) {
        const double first = rms(s, at, at + window);
        const double second = rms(s, at + window, at + 2 * window);
        faded = first < before * 0.6 && second < before * 0.6 && first > 0.002 && second > 0.002;
    }
    EXPECT_TRUE(faded) << "the fade lowers the level";
    EXPECT_EQ(firstAudible(s, stopped + 2 * rate), -1) << "silent within 2 s of the stop";
}

TEST_F(FocusSoundRealOutput, ASinkThatGoesAwayTurnsTheSoundOffAndTheNextPlayFindsTheOutputAgain)
{
    SoundServer& server = SoundServer::shared();
    auto engine = makeEngine();
    std::vector<bool> availability;
    engine->setAvailabilityHandler([&](bool available) { availability.push_back(available); });
    engine->play(SoundMode::flow);
    pump(800);
    ASSERT_EQ(engine->renderer(), SoundscapeEngine::Renderer::layeredFocus);

    ASSERT_TRUE(server.unloadSink());
    for (QDeadlineTimer deadline(10'000); engine->renderer() != SoundscapeEngine::Renderer::none && !deadline.hasExpired();)
        pump(20);
    EXPECT_EQ(engine->renderer(), SoundscapeEngine::Renderer::none) << "the lost sink turns the sound off";
    EXPECT_FALSE(engine->isOutputAvailable());

    ASSERT_TRUE(server.loadSink());
    pump(300);
    Recording recording(server);
    ASSERT_TRUE(recording.waitForFrames(rate / 5));
    const qint64 played = recording.frames();
    engine->play(SoundMode::flow);
    pump(1'500);
    engine->stop();
    const std::vector<float> s = recording.read();
    EXPECT_GE(firstAudible(s, played), 0) << "the next play opened the output again";
    EXPECT_TRUE(engine->isOutputAvailable());
    EXPECT_EQ(availability, (std::vector<bool> { false, true }));
}

// The desktop's outputs are watched from the engine's making: the sink going away says "no
// output" before anyone plays, and its return offers the sounds again, still without a play.
TEST_F(FocusSoundRealOutput, TheOutputIsWatchedBeforeAnyPlay)
{
    SoundServer& server = SoundServer::shared();
    auto engine = makeEngine();
    std::vector<bool> availability;
    engine->setAvailabilityHandler([&](bool available) { availability.push_back(available); });
    pump(300);
    EXPECT_TRUE(engine->isOutputAvailable());

    ASSERT_TRUE(server.unloadSink());
    for (QDeadlineTimer deadline(10'000); engine->isOutputAvailable() && !deadline.hasExpired();)
        pump(20);
    EXPECT_FALSE(engine->isOutputAvailable()) << "no sink: no output, said before a play";
    EXPECT_FALSE(engine->didStartEngine());

    ASSERT_TRUE(server.loadSink());
    for (QDeadlineTimer deadline(10'000); !engine->isOutputAvailable() && !deadline.hasExpired();)
        pump(20);
    EXPECT_TRUE(engine->isOutputAvailable()) << "the sink is back: the sounds are offered again";
    EXPECT_EQ(availability, (std::vector<bool> { false, true }));
    EXPECT_FALSE(engine->didStartEngine());
}

// Without a sound server the engine says so from its making, before any play, and a play
// then fails quietly. Qt's media backend looks for its server once per process, so this runs
// in a child process of its own, pointed at a socket no server listens on.
TEST(FocusSoundWithoutServer, NoServerIsSaidBeforeAnyPlay)
{
    if (qEnvironmentVariableIsSet("PALLAMO_SOUND_CHILD")) {
        auto engine = makeEngine();
        std::vector<bool> availability;
        engine->setAvailabilityHandler([&](bool available) { availability.push_back(available); });
        for (QDeadlineTimer deadline(10'000); engine->isOutputAvailable() && !deadline.hasExpired();)
            pump(20);
        ASSERT_FALSE(engine->isOutputAvailable()) << "no server: no output, said before a play";
        engine->play(SoundMode::flow);
        pump(500);
        EXPECT_FALSE(engine->isOutputAvailable());
        EXPECT_EQ(engine->renderer(), SoundscapeEngine::Renderer::none) << "the failed play leaves the sound off";
        EXPECT_EQ(std::count(availability.begin(), availability.end(), true), 0) << "the sounds are never offered";
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile conf(dir.filePath(QStringLiteral("client.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("autospawn = no\n");
    conf.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PALLAMO_SOUND_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + dir.filePath(QStringLiteral("none")));
    environment.insert(QStringLiteral("PULSE_CLIENTCONFIG"), conf.fileName());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    environment.remove(QStringLiteral("PULSE_RUNTIME_PATH"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=FocusSoundWithoutServer.NoServerIsSaidBeforeAnyPlay") });
    ASSERT_TRUE(child.waitForFinished(90'000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
