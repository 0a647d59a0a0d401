#include "core/Direction.h"
#include "core/DirectionExpectation.h"
#include "core/DirectionLabel.h"
#include "core/DirectionViewState.h"
#include "core/MockDirectionData.h"

#include "RecordTestSupport.h"

#include <algorithm>
#include <set>

using namespace RecordTest;

namespace {

using K = Json::DecodingErrorKind;

DirectionExpectation expectation(ExpectationKind kind, ExpectationPeriod period, std::int64_t value,
    ExpectationUnit unit)
{
    return { kind, period, value, unit };
}

TEST(DirectionExpectation, SummaryTexts)
{
    using enum ExpectationKind;
    using enum ExpectationPeriod;
    using enum ExpectationUnit;
    const std::vector<std::pair<DirectionExpectation, const char*>> cases {
        { expectation(invest, weekly, 10, hour), "每周希望投入 10h" },
        { expectation(boundary, daily, 1, hour), "每天上限 1h" },
        { expectation(boundary, weekly, 90, minute), "每周上限 90m" },
        { expectation(invest, daily, 0, minute), "每天希望投入 0m" },
        { expectation(boundary, weekly, -5, hour), "每周上限 -5h" },
        { expectation(invest, weekly, 12345, minute), "每周希望投入 12345m" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(value.summary(), QString::fromUtf8(text));
}

TEST(DirectionExpectation, JsonUsesStoredValues)
{
    const DirectionExpectation weekly
        = expectation(ExpectationKind::invest, ExpectationPeriod::weekly, 10, ExpectationUnit::hour);
    EXPECT_EQ(weekly.toJson(),
        (QJsonObject { { "kind", "invest" }, { "period", QStringLiteral("每周") }, { "value", 10 }, { "unit", "h" } }));
    EXPECT_EQ(throughText(weekly), weekly);
    expectFailures<DirectionExpectation>(weekly.toJson(),
        {
            { "kind", missing, K::keyNotFound },
            { "period", missing, K::keyNotFound },
            { "value", missing, K::keyNotFound },
            { "unit", missing, K::keyNotFound },
            { "period", "weekly", K::unknownValue },
            { "unit", "hour", K::unknownValue },
            { "kind", "life", K::unknownValue },
            { "value", 1.5, K::dataCorrupted },
            { "value", "10", K::typeMismatch },
        });
}

TEST(DirectionVocabulary, StoredValuesInCaseOrder)
{
    EXPECT_EQ(storedNames<DirectionKind>(), (QStringList { "invest", "boundary", "life", "pending" }));
    EXPECT_EQ(storedNames<ExpectationKind>(), (QStringList { "invest", "boundary" }));
    EXPECT_EQ(storedNames<ExpectationPeriod>(), (QStringList { "每天", "每周" }));
    EXPECT_EQ(storedNames<ExpectationUnit>(), (QStringList { "h", "m" }));
    EXPECT_EQ(storedNames<DirectionSegment>(), (QStringList { "概览", "方向", "Label" }));
    EXPECT_EQ(Json::enumFromName<DirectionSegment>(QStringLiteral("Label")), DirectionSegment::labels);
    EXPECT_EQ(Json::enumFromName<DirectionSegment>(QStringLiteral("labels")), std::nullopt);
}

const Direction sampleDirection { uuid("D1000000-0000-0000-0000-000000000004"), QStringLiteral("学习 Latin"),
    ThemeColorToken::research, DirectionKind::invest, QStringLiteral("阅读与课程"),
    DirectionExpectation { ExpectationKind::invest, ExpectationPeriod::weekly, 5, ExpectationUnit::hour },
    { uuid("DA000000-0000-0000-0000-000000000003"), uuid("DA000000-0000-0000-0000-000000000014") }, 12, 70, 2 };

TEST(Direction, JsonRoundTripsWithOptionalExpectation)
{
    EXPECT_EQ(throughText(sampleDirection), sampleDirection);
    EXPECT_EQ(sortedKeys(sampleDirection.toJson()),
        sorted({ "id", "name", "colorToken", "kind", "desc", "expectation", "labelIds", "actualMinutesToday",
            "actualMinutesWeek", "pendingCount" }));

    Direction open = sampleDirection;
    open.expectation.reset();
    EXPECT_FALSE(open.toJson().contains("expectation"));
    EXPECT_EQ(throughText(open), open);
    EXPECT_EQ(Direction::fromJson(Json::Reader(withValueAt(sampleDirection.toJson(), "expectation",
                  QJsonValue::Null))),
        open);
}

TEST(Direction, DecodingFailuresNameTheKey)
{
    std::vector<Breakage> breakages;
    for (const char* key : { "id", "name", "colorToken", "kind", "desc", "labelIds", "actualMinutesToday",
             "actualMinutesWeek", "pendingCount" })
        breakages.push_back({ key, missing, K::keyNotFound });
    breakages.push_back({ "colorToken", "teal", K::unknownValue });
    breakages.push_back({ "kind", "Invest", K::unknownValue });
    breakages.push_back({ "expectation.period", "weekly", K::unknownValue });
    breakages.push_back({ "expectation.unit", missing, K::keyNotFound });
    breakages.push_back({ "labelIds[1]", "DA000000", K::dataCorrupted });
    breakages.push_back({ "labelIds", "DA000000-0000-0000-0000-000000000003", K::typeMismatch });
    breakages.push_back({ "pendingCount", true, K::typeMismatch });
    expectFailures<Direction>(sampleDirection.toJson(), breakages);
}

TEST(Direction, EqualityCoversLabelOrder)
{
    Direction reordered = sampleDirection;
    std::swap(reordered.labelIds[0], reordered.labelIds[1]);
    EXPECT_NE(reordered, sampleDirection);
}

const DirectionLabel codingLabel { uuid("DA000000-0000-0000-0000-000000000001"), QStringLiteral("开发"),
    QStringLiteral("编写、审查、调试和运行代码"), false, true, true, TimeBlockLabel::coding };

TEST(DirectionLabel, JsonRequiresEveryKeyButSystemLabel)
{
    EXPECT_EQ(codingLabel.toJson().value("systemLabel").toString(), QStringLiteral("Coding"));
    EXPECT_EQ(throughText(codingLabel), codingLabel);
    DirectionLabel custom = codingLabel;
    custom.id = uuid("0B5E1C7A-9D3F-4E2A-8B6C-1D2E3F4A5B6C");
    custom.systemLabel.reset();
    EXPECT_FALSE(custom.toJson().contains("systemLabel"));
    EXPECT_EQ(throughText(custom), custom);
    expectFailures<DirectionLabel>(codingLabel.toJson(),
        {
            { "isFocusEligible", missing, K::keyNotFound },
            { "isBreakDetectionEligible", missing, K::keyNotFound },
            { "isArchived", missing, K::keyNotFound },
            { "id", missing, K::keyNotFound },
            { "name", missing, K::keyNotFound },
            { "desc", missing, K::keyNotFound },
            { "systemLabel", "coding", K::unknownValue },
            { "isArchived", "false", K::typeMismatch },
        });
}

TEST(DirectionLabel, SelectableSystemLabel)
{
    struct Case {
        const char* name;
        const char* id;
        std::optional<TimeBlockLabel> systemLabel;
        bool selectable;
    };
    const std::vector<Case> cases {
        { "coding under its own id", "DA000000-0000-0000-0000-000000000001", TimeBlockLabel::coding, true },
        { "coding under another id", "DA000000-0000-0000-0000-000000000099", TimeBlockLabel::coding, false },
        { "design under coding's id", "DA000000-0000-0000-0000-000000000001", TimeBlockLabel::design, false },
        { "break time", "DA000000-0000-0000-0000-000000000007", TimeBlockLabel::breakTime, false },
        { "unclear", "DA000000-0000-0000-0000-000000000001", TimeBlockLabel::unclear, false },
        { "no system label, planning's id", "DA000000-0000-0000-0000-000000000014", std::nullopt, true },
        { "no system label, personal's id", "DA000000-0000-0000-0000-000000000012", std::nullopt, true },
        { "no system label, unused id 007", "DA000000-0000-0000-0000-000000000007", std::nullopt, false },
        { "no system label, random id", "0B5E1C7A-9D3F-4E2A-8B6C-1D2E3F4A5B6C", std::nullopt, false },
    };
    for (const auto& c : cases) {
        const DirectionLabel label { uuid(c.id), QStringLiteral("x"), {}, false, false, false, c.systemLabel };
        EXPECT_EQ(label.isSelectableSystemLabel(), c.selectable) << c.name;
    }
}

// The identifiers are worked out once; every pairing of a label (or none) with each label's own
// identifier, a null one and a stranger must still answer as the rule does from scratch.
TEST(DirectionLabel, SelectableSystemLabelMatchesTheRuleForEveryPairing)
{
    std::vector<std::optional<TimeBlockLabel>> systemLabels { std::nullopt };
    std::vector<QUuid> ids { QUuid(), uuid("0B5E1C7A-9D3F-4E2A-8B6C-1D2E3F4A5B6C") };
    for (const auto& [label, stored] : Json::EnumNames<TimeBlockLabel>::entries) {
        systemLabels.push_back(label);
        if (const std::optional<QUuid> stable = stableDirectionLabelID(label))
            ids.push_back(*stable);
    }
    const auto selectable = [](TimeBlockLabel label) {
        return std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), label)
            != selectableTimeBlockLabels.end();
    };
    for (const std::optional<TimeBlockLabel>& systemLabel : systemLabels) {
        for (const QUuid& id : ids) {
            bool expected = false;
            if (systemLabel)
                expected = selectable(*systemLabel) && stableDirectionLabelID(*systemLabel) == id;
            else
                for (TimeBlockLabel label : selectableTimeBlockLabels)
                    expected = expected || stableDirectionLabelID(label) == id;
            const DirectionLabel direction { id, QStringLiteral("x"), {}, false, false, false, systemLabel };
            EXPECT_EQ(direction.isSelectableSystemLabel(), expected)
                << (systemLabel ? Json::enumName(*systemLabel) : QStringLiteral("none")).toStdString() << " " << id.toString().toStdString();
        }
    }
}

TEST(DirectionViewState, JsonRoundTripKeepsEveryPart)
{
    const DirectionViewState state = MockDirectionData::make();
    const QJsonObject json = state.toJson();
    EXPECT_EQ(json.value("segment").toString(), QStringLiteral("概览"));
    const DirectionViewState back = throughText(state);
    EXPECT_EQ(back.segment, state.segment);
    EXPECT_EQ(back.directions, state.directions);
    EXPECT_EQ(back.labels, state.labels);
    EXPECT_EQ(back.selectedDirectionId, state.selectedDirectionId);
    EXPECT_EQ(back.pendingBlockCount, state.pendingBlockCount);

    const DirectionViewState empty;
    EXPECT_FALSE(empty.toJson().contains("selectedDirectionId"));
    EXPECT_FALSE(throughText(empty).selectedDirectionId.has_value());

    expectFailures<DirectionViewState>(json,
        {
            { "segment", missing, K::keyNotFound },
            { "segment", "labels", K::unknownValue },
            { "directions", missing, K::keyNotFound },
            { "labels", missing, K::keyNotFound },
            { "pendingBlockCount", missing, K::keyNotFound },
            { "labels[3].isFocusEligible", missing, K::keyNotFound },
            { "directions[5].expectation.kind", "pending", K::unknownValue },
            { "selectedDirectionId", 1, K::typeMismatch },
        });
}

TEST(MockDirectionData, DefaultLabelsFollowTheSelectableActivityLabels)
{
    const auto labels = MockDirectionData::makeLabels();
    ASSERT_EQ(labels.size(), 11u);
    const std::vector<std::pair<const char*, const char*>> expected {
        { "DA000000-0000-0000-0000-000000000001", "开发" },
        { "DA000000-0000-0000-0000-000000000002", "设计" },
        { "DA000000-0000-0000-0000-000000000003", "调研" },
        { "DA000000-0000-0000-0000-000000000004", "写作" },
        { "DA000000-0000-0000-0000-000000000014", "规划" },
        { "DA000000-0000-0000-0000-000000000005", "沟通" },
        { "DA000000-0000-0000-0000-000000000006", "会议" },
        { "DA000000-0000-0000-0000-000000000015", "行政" },
        { "DA000000-0000-0000-0000-000000000016", "营销" },
        { "DA000000-0000-0000-0000-000000000008", "娱乐" },
        { "DA000000-0000-0000-0000-000000000012", "生活事务" },
    };
    QStringList eligible;
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].id, uuid(expected[i].first));
        EXPECT_EQ(labels[i].name, QString::fromUtf8(expected[i].second));
        EXPECT_EQ(labels[i].systemLabel, selectableTimeBlockLabels[i]);
        EXPECT_FALSE(labels[i].isArchived);
        EXPECT_TRUE(labels[i].isSelectableSystemLabel());
        EXPECT_EQ(labels[i].isFocusEligible, labels[i].isBreakDetectionEligible);
        if (labels[i].isFocusEligible)
            eligible << labels[i].name;
    }
    EXPECT_EQ(eligible, (QStringList { "开发", "调研", "写作" }));
    EXPECT_EQ(labels[10].desc, QStringLiteral("健康、家庭、办事等个人活动"));
}

TEST(MockDirectionData, DefaultStateAttachesLabelsByName)
{
    const DirectionViewState state = MockDirectionData::make();
    EXPECT_EQ(state.segment, DirectionSegment::overview);
    EXPECT_EQ(state.selectedDirectionId, uuid("D1000000-0000-0000-0000-000000000001"));
    EXPECT_EQ(state.pendingBlockCount, 4);
    ASSERT_EQ(state.directions.size(), 7u);
    ASSERT_EQ(state.labels.size(), 11u);

    struct Row {
        const char* name;
        ThemeColorToken color;
        DirectionKind kind;
        const char* summary; // nullptr: no expectation
        std::int64_t today, week, pending;
        std::vector<const char*> labelIds;
    };
    const std::vector<Row> rows {
        { "Pallamo", ThemeColorToken::focus, DirectionKind::invest, "每周希望投入 10h", 0, 260, 0,
            { "DA000000-0000-0000-0000-000000000001", "DA000000-0000-0000-0000-000000000002",
                "DA000000-0000-0000-0000-000000000003" } },
        { "Corvane", ThemeColorToken::focus, DirectionKind::invest, "每天希望投入 2h", 75, 0, 0,
            { "DA000000-0000-0000-0000-000000000001", "DA000000-0000-0000-0000-000000000003" } },
        { "写作", ThemeColorToken::communication, DirectionKind::invest, "每天希望投入 1h", 0, 0, 0,
            { "DA000000-0000-0000-0000-000000000004", "DA000000-0000-0000-0000-000000000003" } },
        { "学习 Latin", ThemeColorToken::research, DirectionKind::invest, "每周希望投入 5h", 0, 70, 0,
            { "DA000000-0000-0000-0000-000000000003", "DA000000-0000-0000-0000-000000000014" } },
        { "个人 / 生活", ThemeColorToken::rest, DirectionKind::life, nullptr, 0, 0, 0,
            { "DA000000-0000-0000-0000-000000000012" } },
        { "娱乐", ThemeColorToken::deviate, DirectionKind::boundary, "每天上限 1h", 94, 0, 0,
            { "DA000000-0000-0000-0000-000000000008" } },
        { "未归类", ThemeColorToken::unconfirmed, DirectionKind::pending, nullptr, 0, 0, 4, {} },
    };
    std::set<QUuid> labelIds;
    for (const auto& label : state.labels)
        labelIds.insert(label.id);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Direction& d = state.directions[i];
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(d.id, uuid(QStringLiteral("D1000000-0000-0000-0000-00000000000%1").arg(i + 1).toLatin1()));
        EXPECT_EQ(d.id, MockDirectionData::id(MockDirectionData::allDirectionIds[i]));
        EXPECT_EQ(d.name, QString::fromUtf8(row.name));
        EXPECT_EQ(d.colorToken, row.color);
        EXPECT_EQ(d.kind, row.kind);
        if (row.summary)
            EXPECT_EQ(d.expectation ? d.expectation->summary() : QString(), QString::fromUtf8(row.summary));
        else
            EXPECT_FALSE(d.expectation.has_value());
        EXPECT_EQ(d.actualMinutesToday, row.today);
        EXPECT_EQ(d.actualMinutesWeek, row.week);
        EXPECT_EQ(d.pendingCount, row.pending);
        std::vector<QUuid> expectedIds;
        for (const char* id : row.labelIds)
            expectedIds.push_back(uuid(id));
        EXPECT_EQ(d.labelIds, expectedIds);
        for (const QUuid& id : d.labelIds)
            EXPECT_TRUE(labelIds.count(id));
    }
    for (const Direction& d : MockDirectionData::makeDirections())
        EXPECT_TRUE(d.labelIds.empty());
    EXPECT_TRUE(MockDirectionData::labelNames(uuid("D1000000-0000-0000-0000-000000000008")).isEmpty());
    EXPECT_EQ(MockDirectionData::labelNames(MockDirectionData::id(MockDirectionData::DirectionId::latin)),
        (QStringList { "调研", "规划" }));
}

} // namespace
