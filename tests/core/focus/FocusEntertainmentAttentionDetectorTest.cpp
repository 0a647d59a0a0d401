#include "FocusTestSupport.h"

#include "core/focus/FocusEntertainmentAttentionDetector.h"

#include <gtest/gtest.h>

using namespace FocusTest;

namespace {

using Type = CapturedActivityEventType;

AppCategoryCatalog catalog()
{
    AppCategoryCatalog c;
    c.bundleAssignments[QStringLiteral("tv.player")] = { TimeBlockLabel::entertainment, false, false };
    c.appAssignments[QStringLiteral("arcade")] = { TimeBlockLabel::entertainment, true, false };
    c.appAssignments[QStringLiteral("editor")] = { TimeBlockLabel::coding, false, false };
    return c;
}

CapturedActivityEvent player(int n)
{
    auto e = event(n, Type::appActive, at(10, 0), std::nullopt, QStringLiteral("  Player "));
    e.bundleId = QStringLiteral("TV.Player");
    return e;
}

struct Detector {
    FocusEntertainmentAttentionDetector detector;
    int made = 0;
    std::optional<FocusAttentionReminder> observe(const CapturedActivityEvent& e, int second,
        std::optional<QUuid> session = id(90), bool paused = false)
    {
        return detector.observe(
            e, at(10, 0, second), session, paused, catalog(), [this] { return id(600 + ++made); });
    }
};

} // namespace

TEST(FocusEntertainmentAttentionDetector, RemindsOnceAfterTwentySecondsOfOneEvent)
{
    Detector d;
    std::vector<int> remindedAt;
    for (int second : { 0, 5, 10, 15, 20, 25, 30 }) {
        if (auto reminder = d.observe(player(1), second)) {
            remindedAt.push_back(second);
            EXPECT_EQ(reminder->itemKey, QStringLiteral("bundle:tv.player"));
            EXPECT_EQ(reminder->itemName, QStringLiteral("Player"));
            EXPECT_EQ(reminder->detail, QStringLiteral("已持续 20 秒"));
            EXPECT_EQ(reminder->focusSessionID, id(90));
        }
    }
    EXPECT_EQ(remindedAt, std::vector<int> { 20 });
    // A new event of the same application starts timing again.
    EXPECT_FALSE(d.observe(player(2), 35));
    EXPECT_TRUE(d.observe(player(2), 55));
}

TEST(FocusEntertainmentAttentionDetector, WhatForgetsOrKeepsTheTiming)
{
    struct Case {
        const char* name;
        std::function<void(Detector&)> between;
        bool remindsAtTwenty;
    };
    const std::vector<Case> cases {
        { "an earlier capture time keeps the candidate",
            [](Detector& d) { EXPECT_FALSE(d.observe(player(1), -5)); }, true },
        { "an idle event forgets it",
            [](Detector& d) { d.observe(event(3, Type::idle, at(10, 0), std::nullopt), 10); }, false },
        { "no focus forgets it", [](Detector& d) { d.observe(player(1), 10, std::nullopt); }, false },
        { "a pause forgets it", [](Detector& d) { d.observe(player(1), 10, id(90), true); }, false },
        { "work in front forgets it",
            [](Detector& d) {
                d.observe(event(4, Type::appActive, at(10, 0), std::nullopt, QStringLiteral("Editor")), 10);
            },
            false },
        { "another session replaces it", [](Detector& d) { d.observe(player(1), 10, id(91)); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Detector d;
        d.observe(player(1), 0);
        c.between(d);
        EXPECT_EQ(d.observe(player(1), 20).has_value(), c.remindsAtTwenty);
    }
}

TEST(FocusEntertainmentAttentionDetector, ItemsComeFromTheApplicationAlone)
{
    auto personal = event(1, Type::appActive, at(10, 0), std::nullopt, QStringLiteral(" Arcade "));
    auto nameless = player(2);
    nameless.appName = QStringLiteral("  ");
    auto browser = event(3, Type::urlActive, at(10, 0), std::nullopt, QStringLiteral("Firefox"));
    browser.bundleId = QStringLiteral("firefox");
    browser.url = QUrl(QStringLiteral("https://video.example"));
    const auto c = catalog();
    EXPECT_EQ(FocusEntertainmentAttentionDetector::eligibleItem(personal, c),
        (std::pair { QStringLiteral("app:arcade"), QStringLiteral("Arcade") }));
    EXPECT_EQ(
        FocusEntertainmentAttentionDetector::eligibleItem(nameless, c)->second, QStringLiteral("娱乐内容"));
    // A browser is classified by what it shows, so it never reminds by itself.
    EXPECT_FALSE(FocusEntertainmentAttentionDetector::eligibleItem(browser, c));
}
