#include "app/inspector/FakeInspectorStore.h"

#include "app/inspector/TimeBlockDetailEvidenceLoadState.h"
#include "app/inspector/TimeBlockInspectorKeys.h"
#include "app/inspector/TimeBlockVisualEvidencePresentation.h"

#include <gtest/gtest.h>

namespace {

const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

TEST(InspectorEvidenceKey, AnOpenBlockChangesItsKeyOnlyInANewThirtySecondBucket)
{
    TimeBlock open = makeBlock(1);
    open.endAt.reset();
    const QDateTime t = reference.addSecs(30LL * 1'000'000); // an exact multiple of 30 s
    const auto key = TimeBlockDetailEvidenceRequestKey::make(open, 4, {}, t);
    EXPECT_EQ(key, TimeBlockDetailEvidenceRequestKey::make(open, 4, {}, t.addSecs(29)));
    const auto later = TimeBlockDetailEvidenceRequestKey::make(open, 4, {}, t.addSecs(30));
    EXPECT_NE(key, later);
    EXPECT_EQ(*later.liveTimeBucket, *key.liveTimeBucket + 1);
}

TEST(InspectorEvidenceKey, AClosedBlockKeepsItsKeyAndClosingChangesBothFields)
{
    const TimeBlock closed = makeBlock(1);
    const auto key = TimeBlockDetailEvidenceRequestKey::make(closed, 0, {}, reference);
    EXPECT_EQ(key, TimeBlockDetailEvidenceRequestKey::make(closed, 0, {}, reference.addDays(3)));
    EXPECT_FALSE(key.liveTimeBucket.has_value());

    TimeBlock open = closed;
    open.endAt.reset();
    const auto openKey = TimeBlockDetailEvidenceRequestKey::make(open, 0, {}, reference);
    EXPECT_TRUE(openKey.liveTimeBucket.has_value());
    EXPECT_NE(openKey, key);
}

TEST(InspectorKeys, WhichEditsRestartWhichComputation)
{
    const Theme p1 { QUuid::createUuid(), QStringLiteral("A"), ThemeColorToken::focus, false };
    const Theme p2 { QUuid::createUuid(), QStringLiteral("B"), ThemeColorToken::lime, false };
    const std::vector<Theme> themes { p1, p2 };
    const TimeBlock block = makeBlock(1);
    const auto evidence = TimeBlockDetailEvidenceRequestKey::make(block, 1, themes, reference);
    const auto split = *TimeBlockAutomaticSplitRequestKey::make(block, 1, themes, TimeBlockGranularityProfile::balanced);

    struct Case {
        const char* name;
        std::function<void(TimeBlock&, std::vector<Theme>&, TimeBlockGranularityProfile&)> edit;
        bool evidenceChanges;
        bool splitChanges;
    };
    const std::vector<Case> cases {
        { "title", [](TimeBlock& b, auto&, auto&) { b.title = QStringLiteral("x"); }, false, true },
        { "label", [](TimeBlock& b, auto&, auto&) { b.label = TimeBlockLabel::design; }, false, true },
        { "end", [](TimeBlock& b, auto&, auto&) { b.endAt = b.endAt->addSecs(60); }, true, true },
        { "rename project", [](TimeBlock&, std::vector<Theme>& t, auto&) { t[0].name = QStringLiteral("A2"); }, true, true },
        { "recolour project", [](TimeBlock&, std::vector<Theme>& t, auto&) { t[1].colorToken = ThemeColorToken::plum; }, true, true },
        { "archive project", [](TimeBlock&, std::vector<Theme>& t, auto&) { t[0].isArchived = true; }, true, true },
        { "reorder projects", [](TimeBlock&, std::vector<Theme>& t, auto&) { std::swap(t[0], t[1]); }, true, true },
        { "granularity", [](TimeBlock&, auto&, TimeBlockGranularityProfile& g) { g = TimeBlockGranularityProfile::finer; }, false, true },
    };
    for (const Case& c : cases) {
        TimeBlock edited = block;
        std::vector<Theme> editedThemes = themes;
        TimeBlockGranularityProfile granularity = TimeBlockGranularityProfile::balanced;
        c.edit(edited, editedThemes, granularity);
        EXPECT_EQ(TimeBlockDetailEvidenceRequestKey::make(edited, 1, editedThemes, reference) != evidence, c.evidenceChanges)
            << c.name;
        EXPECT_EQ(*TimeBlockAutomaticSplitRequestKey::make(edited, 1, editedThemes, granularity) != split, c.splitChanges)
            << c.name;
    }
    EXPECT_EQ(TimeBlockAutomaticSplitRequestKey::make(block, 1, themes, TimeBlockGranularityProfile::finer)->granularityRawValue,
        QStringLiteral("finer"));
    EXPECT_EQ(TimeBlockAutomaticSplitRequestKey::make(block, 1, themes, TimeBlockGranularityProfile::moreContinuous)
                  ->granularityRawValue,
        QStringLiteral("more-continuous"));
}

TEST(InspectorKeys, OnlyEligibleStatesHaveASplitKey)
{
    for (auto state : { TimeBlockState::recording, TimeBlockState::idle, TimeBlockState::skipped })
        EXPECT_FALSE(TimeBlockAutomaticSplitRequestKey::make(makeBlock(1, state), 0, {}, {}).has_value());
    for (auto state : { TimeBlockState::confirmed, TimeBlockState::needsConfirmation, TimeBlockState::mergeSuggested,
             TimeBlockState::deviated })
        EXPECT_TRUE(TimeBlockAutomaticSplitRequestKey::make(makeBlock(1, state), 0, {}, {}).has_value());
}

TEST(InspectorLoadState, AProjectionIsOnlyGivenForItsOwnBlock)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const auto projection = projectionWithTitle(QStringLiteral("P"));
    const auto loaded = TimeBlockDetailEvidenceLoadState::loaded(a, projection);
    ASSERT_NE(loaded.projection(a), nullptr);
    EXPECT_EQ(*loaded.projection(a), projection);
    EXPECT_EQ(loaded.projection(b), nullptr);
    EXPECT_EQ(TimeBlockDetailEvidenceLoadState::loading(a).projection(a), nullptr);
    EXPECT_EQ(TimeBlockDetailEvidenceLoadState::idle().projection(a), nullptr);
}

TEST(VisualEvidenceItems, IdentityIgnoresRoleDurationAndCountButNotAnAbsentBundle)
{
    using namespace TimeBlockVisualEvidencePresentation;
    Item first { EvidenceKind::visualTopic, QStringLiteral("Parser"), QStringLiteral("Code"), QStringLiteral("b"),
        QStringLiteral("候选主题"), 60.0, 2 };
    Item second = first;
    second.duration = 600.0;
    EXPECT_EQ(first.id(), second.id());
    EXPECT_NE(first, second);
    EXPECT_EQ(qHash(first.id()), qHash(second.id()));
    Item absent = first;
    absent.appBundleID.reset();
    Item empty = first;
    empty.appBundleID = QString();
    EXPECT_NE(absent.id(), empty.id());
}

TEST(VisualEvidenceItems, VisualSummariesBecomeRowsInOrderWithTheirRoles)
{
    using namespace TimeBlockVisualEvidencePresentation;
    TimeBlockEvidenceProjection projection;
    projection.payloadEvidence = {
        { EvidenceKind::app, QStringLiteral("Code"), std::nullopt, 60.0, std::nullopt, std::nullopt, std::nullopt },
        { EvidenceKind::visualTopic, QStringLiteral("Parser"), std::nullopt, 7200.0, QStringLiteral("b"), std::nullopt, 3 },
        { EvidenceKind::visualIdentity, QStringLiteral("Figma"), QStringLiteral("Browser"), std::nullopt, std::nullopt,
            QStringLiteral("figma.com"), 5 },
    };
    const auto rows = items(projection);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].roleText, QStringLiteral("候选主题"));
    EXPECT_EQ(rows[0].sourceApp, QStringLiteral("未知 App"));
    EXPECT_EQ(summary(rows[0]), QStringLiteral("未知 App · 候选主题 · 2h · 3 条记录"));
    EXPECT_EQ(rows[1].roleText, QStringLiteral("产品线索"));
    EXPECT_EQ(summary(rows[1]), QStringLiteral("Browser · 产品线索 · 5 次观察"));

    Item bare { EvidenceKind::visualTopic, QStringLiteral("T"), QStringLiteral("App"), std::nullopt,
        QStringLiteral("候选主题"), std::nullopt, std::nullopt };
    EXPECT_EQ(summary(bare), QStringLiteral("App · 候选主题"));
    const std::vector<std::pair<double, QString>> durations { { 29, QStringLiteral("1m") }, { 90, QStringLiteral("2m") },
        { 3570, QStringLiteral("1h") }, { 3630, QStringLiteral("1h 1m") }, { 7200, QStringLiteral("2h") } };
    for (const auto& [seconds, text] : durations) {
        bare.duration = seconds;
        EXPECT_EQ(summary(bare), QStringLiteral("App · 候选主题 · ") + text) << seconds;
    }
}

} // namespace
