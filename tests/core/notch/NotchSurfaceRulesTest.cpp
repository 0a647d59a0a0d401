#include "core/notch/NotchSurfaceRules.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using K = NotchSurfaceState::Kind;

const Calendar shanghai { QStringLiteral("Asia/Shanghai") };

QDateTime at(int hour, int minute, int second = 0)
{
    return *shanghai.date(2025, 3, 5, hour, minute, second);
}

} // namespace

TEST(NotchSurfaceRulesTest, PanelPaddingsFollowTheStateAndTheComposition)
{
    struct Case {
        K kind;
        NotchSurfaceRules::Padding hardware, fallback;
    };
    const std::vector<Case> cases {
        { K::focusAttentionReminder, { 24, 28 }, { 24, 28 } },
        { K::focusActive, { 14, 20 }, { 0, 16 } },
        { K::recording, { 0, 16 }, { 0, 16 } },
        { K::manualBreak, { 0, 16 }, { 0, 16 } },
        { K::question, { 8, 18 }, { 12, 18 } },
        { K::focusStartReceipt, { 8, 18 }, { 12, 18 } },
        { K::focusEnded, { 8, 18 }, { 12, 18 } },
        { K::focusPaused, { 8, 18 }, { 12, 18 } },
        { K::trackingPaused, { 8, 18 }, { 12, 18 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotchSurfaceRules::panelPadding(c.kind, true), c.hardware) << int(c.kind);
        EXPECT_EQ(NotchSurfaceRules::panelPadding(c.kind, false), c.fallback) << int(c.kind);
    }
}

TEST(NotchSurfaceRulesTest, TitlesAndMastheadFacts)
{
    EXPECT_EQ(NotchSurfaceRules::mainTitle(K::question, false), QStringLiteral("离开期间"));
    EXPECT_EQ(NotchSurfaceRules::mainTitle(K::codexCompletion, true), QStringLiteral("授权请求"));
    EXPECT_EQ(NotchSurfaceRules::mainTitle(K::codexCompletion, false), QStringLiteral("Codex 已回复"));
    EXPECT_EQ(NotchSurfaceRules::expandedMastheadTitle(K::focusAttentionReminder, false), QStringLiteral("还在继续吗？"));
    EXPECT_EQ(NotchSurfaceRules::expandedMastheadTitle(K::recording, false), QStringLiteral("记录中"));
    for (K kind : { K::codexCompletion, K::focusStartReceipt, K::focusEnded, K::trackingPaused })
        EXPECT_FALSE(NotchSurfaceRules::mastheadHasTrailingFact(kind)) << int(kind);
    for (K kind : { K::question, K::focusAttentionReminder, K::recording, K::focusActive, K::focusPaused, K::manualBreak })
        EXPECT_TRUE(NotchSurfaceRules::mastheadHasTrailingFact(kind)) << int(kind);
    // Only the closed row around a camera housing shows the recording aura.
    EXPECT_TRUE(NotchSurfaceRules::showsRecordingAura(NotchPresentationMode::compact, true, K::recording));
    EXPECT_FALSE(NotchSurfaceRules::showsRecordingAura(NotchPresentationMode::compact, false, K::recording));
    EXPECT_FALSE(NotchSurfaceRules::showsRecordingAura(NotchPresentationMode::hoverExpanded, true, K::recording));
    EXPECT_EQ(NotchSurfaceRules::expandedMastheadHeight(24.3), 32);
    EXPECT_EQ(NotchSurfaceRules::expandedMastheadHeight(37.2), 38);
    const auto frames = NotchExpandedMastheadGeometry::mastheadFrames(600, 190, 37.2);
    EXPECT_EQ(frames.leading.width(), 205);
    EXPECT_EQ(frames.camera.width(), 190);
    EXPECT_EQ(frames.trailing.width(), 205);
}

TEST(NotchSurfaceRulesTest, TheGlintSweepsThenRestsAndStandsStillUnderReducedMotion)
{
    struct Case {
        NotchScaleRhythm rhythm;
        double elapsed;
        bool reduce;
        double position;
    };
    const std::vector<Case> cases {
        { NotchScaleRhythm::recording, 0, false, 0 },
        { NotchScaleRhythm::recording, 1.9, false, 0.5 },
        { NotchScaleRhythm::recording, 3.8, false, 1 },
        { NotchScaleRhythm::recording, 5.59, false, 1 },
        { NotchScaleRhythm::recording, 5.6, false, 0 },
        { NotchScaleRhythm::recording, -1.0, false, 0 },
        { NotchScaleRhythm::recording, 1.9, true, 0.62 },
        { NotchScaleRhythm::focus, 2.4, false, 0.5 },
        { NotchScaleRhythm::breakTime, 100, true, 0.38 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NotchGlintMotion::position(c.rhythm, c.elapsed, c.reduce), c.position, 1e-9) << c.elapsed;
    const NotchGlintGeometry g = NotchGlintGeometry::prototypeA();
    EXPECT_EQ(g.railWidth, 30);
    EXPECT_EQ(g.highlightX(-0.3), 0);
    EXPECT_EQ(g.highlightX(1.7), 20);
    // The phase is taken from absolute time, counted from 2001.
    EXPECT_EQ(NotchGlintMotion::referenceSeconds(QDateTime::fromSecsSinceEpoch(978307200 + 90, QTimeZone::utc())), 90);
}

TEST(NotchSurfaceRulesTest, TheRecordingScaleCentresOnTheNearestHalfHour)
{
    struct Case {
        QDateTime now;
        int ticks;
        const char *start, *current, *end;
        int marker;
    };
    const std::vector<Case> cases {
        { at(10, 7), 17, "09:30", "10:00", "10:30", 10 },
        { at(10, 7), 25, "09:30", "10:00", "10:30", 15 },
        { at(10, 15), 17, "10:00", "10:30", "11:00", 4 },
        { at(10, 45), 17, "10:30", "11:00", "11:30", 4 },
        { at(10, 44, 59), 17, "10:00", "10:30", "11:00", 12 },
        { at(10, 14, 59), 2, "09:30", "10:00", "10:30", 1 },
    };
    for (const Case& c : cases) {
        const auto s = NotchExpandedScalePresentation::recording(c.now, c.ticks, shanghai);
        EXPECT_EQ(s.startLabel, QString::fromLatin1(c.start)) << c.now.toString().toStdString();
        EXPECT_EQ(s.currentLabel, QString::fromLatin1(c.current));
        EXPECT_EQ(s.endLabel, QString::fromLatin1(c.end));
        EXPECT_EQ(s.markerIndex, c.marker) << c.now.toString().toStdString() << " ticks " << c.ticks;
    }
}

TEST(NotchSurfaceRulesTest, TickScaleCountsHeightsAndColours)
{
    EXPECT_EQ(NotchTickRules::tickCount(NotchScaleRhythm::recording, 1), 2);
    EXPECT_EQ(NotchTickRules::tickCount(NotchScaleRhythm::recording, 0), 2);
    EXPECT_EQ(NotchTickRules::tickCount(NotchScaleRhythm::focus, std::nullopt), 33);
    EXPECT_EQ(NotchTickRules::marker(25, std::nullopt), 12);
    EXPECT_EQ(NotchTickRules::marker(33, std::nullopt), 16);
    EXPECT_EQ(NotchTickRules::marker(15, std::nullopt), 7);
    EXPECT_EQ(NotchTickRules::marker(2, std::nullopt), 1);
    // A full-size focus scale of 33 ticks: the marker 22, ticks 9 to 23 12 high, the rest 7;
    // before the marker the elapsed colour, after it faint.
    for (int i = 0; i < 33; ++i) {
        const double expected = i == 16 ? 22 : (i >= 9 && i <= 23 ? 12 : 7);
        EXPECT_EQ(NotchTickRules::height(NotchScaleRhythm::focus, false, std::abs(i - 16)), expected) << i;
        const auto colour = NotchTickRules::colour(NotchScaleRhythm::focus, i, 16);
        EXPECT_EQ(colour, i < 16 ? NotchTickRules::Colour::elapsed
                                 : (i == 16 ? NotchTickRules::Colour::marker : NotchTickRules::Colour::faint));
    }
    // A break scale of 15 with marker 7: every third tick 13 high.
    for (int i = 0; i < 15; ++i) {
        const double expected = i == 7 ? 22 : ((i == 1 || i == 4 || i == 10 || i == 13) ? 13 : 7);
        EXPECT_EQ(NotchTickRules::height(NotchScaleRhythm::breakTime, false, std::abs(i - 7)), expected) << i;
    }
    EXPECT_EQ(NotchTickRules::height(NotchScaleRhythm::recording, true, 0), 7);
    EXPECT_EQ(NotchTickRules::colour(NotchScaleRhythm::recording, 3, 7), NotchTickRules::Colour::near);
    EXPECT_EQ(NotchTickRules::colour(NotchScaleRhythm::recording, 2, 7), NotchTickRules::Colour::far);
    EXPECT_EQ(NotchTickRules::markerTone(NotchScaleRhythm::breakTime), NotchTone::textMuted);
    // 17 ticks spread over 300.
    EXPECT_EQ(NotchDistributedScaleGeometry::tickCenterX(0, 17, 300), 1.5);
    EXPECT_EQ(NotchDistributedScaleGeometry::tickCenterX(16, 17, 300), 298.5);
    EXPECT_DOUBLE_EQ(NotchDistributedScaleGeometry::tickCenterX(1, 17, 300), 1.5 + 18.5625);
}

TEST(NotchSurfaceRulesTest, PanelTextsCarryTheirCounts)
{
    EXPECT_EQ(NotchSurfaceRules::todoOverflowText(5, false), QStringLiteral("还有 2 个"));
    EXPECT_EQ(NotchSurfaceRules::todoOverflowAccessibility(5, false), QStringLiteral("展开剩余 2 个 Todo"));
    EXPECT_EQ(NotchSurfaceRules::todoOverflowText(5, true), QStringLiteral("收起"));
    EXPECT_EQ(NotchSurfaceRules::todoOverflowAccessibility(5, true), QStringLiteral("收起剩余 Todo"));
    EXPECT_TRUE(NotchSurfaceRules::todoOverflowText(3, false).isEmpty());
    EXPECT_EQ(NotchSurfaceRules::visibleTodoRows(5, false), 3);
    EXPECT_EQ(NotchSurfaceRules::visibleTodoRows(5, true), 5);
    EXPECT_EQ(NotchTexts::focusFooter.arg(NotchSurfaceRules::selectedFocusDurationText(FocusDuration::m45)),
        QStringLiteral("专注 · 45 分钟"));
    EXPECT_EQ(NotchSurfaceRules::selectedFocusDurationText(FocusDuration::open), QStringLiteral("不设时长"));
    EXPECT_EQ(NotchSurfaceRules::shortcutDescription(std::nullopt), QStringLiteral("未设置"));
    EXPECT_EQ(NotchTexts::counted(NotchTexts::codexMore, 1), QStringLiteral("另有 1 个任务"));
    EXPECT_EQ(NotchTexts::counted(NotchTexts::codexMoreAccessibility, 4), QStringLiteral("另 4 项，查看下一项"));
}

TEST(NotchSurfaceRulesTest, ReviewActivitiesGetGlyphsMinutesAndShares)
{
    struct Glyph {
        const char* name;
        const char* symbol;
    };
    for (const Glyph& g : std::vector<Glyph> { { "Safari", "safari" }, { "Xcode", "hammer" },
             { "Visual Studio Code", "hammer" }, { "Codex", "hammer" }, { "飞书", "bubble.left.and.bubble.right" },
             { "Lark", "bubble.left.and.bubble.right" }, { "Finder", "app" }, { "Safari Code", "safari" } })
        EXPECT_EQ(NotchSurfaceRules::activityGlyph(QString::fromUtf8(g.name)), QString::fromLatin1(g.symbol)) << g.name;
    struct Minutes {
        double seconds;
        const char* text;
    };
    for (const Minutes& m : std::vector<Minutes> { { 0, "1 分钟" }, { 29, "1 分钟" }, { 89, "1 分钟" }, { 90, "2 分钟" },
             { 3600, "60 分钟" } })
        EXPECT_EQ(NotchSurfaceRules::activityDurationText(m.seconds), QString::fromUtf8(m.text)) << m.seconds;
    EXPECT_EQ(NotchSurfaceRules::activityBarFraction(900, 1800), 0.5);
    EXPECT_EQ(NotchSurfaceRules::activityBarFraction(4000, 1800), 1);
    EXPECT_EQ(NotchSurfaceRules::activityBarFraction(0.5, 0.4), 0.5);
}

TEST(NotchSurfaceRulesTest, TheReminderLightRipplesEverySixSeconds)
{
    struct Case {
        double elapsed;
        double progress;
        double wave;
    };
    const std::vector<Case> cases {
        { -2, 0, 0 },
        { 0, 0, 0 },
        { 1.6154, 1.6154 / 4.2, 1.4 },
        { 7.6154, 1.6154 / 4.2, 1.4 },
        { 3.2308, 3.2308 / 4.2, 0 },
        { 4.2, 1, 0 },
        { 5.99, 1, 0 },
        { 6, 0, 0 },
        { std::nan(""), 0, 0 },
    };
    for (const Case& c : cases) {
        const auto phase = NotchReminderLightPhase::at(c.elapsed);
        EXPECT_NEAR(phase.progress, c.progress, 1e-9) << c.elapsed;
        EXPECT_NEAR(phase.waveOpacity, c.wave, 1e-3) << c.elapsed;
    }
}

TEST(NotchSurfaceRulesTest, TheOpenSurfaceStacksItsParts)
{
    using namespace NotchSurfaceLayout;
    // The focus rail: 12 + 22 + 7 + 55 + 12.
    EXPECT_EQ(railHeight(K::focusActive, true, false), 108);
    EXPECT_EQ(railHeight(K::recording, true, false), 54);
    EXPECT_EQ(railHeight(K::recording, true, true), 83);
    EXPECT_EQ(railHeight(K::recording, false, true), 0);
    EXPECT_EQ(headerHeight(K::recording, false, 24), 64);
    EXPECT_EQ(headerHeight(K::codexCompletion, true, 37.2), 40);
    // In the top bar's placement only the time instrument heads the panel: the other states
    // open on the panel alone, its top padding from the surface's top.
    for (const K kind : { K::question, K::focusStartReceipt, K::focusEnded, K::focusPaused, K::trackingPaused,
             K::focusAttentionReminder }) {
        EXPECT_EQ(headerHeight(kind, false, 24), 0) << int(kind);
        EXPECT_EQ(headerHeight(kind, true, 37.2), 38) << int(kind);
    }
    EXPECT_EQ(panelOrigin(K::focusPaused, false, 24, false), QPointF(44, 12));
    EXPECT_EQ(panelOrigin(K::focusAttentionReminder, false, 24, false), QPointF(44, 24));
    EXPECT_EQ(panelOrigin(K::manualBreak, false, 24, false), QPointF(44, 64));
    // The receipt field below the masthead (38 + 8) or at the panel's top (12).
    EXPECT_EQ(receiptFieldRect(600, true, 37.2), QRectF(44, 46, 512, 78));
    EXPECT_EQ(receiptFieldRect(600, false, 24), QRectF(44, 12, 512, 78));
    const auto controls = NotchExpandedMastheadGeometry::focusActionFrames(512);
    EXPECT_EQ(controls.pauseResume.width(), 228);
    EXPECT_EQ(controls.end.width(), 172);
    EXPECT_EQ(controls.note.width(), 44);
    EXPECT_EQ(controls.sound.width(), 44);
    EXPECT_EQ(NotchExpandedMastheadGeometry::focusActionFrames(280).pauseResume.width(), 0);
}
