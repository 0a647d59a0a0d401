#include "core/TimeBlock.h"

#include "RecordTestSupport.h"

#include <cmath>
#include <limits>

using namespace RecordTest;

namespace {

using K = Json::DecodingErrorKind;

const Theme primary { uuid("11111111-2222-4333-8444-555555555555"), QStringLiteral("Corvane"),
    ThemeColorToken::focus, false };
const Theme secondaryProject { uuid("66666666-7777-4888-8999-AAAAAAAAAAAA"), QStringLiteral("产品调研"),
    ThemeColorToken::research, false };

TimeBlock minimalBlock()
{
    TimeBlock block;
    block.id = uuid("0A0B0C0D-0E0F-5001-8002-000300040005");
    block.startAt = utc(2025, 3, 5, 10, 0, 0);
    block.title = QStringLiteral("编写发布说明");
    block.label = TimeBlockLabel::writing;
    block.state = TimeBlockState::needsConfirmation;
    block.confidence = ConfidenceLevel::low;
    block.statusText = QStringLiteral("待确认");
    return block;
}

TimeBlock fullBlock()
{
    TimeBlock merged = minimalBlock();
    merged.id = uuid("0A0B0C0D-0E0F-5001-8002-0003000400AA");
    merged.endAt = utc(2025, 3, 5, 10, 20, 0);
    merged.label = TimeBlockLabel::breakTime;
    merged.recoverableMergeBlocks = std::vector<TimeBlock> { minimalBlock() };

    TimeBlock block = minimalBlock();
    block.endAt = utc(2025, 3, 5, 10, 45, 0);
    block.theme = primary;
    block.secondaryLabel = TimeBlockLabel::research;
    block.state = TimeBlockState::idle;
    block.confidence = ConfidenceLevel::medium;
    block.evidence = {
        { uuid("E0000000-0000-5000-8000-000000000001"), EvidenceKind::app, QStringLiteral("Xcode"), std::nullopt,
            1500.0 },
        { uuid("E0000000-0000-5000-8000-000000000002"), EvidenceKind::userCorrection, QStringLiteral("改名"),
            QStringLiteral("旧标题 → 编写发布说明"), std::nullopt },
    };
    block.isUserEdited = true;
    block.note = QStringLiteral("这段判断依据较少，先保留为待确认。");
    block.confirmationOptions = { QStringLiteral("吃饭"), QStringLiteral("健身"), QStringLiteral("休息"),
        QStringLiteral("跳过") };
    block.confirmationResult = QStringLiteral("健身");
    block.suggestion = TimeBlockSuggestion { uuid("5B000000-0000-5000-8000-000000000001"), utc(2025, 3, 5, 10, 46, 0),
        utc(2025, 3, 5, 22, 0, 0), TimeBlockSuggestionStatus::pending, TimeBlockSuggestionSource::onlineAI,
        QStringLiteral("发布说明"), QStringLiteral("编写发布说明。"), TimeBlockLabel::writing, std::nullopt, {},
        QStringLiteral("sha256:ab"), std::nullopt, std::nullopt, QStringLiteral("m1"), std::nullopt, std::nullopt,
        std::nullopt };
    block.customLabel = TimeBlockCustomLabel { uuid("C0000000-0000-4000-8000-000000000001"), QStringLiteral("发布") };
    block.secondaryProjectAllocation = TimeBlockProjectAllocation { secondaryProject, 0.25 };
    block.recoverableMergeBlocks = std::vector<TimeBlock> { merged, minimalBlock() };
    block.userNote = QStringLiteral("顺便回了两封邮件");
    return block;
}

const QStringList requiredKeys { "id", "startAt", "title", "label", "state", "confidence", "evidence",
    "isUserEdited", "statusText", "confirmationOptions" };

TEST(TimeBlock, RoundTripsWithAndWithoutOptionalFields)
{
    for (const TimeBlock& block : { minimalBlock(), fullBlock() })
        EXPECT_EQ(throughText(block), block);

    const QJsonObject bare = minimalBlock().toJson();
    EXPECT_EQ(sortedKeys(bare), sorted(requiredKeys));
    EXPECT_EQ(bare.value("evidence"), QJsonValue(QJsonArray()));
    EXPECT_EQ(bare.value("confirmationOptions"), QJsonValue(QJsonArray()));

    EXPECT_EQ(sortedKeys(fullBlock().toJson()),
        sorted(requiredKeys
            + QStringList { "endAt", "theme", "secondaryLabel", "note", "confirmationResult", "suggestion",
                "customLabel", "secondaryProjectAllocation", "recoverableMergeBlocks", "userNote" }));
}

TEST(TimeBlock, StoresTheRawSecondaryFraction)
{
    TimeBlock block = fullBlock();
    block.secondaryProjectAllocation->fraction = 0.004;
    const QJsonObject json = block.toJson();
    EXPECT_EQ(json.value("secondaryProjectAllocation").toObject().value("fraction").toDouble(), 0.004);
    EXPECT_EQ(throughText(block), block);
}

TEST(TimeBlock, NullOptionalsReadAsAbsent)
{
    QJsonObject json = minimalBlock().toJson();
    for (const char* key : { "endAt", "theme", "suggestion", "recoverableMergeBlocks", "userNote" })
        json.insert(key, QJsonValue::Null);
    EXPECT_EQ(TimeBlock::fromJson(Json::Reader(json)), minimalBlock());
}

TEST(TimeBlock, BrokenObjectsFailNamingTheKey)
{
    expectFailures<TimeBlock>(fullBlock().toJson(),
        {
            { "confirmationOptions", missing, K::keyNotFound },
            { "isUserEdited", missing, K::keyNotFound },
            { "statusText", missing, K::keyNotFound },
            { "state", QStringLiteral("archived"), K::unknownValue },
            { "label", QStringLiteral("breakTime"), K::unknownValue },
            { "secondaryLabel", QStringLiteral("research"), K::unknownValue },
            { "confidence", QStringLiteral("High"), K::unknownValue },
            { "evidence[1].kind", QStringLiteral("note"), K::unknownValue },
            { "theme.colorToken", QStringLiteral("teal"), K::unknownValue },
            { "suggestion.status", QStringLiteral("done"), K::unknownValue },
            { "customLabel.name", missing, K::keyNotFound },
            { "secondaryProjectAllocation.fraction", missing, K::keyNotFound },
            { "recoverableMergeBlocks[0].label", QStringLiteral("Nap"), K::unknownValue },
            { "recoverableMergeBlocks[0].recoverableMergeBlocks[0].title", missing, K::keyNotFound },
            { "isUserEdited", QStringLiteral("true"), K::typeMismatch },
            { "confirmationOptions", QStringLiteral("吃饭"), K::typeMismatch },
            { "endAt", QStringLiteral("2025-03-05T10:45:00.000Z"), K::dataCorrupted },
        });
}

TEST(TimeBlock, EqualityReachesIntoNestedRecords)
{
    TimeBlock evidenceChanged = fullBlock();
    evidenceChanged.evidence[0].duration = 1499.0;
    TimeBlock modelChanged = fullBlock();
    modelChanged.suggestion->modelVersion = QStringLiteral("m2");
    TimeBlock nestedChanged = fullBlock();
    (*nestedChanged.recoverableMergeBlocks)[0].recoverableMergeBlocks->at(0).title = QStringLiteral("别的");
    for (const TimeBlock& other : { evidenceChanged, modelChanged, nestedChanged })
        EXPECT_NE(other, fullBlock());
}

TEST(TimeBlock, VisibilityAndRailFollowTheState)
{
    struct Row {
        TimeBlockState state;
        bool visible;
        bool dashed;
    };
    const Row rows[] {
        { TimeBlockState::confirmed, true, false },
        { TimeBlockState::needsConfirmation, true, true },
        { TimeBlockState::idle, true, true },
        { TimeBlockState::recording, true, true },
        { TimeBlockState::mergeSuggested, true, true },
        { TimeBlockState::skipped, false, false },
        { TimeBlockState::deviated, true, false },
    };
    ASSERT_EQ(std::size(rows), Json::allCases<TimeBlockState>().size());
    for (const Row& row : rows) {
        TimeBlock block = minimalBlock();
        block.state = row.state;
        EXPECT_EQ(block.isVisibleInZedeRivi(), row.visible) << Json::enumName(row.state).toStdString();
        EXPECT_EQ(block.usesDashedRail(), row.dashed) << Json::enumName(row.state).toStdString();
    }
}

TEST(TimeBlock, DraftProtection)
{
    const QDateTime start = utc(2025, 3, 5, 10, 0, 0);
    const QDateTime now = utc(2025, 3, 5, 12, 0, 0);
    struct Case {
        const char* name;
        TimeBlockState state;
        std::optional<QDateTime> end;
        QDateTime now;
        bool protects;
    };
    const Case cases[] {
        { "skipped 4m59s", TimeBlockState::skipped, start.addSecs(299), now, false },
        { "skipped 5m", TimeBlockState::skipped, start.addSecs(300), now, true },
        { "skipped, 299.999s", TimeBlockState::skipped, start.addMSecs(299'999), now, false },
        { "skipped open, now 299s in", TimeBlockState::skipped, std::nullopt, start.addSecs(299), false },
        { "skipped open, now 300s in", TimeBlockState::skipped, std::nullopt, start.addSecs(300), true },
        { "skipped, end before start", TimeBlockState::skipped, start.addSecs(-600), now, false },
        { "confirmed, zero length", TimeBlockState::confirmed, start, now, true },
        { "confirmed, end before start", TimeBlockState::confirmed, start.addSecs(-600), now, true },
        { "needsConfirmation, 1s", TimeBlockState::needsConfirmation, start.addSecs(1), now, true },
        { "recording open", TimeBlockState::recording, std::nullopt, start, true },
    };
    for (const Case& c : cases) {
        TimeBlock block = minimalBlock();
        block.startAt = start;
        block.state = c.state;
        block.endAt = c.end;
        EXPECT_EQ(block.protectsGeneratedDraft(c.now), c.protects) << c.name;
    }
}

struct ShareCase {
    const char* name;
    double stored;
    std::optional<double> normalized; // nullopt: no normalized allocation
};

TEST(TimeBlock, SecondaryShareNormalizationAndAllocations)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ShareCase cases[] {
        { "zero", 0.0, std::nullopt },
        { "one", 1.0, std::nullopt },
        { "negative", -0.2, std::nullopt },
        { "above one", 1.5, std::nullopt },
        { "not a number", nan, std::nullopt },
        { "infinite", inf, std::nullopt },
        { "negative infinite", -inf, std::nullopt },
        { "tiny", 0.004, 0.01 },
        { "smallest kept", 0.01, 0.01 },
        { "middle", 0.25, 0.25 },
        { "largest kept", 0.99, 0.99 },
        { "almost all", 0.999, 0.99 },
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        TimeBlock block = minimalBlock();
        block.theme = primary;
        block.secondaryProjectAllocation = TimeBlockProjectAllocation { secondaryProject, c.stored };
        const auto normalized = block.normalizedSecondaryProjectAllocation();
        const auto allocations = block.projectAllocations();
        if (!c.normalized) {
            EXPECT_FALSE(normalized.has_value());
            EXPECT_EQ(allocations, (std::vector<TimeBlockProjectAllocation> { { primary, 1.0 } }));
            continue;
        }
        ASSERT_TRUE(normalized.has_value());
        EXPECT_EQ(normalized->theme, secondaryProject);
        EXPECT_EQ(normalized->fraction, *c.normalized);
        EXPECT_EQ(allocations,
            (std::vector<TimeBlockProjectAllocation> { { primary, 1.0 - *c.normalized },
                { secondaryProject, *c.normalized } }));
        EXPECT_DOUBLE_EQ(allocations[0].fraction + allocations[1].fraction, 1.0);
    }
}

TEST(TimeBlock, AllocationsWithoutPrimaryOrWithTheSameProject)
{
    TimeBlock noPrimary = minimalBlock();
    noPrimary.secondaryProjectAllocation = TimeBlockProjectAllocation { secondaryProject, 0.4 };
    EXPECT_TRUE(noPrimary.projectAllocations().empty());

    TimeBlock onlyPrimary = minimalBlock();
    onlyPrimary.theme = primary;
    EXPECT_EQ(onlyPrimary.projectAllocations(), (std::vector<TimeBlockProjectAllocation> { { primary, 1.0 } }));

    // Same id under another name and colour still counts as the primary project.
    Theme samePrimary = primary;
    samePrimary.name = QStringLiteral("改过名的 Corvane");
    samePrimary.colorToken = ThemeColorToken::lime;
    TimeBlock sameProject = onlyPrimary;
    sameProject.secondaryProjectAllocation = TimeBlockProjectAllocation { samePrimary, 0.4 };
    EXPECT_EQ(sameProject.projectAllocations(), (std::vector<TimeBlockProjectAllocation> { { primary, 1.0 } }));
}

} // namespace
