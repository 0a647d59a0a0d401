#include "StoreTestSupport.h"

#include "capture/ActivityCaptureService.h"
#include "capture/ActivitySampler.h"
#include "capture/CapturedEventMetadata.h"
#include "capture/FakeWindowSystem.h"
#include "platform/linux/LinuxActivitySampler.h"

#include <QLocalSocket>
#include <QTest>

#include <deque>

namespace {

// With the desktop's own sampler the store opens the browser extension's socket and wires
// the visual context; without a display nothing invented is stored.
class StoreDesktopCaptureTest : public StoreFixture {};

TEST_F(StoreDesktopCaptureTest, TheDesktopSamplerListensForTheBrowserHostAndStoresNothingWithoutADisplay)
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    const QString socket = home.filePath(QStringLiteral("pallamo/browser-tabs.sock"));
    AppStore::Environment env = environment();
    env.sample = {};
    env.browserSocketPath = socket;
    {
        AppStore store(env);
        ASSERT_NE(store.timeline().activityCaptureService(), nullptr);
        EXPECT_TRUE(store.timeline().activityCaptureService()->isStarted());
        QLocalSocket host;
        host.connectToServer(socket);
        EXPECT_TRUE(host.waitForConnected(2000));
        EXPECT_FALSE(store.timeline().activityCaptureService()->status().isRunning);
        EXPECT_TRUE(store.timeline().activityCaptureService()->status().lastError.has_value());
    }
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
    EXPECT_TRUE(repository
                    .loadActivityEvents(
                        QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), QDateTime::currentDateTimeUtc().addYears(5))
                    .empty());
}

// A desktop whose front application answers come from a list, one per question; the last
// answer stays once the list is used up.
class ScriptedFrontWindowSystem final : public ActivityWindowSystem {
public:
    std::deque<std::optional<FrontApplication>> answers;
    int questions = 0;

    std::optional<CaptureSessionProblem> sessionProblem() override { return std::nullopt; }
    std::optional<double> secondsSinceLastInput() override { return 0.0; }
    std::optional<FrontApplication> frontApplication() override
    {
        ++questions;
        const std::optional<FrontApplication> answer = answers.front();
        if (answers.size() > 1)
            answers.pop_front();
        return answer;
    }
    std::optional<std::vector<WindowListEntry>> windowList(std::optional<qint32>) override { return std::nullopt; }
    std::optional<QString> windowName(quint32) override { return std::nullopt; }
    std::optional<QString> accessibilityWindowTitle(const FrontApplication&, std::optional<quint32>) override
    {
        return QStringLiteral("notes.txt");
    }
    bool isScreenCapturePermitted() override { return true; }
    bool isAccessibilityTrusted() override { return true; }
};

// A sample that falls on a window switch (no active window for a moment) reads again a moment
// later instead of recording "前台 App"; only no front application at both reads records it.
// The second read waits on a timer: the tick itself returns after one question.
TEST_F(StoreDesktopCaptureTest, ASampleOnAWindowSwitchReadsTheFrontApplicationAgain)
{
    FrontApplication editor;
    editor.localizedName = QStringLiteral("Editor");
    editor.bundleIdentifier = QStringLiteral("editor");
    editor.processIdentifier = 4242;
    struct Case {
        const char* name;
        std::deque<std::optional<FrontApplication>> answers;
        QString recorded;
    };
    const std::vector<Case> cases {
        { "a switch caught half-way", { std::nullopt, editor }, QStringLiteral("Editor") },
        { "no focused window at both reads", { std::nullopt }, ActivitySampler::unknownAppName },
        { "a front application at once", { editor }, QStringLiteral("Editor") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock = clock.addDays(1);
        ScriptedFrontWindowSystem desktop;
        desktop.answers = c.answers;
        FakeBrowserTabReader tabs;
        ActivitySampler sampler(desktop, tabs);
        AppStore::Environment env = environment();
        env.sample = [&](const QDateTime& at, double threshold, bool visual) { return sampler.capture(at, threshold, visual); };
        env.captureOptions.frontApplicationRereadMilliseconds = 150;
        auto store = std::make_unique<AppStore>(env);
        ActivityCaptureService* capture = store->timeline().activityCaptureService();
        ASSERT_NE(capture, nullptr);
        const bool rereads = !c.answers.front();
        EXPECT_EQ(desktop.questions, 1) << "the start's tick returned after one question";
        EXPECT_EQ(capture->currentDraftID().has_value(), !rereads);
        ASSERT_TRUE(QTest::qWaitFor([&] { return capture->currentDraftID().has_value(); }, 10000));
        EXPECT_EQ(desktop.questions, rereads ? 2 : 1);

        SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
        const auto events = repository.loadActivityEvents(clock.addSecs(-60), clock.addSecs(60));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events.front().appName, c.recorded);
        EXPECT_EQ(events.front().startedAt, clock) << "the second read belongs to the same sample";
        const auto status = events.front().metadata.find(CapturedEventMetadata::frontmostAppStatus);
        EXPECT_EQ(status != events.front().metadata.end() && status->second == QStringLiteral("unavailable"),
            c.recorded == ActivitySampler::unknownAppName);
    }
}

// The desktop's own sampler reads again on X11, where the focus passes through no window.
TEST(LinuxActivitySamplerReread, X11ReadsAgainAndOtherWindowSystemsDoNot)
{
    EXPECT_EQ(LinuxActivitySampler(X11WindowSystem::Environment {}).frontApplicationRereadMilliseconds(), 150);
    EXPECT_EQ(LinuxActivitySampler(std::make_unique<FakeWindowSystem>(), {}).frontApplicationRereadMilliseconds(), 0);
}

} // namespace
