#include "FakeWindowSystem.h"

#include "capture/ActivitySampler.h"
#include "platform/linux/LinuxBrowserTabReader.h"
#include "platform/linux/browser/BrowserTabCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Metadata = std::map<QString, QString>;

const QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
constexpr double threshold = 120;
constexpr qint32 pid = 4242;
constexpr quint32 mainWindow = 0x600001;

class ActivitySamplerTest : public ::testing::Test {
protected:
    ActivitySamplerTest()
    {
        desktop.application = FrontApplication { QStringLiteral("code"), QStringLiteral("Code"), pid, mainWindow };
        desktop.windows = std::vector<WindowListEntry> { { mainWindow, pid, 0, 1200, 800 } };
        desktop.names[mainWindow] = QStringLiteral("main.cpp - pallamo");
    }

    ActivitySample sampleResult(bool visualContextEnabled = false)
    {
        return sampler.capture(now, threshold, visualContextEnabled);
    }

    ActivitySnapshot sample(bool visualContextEnabled = false)
    {
        ActivitySample result = sampleResult(visualContextEnabled);
        EXPECT_TRUE(std::holds_alternative<ActivitySnapshot>(result));
        return std::get<ActivitySnapshot>(result);
    }

    void frontBrowser(std::optional<QString> address)
    {
        desktop.application = FrontApplication { QStringLiteral("chrome"), QStringLiteral("Google-chrome"), pid,
            mainWindow };
        browser.answer.text = std::move(address);
    }

    FakeWindowSystem desktop;
    FakeBrowserTabReader browser;
    ActivitySampler sampler { desktop, browser };
};

TEST_F(ActivitySamplerTest, IdleFromTheThresholdOn)
{
    desktop.idleSeconds = threshold;
    EXPECT_EQ(sample().identity.eventType, CapturedActivityEventType::idle);
    desktop.idleSeconds = threshold - 1;
    EXPECT_EQ(sample().identity.eventType, CapturedActivityEventType::appActive);
    desktop.idleSeconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(sample().identity.eventType, CapturedActivityEventType::appActive) << "not a number is not idle";
}

TEST_F(ActivitySamplerTest, IdleSampleStartsWhenTheIdlenessBegan)
{
    desktop.idleSeconds = 122.5;
    const ActivitySnapshot idle = sample(true);

    ActivitySnapshot expected;
    expected.identity = ActivityIdentity { CapturedActivityEventType::idle, QStringLiteral("无活动记录") };
    expected.suggestedStartAt = now.addMSecs(-122'500);
    expected.appName = QStringLiteral("无活动记录");
    expected.idleSeconds = 122.5;
    expected.access = ActivityCaptureAccess::available;
    expected.metadata = Metadata { { QStringLiteral("capture_source"), QStringLiteral("quartz_event_source") },
        { QStringLiteral("idle_threshold_seconds"), QStringLiteral("120") },
        { QStringLiteral("privacy"), QStringLiteral("no_keystrokes_or_mouse_path") } };
    EXPECT_EQ(idle, expected);
    EXPECT_EQ(desktop.frontApplicationQuestions, 0);

    desktop.idleSeconds = 100;
    const ActivitySample fractional = sampler.capture(now, 90.7, false);
    EXPECT_EQ(std::get<ActivitySnapshot>(fractional).metadata.at(QStringLiteral("idle_threshold_seconds")),
        QStringLiteral("90"));
}

TEST_F(ActivitySamplerTest, NoFrontApplicationIsLimited)
{
    desktop.application.reset();
    desktop.idleSeconds = 3;
    const ActivitySnapshot snapshot = sample();
    EXPECT_EQ(snapshot.identity, (ActivityIdentity { CapturedActivityEventType::appActive, QStringLiteral("前台 App") }));
    EXPECT_EQ(snapshot.appName, QStringLiteral("前台 App"));
    EXPECT_EQ(snapshot.suggestedStartAt, now);
    EXPECT_EQ(snapshot.idleSeconds, 3);
    EXPECT_EQ(snapshot.access, ActivityCaptureAccess::limited);
    EXPECT_EQ(snapshot.metadata,
        (Metadata { { QStringLiteral("capture_source"), QStringLiteral("nsworkspace") },
            { QStringLiteral("frontmost_app_status"), QStringLiteral("unavailable") } }));
    EXPECT_FALSE(snapshot.processIdentifier);
}

TEST_F(ActivitySamplerTest, ActiveSampleFromTheWindowList)
{
    const ActivitySnapshot snapshot = sample();
    EXPECT_EQ(snapshot.identity,
        (ActivityIdentity { CapturedActivityEventType::appActive, QStringLiteral("code"), QStringLiteral("Code"),
            QStringLiteral("main.cpp - pallamo"), std::nullopt, std::nullopt }));
    EXPECT_EQ(snapshot.windowTitle, QStringLiteral("main.cpp - pallamo"));
    EXPECT_EQ(snapshot.browserTitle, snapshot.windowTitle);
    EXPECT_EQ(snapshot.windowID, mainWindow);
    EXPECT_EQ(snapshot.processIdentifier, pid);
    EXPECT_EQ(snapshot.access, ActivityCaptureAccess::available);
    EXPECT_EQ(snapshot.metadata,
        (Metadata { { QStringLiteral("capture_source"), QStringLiteral("macos_frontmost_app") },
            { QStringLiteral("pid"), QStringLiteral("4242") },
            { QStringLiteral("window_title_status"), QStringLiteral("available") },
            { QStringLiteral("window_title_source"), QStringLiteral("core_graphics") },
            { QStringLiteral("screen_capture_permission"), QStringLiteral("granted") },
            { QStringLiteral("accessibility_permission"), QStringLiteral("granted") },
            { QStringLiteral("privacy"), QStringLiteral("no_saved_screenshot_no_keystrokes") } }));
    EXPECT_EQ(desktop.accessibilityQuestions, 0) << "a window-list title makes the focused-window query unnecessary";
    EXPECT_TRUE(browser.askedFor.empty()) << "no browser, no question";
}

TEST_F(ActivitySamplerTest, NamesTheApplicationByWhatIsKnown)
{
    desktop.application->localizedName.reset();
    EXPECT_EQ(sample().appName, QStringLiteral("Code"));
    desktop.application->bundleIdentifier.reset();
    EXPECT_EQ(sample().appName, QStringLiteral("前台 App"));
}

TEST_F(ActivitySamplerTest, BlankListTitleFallsBackToTheFocusedWindow)
{
    desktop.names[mainWindow] = QStringLiteral(" \n ");
    desktop.accessibilityTitle = QStringLiteral(" Find in files ");
    const ActivitySnapshot snapshot = sample();
    EXPECT_EQ(snapshot.windowTitle, QStringLiteral("Find in files"));
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("window_title_source")), QStringLiteral("accessibility"));
    EXPECT_EQ(snapshot.windowID, mainWindow);
    EXPECT_EQ(desktop.accessibilityQuestions, 1);
}

TEST_F(ActivitySamplerTest, NoUsableWindowLeavesNoWindowNumber)
{
    desktop.windows = std::vector<WindowListEntry> { { 7, pid + 1, 0, 900, 900 }, { 8, pid, 1, 900, 900 } };
    desktop.accessibilityTitle = QStringLiteral("Dialog");
    const ActivitySnapshot snapshot = sample(true);
    EXPECT_FALSE(snapshot.windowID);
    EXPECT_FALSE(snapshot.identity.windowID);
    EXPECT_EQ(snapshot.windowTitle, QStringLiteral("Dialog"));
    EXPECT_EQ(desktop.accessibilityQuestions, 1);
}

struct HintCase {
    bool screenCapture;
    bool accessibility;
    const char* hint;
};

TEST_F(ActivitySamplerTest, WithoutATitleTheHintNamesTheLikelyCause)
{
    desktop.names.clear();
    desktop.accessibilityTitle = QStringLiteral("never asked when untrusted");
    for (const HintCase& c : { HintCase { false, false, "screen_recording_or_accessibility_required" },
             HintCase { true, false, "window_name_empty" } }) {
        desktop.screenCapture = c.screenCapture;
        desktop.accessibility = c.accessibility;
        const ActivitySnapshot snapshot = sample();
        EXPECT_FALSE(snapshot.windowTitle);
        EXPECT_EQ(snapshot.access, ActivityCaptureAccess::limited);
        EXPECT_EQ(snapshot.metadata.at(QStringLiteral("window_title_status")), QStringLiteral("unavailable"));
        EXPECT_EQ(snapshot.metadata.at(QStringLiteral("window_title_source")), QStringLiteral("unavailable"));
        EXPECT_EQ(snapshot.metadata.at(QStringLiteral("window_title_permission_hint")), QString::fromLatin1(c.hint));
    }
    EXPECT_EQ(desktop.accessibilityQuestions, 0);
}

TEST_F(ActivitySamplerTest, VisualContextPutsTheWindowIntoTheIdentity)
{
    const ActivitySnapshot off = sample(false);
    const ActivitySnapshot on = sample(true);
    EXPECT_FALSE(off.identity.windowID);
    EXPECT_EQ(on.identity.windowID, mainWindow);
    EXPECT_EQ(off.windowID, mainWindow) << "the snapshot keeps the window whatever the setting";

    desktop.windows = std::vector<WindowListEntry> { { mainWindow + 1, pid, 0, 1200, 800 } };
    desktop.names[mainWindow + 1] = QStringLiteral("main.cpp - pallamo");
    EXPECT_EQ(sample(false).identity, off.identity);
    EXPECT_NE(sample(true).identity, on.identity);
}

TEST_F(ActivitySamplerTest, BrowserAddressKeepsSchemeAndHostOnly)
{
    frontBrowser(QStringLiteral("https://user:pw@docs.example.com:8443/a/b?q=1#frag"));
    const ActivitySnapshot snapshot = sample();
    EXPECT_EQ(snapshot.url, QUrl(QStringLiteral("https://docs.example.com")));
    EXPECT_EQ(snapshot.identity.urlHost, QStringLiteral("docs.example.com"));
    EXPECT_EQ(snapshot.identity.eventType, CapturedActivityEventType::urlActive);
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("browser_url_status")), QStringLiteral("available"));
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("url_policy")), QStringLiteral("domain_only"));
    EXPECT_EQ(snapshot.access, ActivityCaptureAccess::available);
    ASSERT_EQ(browser.askedFor.size(), 1u);
    EXPECT_EQ(browser.askedFor.front().name, QStringLiteral("Google Chrome"));

    frontBrowser(QStringLiteral("//news.example.org/today"));
    EXPECT_EQ(sample().url, QUrl(QStringLiteral("https://news.example.org")));
}

TEST_F(ActivitySamplerTest, RefusedBrowserLimitsAccessDespiteATitle)
{
    frontBrowser(std::nullopt);
    browser.answer.failed = true;
    browser.answer.errorNumber = -1743;
    browser.answer.errorMessage = QStringLiteral("Not authorised to send Apple events.");
    const ActivitySnapshot snapshot = sample();
    EXPECT_TRUE(snapshot.windowTitle);
    EXPECT_EQ(snapshot.access, ActivityCaptureAccess::limited);
    EXPECT_EQ(snapshot.identity.eventType, CapturedActivityEventType::appActive);
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("browser_url_status")), QStringLiteral("automation_denied"));
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("browser_automation_error_number")), QStringLiteral("-1743"));
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("browser_automation_error")),
        QStringLiteral("Not authorised to send Apple events."));
    EXPECT_FALSE(snapshot.metadata.contains(QStringLiteral("url_policy")));
}

TEST_F(ActivitySamplerTest, BrowserWithoutWindowDoesNotLimitAccess)
{
    frontBrowser(QString());
    const ActivitySnapshot snapshot = sample();
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("browser_url_status")), QStringLiteral("no_active_tab"));
    EXPECT_FALSE(snapshot.url);
    EXPECT_EQ(snapshot.access, ActivityCaptureAccess::available);
}

TEST_F(ActivitySamplerTest, BrowserIsAskedAboutTheFrontWindow)
{
    frontBrowser(QStringLiteral("https://example.org"));
    sample();
    ASSERT_EQ(browser.askedAbout.size(), 1u);
    EXPECT_EQ(browser.askedAbout.front(), (BrowserFrontWindow { pid, QStringLiteral("main.cpp - pallamo") }));
}

TEST_F(ActivitySamplerTest, BrowserWithoutItsExtensionSaysSoWithoutLimitingAccess)
{
    auto tabs = std::make_shared<BrowserTabCache>();
    LinuxBrowserTabReader linuxReader(tabs);
    ActivitySampler linuxSampler(desktop, linuxReader);
    frontBrowser(std::nullopt);
    desktop.names[mainWindow] = QStringLiteral("Docs - Google Chrome");
    const auto take = [&] { return std::get<ActivitySnapshot>(linuxSampler.capture(now, threshold, false)); };

    ActivitySnapshot snapshot = take();
    EXPECT_FALSE(snapshot.url);
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("browser_url_status")), QStringLiteral("extension_not_connected"));
    EXPECT_EQ(snapshot.access, ActivityCaptureAccess::available) << "nothing the user could grant";

    // Another browser's extension does not speak for this one.
    tabs->connect(1, pid + 1);
    tabs->update(1, { { QStringLiteral("https"), QStringLiteral("other.example"), QStringLiteral("Docs"), true } });
    EXPECT_EQ(take().metadata.at(QStringLiteral("browser_url_status")), QStringLiteral("extension_not_connected"));

    tabs->connect(2, pid);
    tabs->update(2,
        { { QStringLiteral("https"), QStringLiteral("mail.example"), QStringLiteral("Inbox"), false },
            { QStringLiteral("https"), QStringLiteral("docs.example"), QStringLiteral("Docs"), true } });
    snapshot = take();
    EXPECT_EQ(snapshot.url, QUrl(QStringLiteral("https://docs.example")));
    EXPECT_EQ(snapshot.identity.eventType, CapturedActivityEventType::urlActive);
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("browser_url_status")), QStringLiteral("available"));

    // A front window whose title no reported tab has (a private window) gives no domain.
    desktop.names[mainWindow] = QStringLiteral("Private Browsing - Google Chrome");
    snapshot = take();
    EXPECT_FALSE(snapshot.url);
    EXPECT_EQ(snapshot.metadata.at(QStringLiteral("browser_url_status")), QStringLiteral("no_active_tab"));
    EXPECT_EQ(snapshot.access, ActivityCaptureAccess::available);

    tabs->disconnect(2);
    desktop.names[mainWindow] = QStringLiteral("Docs - Google Chrome");
    EXPECT_EQ(take().metadata.at(QStringLiteral("browser_url_status")), QStringLiteral("extension_not_connected"));
}

TEST_F(ActivitySamplerTest, UnreadableIdleTimeRecordsNothing)
{
    desktop.idleSeconds = std::nullopt;
    const ActivitySample result = sampleResult();
    ASSERT_TRUE(std::holds_alternative<CaptureSessionProblem>(result));
    EXPECT_EQ(std::get<CaptureSessionProblem>(result), CaptureSessionProblem::idleTimeUnreadable);
    EXPECT_EQ(desktop.frontApplicationQuestions, 0);
}

TEST_F(ActivitySamplerTest, AProblemSessionIsReportedAndNothingIsRead)
{
    desktop.problem = CaptureSessionProblem::waylandWindowUnreadable;
    desktop.idleSeconds = 9999;
    const ActivitySample result = sampleResult();
    ASSERT_TRUE(std::holds_alternative<CaptureSessionProblem>(result));
    EXPECT_EQ(std::get<CaptureSessionProblem>(result), CaptureSessionProblem::waylandWindowUnreadable);
    EXPECT_EQ(desktop.frontApplicationQuestions, 0);
}

} // namespace
