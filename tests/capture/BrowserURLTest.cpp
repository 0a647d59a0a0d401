#include "capture/BrowserURLCapturePolicy.h"
#include "capture/BrowserURLResult.h"

#include <gtest/gtest.h>

namespace {

struct PolicyCase {
    const char* appName;
    std::optional<QString> bundleId;
    std::optional<QString> expectedBrowser;
};

TEST(BrowserURLCapturePolicyTest, MatchesBrowsersByIdentifierThenName)
{
    const std::vector<PolicyCase> cases {
        { "chrome", std::nullopt, QStringLiteral("Google Chrome") }, // name test, any case
        { "anything", QStringLiteral("com.google.Chrome.canary"), QStringLiteral("Google Chrome") },
        { "Safari", QStringLiteral("com.apple.Safari"), QStringLiteral("Safari") },
        { "msedge", QStringLiteral("com.microsoft.edgemac"), QStringLiteral("Microsoft Edge") },
        { "brave", QStringLiteral("Brave-browser"), QStringLiteral("Brave Browser") },
        { "dIA", std::nullopt, QStringLiteral("Dia") },
        { "Diary", std::nullopt, std::nullopt }, // whole-name test for Dia
        { "x", QStringLiteral("company.thebrowser.dia"), QStringLiteral("Dia") },
        { "x", QStringLiteral("company.thebrowser.dia2"), std::nullopt }, // whole identifier
        { "x", QStringLiteral("COM.GOOGLE.CHROME"), std::nullopt }, // identifier respects case
        { "Notes", QStringLiteral("Gedit"), std::nullopt },
        // Linux window classes, in any case, and the names of their desktop entries.
        { "x", QStringLiteral("Microsoft-edge"), QStringLiteral("Microsoft Edge") },
        { "x", QStringLiteral("msedge"), QStringLiteral("Microsoft Edge") },
        { "x", QStringLiteral("Google-chrome"), QStringLiteral("Google Chrome") },
        { "Chromium 网络浏览器", QStringLiteral("Chromium"), QStringLiteral("Chromium") },
        { "x", QStringLiteral("chromium-browser"), QStringLiteral("Chromium") },
        { "Vivaldi", QStringLiteral("Vivaldi-stable"), QStringLiteral("Vivaldi") },
        { "Firefox ESR", QStringLiteral("firefox-esr"), QStringLiteral("Firefox") },
        { "x", QStringLiteral("Firefox"), QStringLiteral("Firefox") },
        { "Brave Web Browser", QStringLiteral("brave-browser"), QStringLiteral("Brave Browser") },
    };
    for (const PolicyCase& c : cases) {
        const auto browser = BrowserURLCapturePolicy::supportedBrowser(QString::fromUtf8(c.appName), c.bundleId);
        EXPECT_EQ(browser ? std::optional<QString>(browser->name) : std::nullopt, c.expectedBrowser) << c.appName;
    }
    EXPECT_EQ(BrowserURLCapturePolicy::supportedBrowser(QStringLiteral("Safari"), std::nullopt)->frontTab,
        QStringLiteral("current tab"));
}

TEST(BrowserURLCapturePolicyTest, ScriptAsksTheFrontWindowsTab)
{
    EXPECT_EQ(BrowserURLCapturePolicy::scriptSource(QStringLiteral("chrome"), QStringLiteral("Google-chrome")),
        QStringLiteral("tell application \"Google Chrome\"\n"
                       "    if (count of windows) is 0 then return \"\"\n"
                       "    return URL of active tab of front window\n"
                       "end tell"));
    const auto lengthOf = [](const char* appName, std::optional<QString> bundleId) {
        const std::optional<QString> script = BrowserURLCapturePolicy::scriptSource(QString::fromUtf8(appName), bundleId);
        return script ? script->size() : -1;
    };
    EXPECT_EQ(lengthOf("x", QStringLiteral("com.google.Chrome")), 132);
    EXPECT_EQ(lengthOf("brave", std::nullopt), 132);
    EXPECT_EQ(lengthOf("Safari", std::nullopt), 126);
    EXPECT_EQ(lengthOf("x", QStringLiteral("com.microsoft.edgemac")), 133);
    EXPECT_EQ(lengthOf("Dia", std::nullopt), 122);
    EXPECT_EQ(lengthOf("Notes", QStringLiteral("Gedit")), -1) << "no script for an unsupported application";
    EXPECT_TRUE(BrowserURLCapturePolicy::scriptSource(QStringLiteral("Safari"), std::nullopt)
                    ->contains(QStringLiteral("return URL of current tab of front window")));
}

BrowserTabAnswer failedWith(std::optional<qint64> number)
{
    BrowserTabAnswer answer;
    answer.failed = true;
    answer.errorNumber = number;
    answer.errorMessage = QStringLiteral("refused");
    answer.text = QStringLiteral("https://ignored.example"); // the error decides
    return answer;
}

BrowserTabAnswer answeredWith(std::optional<QString> text)
{
    BrowserTabAnswer answer;
    answer.text = std::move(text);
    return answer;
}

struct AnswerCase {
    const char* name;
    BrowserTabAnswer answer;
    const char* status;
    bool limitsAccess;
    bool hasURL;
};

TEST(BrowserURLResultTest, MapsEveryAnswerToItsStatusWord)
{
    BrowserTabAnswer noReader;
    noReader.readerAvailable = false;
    const std::vector<AnswerCase> cases {
        { "no way to ask", noReader, "script_unavailable", true, false },
        { "automation refused", failedWith(-1743), "automation_denied", true, false },
        { "automation not authorised", failedWith(-10004), "automation_denied", true, false },
        { "no such tab", failedWith(-1728), "no_active_tab", false, false },
        { "other error", failedWith(-600), "apple_event_error", true, false },
        { "error without number", failedWith(std::nullopt), "apple_event_error", true, false },
        { "no text", answeredWith(std::nullopt), "no_active_tab", false, false },
        { "blank text", answeredWith(QStringLiteral(" \n")), "no_active_tab", false, false },
        { "no host", answeredWith(QStringLiteral("about:blank")), "invalid_url", false, false },
        { "not a URL", answeredWith(QStringLiteral("http://exa mple.com")), "invalid_url", false, false },
        { "address", answeredWith(QStringLiteral(" https://example.com/a?b=1 ")), "available", false, true },
    };
    for (const AnswerCase& c : cases) {
        const BrowserURLResult result = BrowserURLResult::fromAnswer(c.answer);
        EXPECT_EQ(result.status, QString::fromLatin1(c.status)) << c.name;
        EXPECT_TRUE(result.isSupportedBrowser) << c.name;
        EXPECT_EQ(result.limitsAccess(), c.limitsAccess) << c.name;
        EXPECT_EQ(result.url.has_value(), c.hasURL) << c.name;
    }
    const BrowserURLResult refused = BrowserURLResult::fromAnswer(failedWith(-1743));
    EXPECT_EQ(refused.errorNumber, -1743);
    EXPECT_EQ(refused.errorMessage, QStringLiteral("refused"));
    EXPECT_EQ(BrowserURLResult::fromAnswer(answeredWith(QStringLiteral("https://example.com/a?b=1"))).url,
        QUrl(QStringLiteral("https://example.com/a?b=1")));
}

TEST(BrowserURLResultTest, UnsupportedNeverLimitsAccess)
{
    const BrowserURLResult unsupported = BrowserURLResult::unsupported();
    EXPECT_EQ(unsupported.status, QStringLiteral("unsupported_browser"));
    EXPECT_FALSE(unsupported.isSupportedBrowser);
    EXPECT_FALSE(unsupported.limitsAccess());
    BrowserURLResult denied = unsupported;
    denied.status = QStringLiteral("automation_denied");
    EXPECT_FALSE(denied.limitsAccess()) << "only a supported browser limits access";
}

} // namespace
