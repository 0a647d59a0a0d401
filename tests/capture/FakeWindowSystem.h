#pragma once

#include "capture/ActivityWindowSystem.h"
#include "capture/BrowserTabReader.h"

#include <map>

// A desktop whose every reading is set by the test; counts the questions it is asked.
class FakeWindowSystem final : public ActivityWindowSystem {
public:
    std::optional<CaptureSessionProblem> problem;
    std::optional<double> idleSeconds = 0.0;
    std::optional<FrontApplication> application;
    std::optional<std::vector<WindowListEntry>> windows;
    std::map<quint32, QString> names;
    std::optional<QString> accessibilityTitle;
    bool screenCapture = true;
    bool accessibility = true;

    int accessibilityQuestions = 0;
    int frontApplicationQuestions = 0;

    std::optional<CaptureSessionProblem> sessionProblem() override { return problem; }
    std::optional<double> secondsSinceLastInput() override { return idleSeconds; }
    std::optional<FrontApplication> frontApplication() override
    {
        ++frontApplicationQuestions;
        return application;
    }
    std::optional<std::vector<WindowListEntry>> windowList(std::optional<qint32>) override { return windows; }
    std::optional<QString> windowName(quint32 windowID) override
    {
        const auto it = names.find(windowID);
        return it == names.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<QString> accessibilityWindowTitle(const FrontApplication&, std::optional<quint32>) override
    {
        ++accessibilityQuestions;
        return accessibilityTitle;
    }
    bool isScreenCapturePermitted() override { return screenCapture; }
    bool isAccessibilityTrusted() override { return accessibility; }
};

// Answers every browser with the same prepared answer and remembers whom it was asked for.
class FakeBrowserTabReader final : public BrowserTabReader {
public:
    BrowserTabAnswer answer;
    std::vector<SupportedBrowser> askedFor;
    std::vector<BrowserFrontWindow> askedAbout;

    BrowserTabAnswer frontTabAddress(const SupportedBrowser& browser, const BrowserFrontWindow& window) override
    {
        askedFor.push_back(browser);
        askedAbout.push_back(window);
        return answer;
    }
};
