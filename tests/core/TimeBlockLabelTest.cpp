#include "core/ConfidenceLevel.h"
#include "core/TimeBlockLabel.h"
#include "core/TimeBlockState.h"

#include "RecordTestSupport.h"

namespace {

struct LabelRow {
    TimeBlockLabel label;
    const char* stored;
    const char* transport;
    const char* directionName;
    const char* description;
    const char* directionLabelID; // nullptr: none
};

const LabelRow labelRows[] {
    { TimeBlockLabel::coding, "Coding", "coding", "开发", "编写、审查、调试和运行代码",
        "DA000000-0000-0000-0000-000000000001" },
    { TimeBlockLabel::design, "Design", "design", "设计", "界面、视觉、原型和设计系统",
        "DA000000-0000-0000-0000-000000000002" },
    { TimeBlockLabel::research, "Research", "research", "调研", "调查、比较、阅读资料和探索方案",
        "DA000000-0000-0000-0000-000000000003" },
    { TimeBlockLabel::writing, "Writing", "writing", "写作", "起草、编辑和组织文字内容",
        "DA000000-0000-0000-0000-000000000004" },
    { TimeBlockLabel::planning, "Planning", "planning", "规划", "规划、排序、拆解和组织后续工作",
        "DA000000-0000-0000-0000-000000000014" },
    { TimeBlockLabel::communication, "Communication", "communication", "沟通", "消息、邮件和异步沟通",
        "DA000000-0000-0000-0000-000000000005" },
    { TimeBlockLabel::meeting, "Meeting", "meeting", "会议", "通话、会议、评审和同步",
        "DA000000-0000-0000-0000-000000000006" },
    { TimeBlockLabel::admin, "Admin", "admin", "行政", "账户、报销、文件和流程维护",
        "DA000000-0000-0000-0000-000000000015" },
    { TimeBlockLabel::marketing, "Marketing", "marketing", "营销", "发布、分发、推广和内容营销",
        "DA000000-0000-0000-0000-000000000016" },
    { TimeBlockLabel::entertainment, "Entertainment", "entertainment", "娱乐", "主动的休闲媒体、游戏和娱乐浏览",
        "DA000000-0000-0000-0000-000000000008" },
    { TimeBlockLabel::personal, "Personal", "personal", "生活事务", "健康、家庭、办事等个人活动",
        "DA000000-0000-0000-0000-000000000012" },
    { TimeBlockLabel::breakTime, "Break", "breakTime", "休息", "历史兼容值", nullptr },
    { TimeBlockLabel::unclear, "Unclear", "unclear", "未确认", "历史兼容值", nullptr },
};

TEST(TimeBlockLabel, TableOfTextsAndIdentifiersInCaseOrder)
{
    const auto all = Json::allCases<TimeBlockLabel>();
    ASSERT_EQ(all.size(), std::size(labelRows));
    for (size_t i = 0; i < all.size(); ++i) {
        const LabelRow& row = labelRows[i];
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(all[i], row.label);
        EXPECT_EQ(Json::enumName(row.label), QString::fromUtf8(row.stored));
        EXPECT_EQ(Json::enumFromName<TimeBlockLabel>(QString::fromUtf8(row.stored)), row.label);
        EXPECT_EQ(transportKey(row.label), QString::fromUtf8(row.transport));
        EXPECT_EQ(directionDisplayName(row.label), QString::fromUtf8(row.directionName));
        EXPECT_EQ(directionDescription(row.label), QString::fromUtf8(row.description));
        const auto id = stableDirectionLabelID(row.label);
        if (row.directionLabelID)
            EXPECT_EQ(id, RecordTest::uuid(row.directionLabelID));
        else
            EXPECT_FALSE(id.has_value());
    }
}

TEST(TimeBlockLabel, SelectableCasesLeaveOutTheHistoricalLabels)
{
    ASSERT_EQ(selectableTimeBlockLabels.size(), 11u);
    const auto all = Json::allCases<TimeBlockLabel>();
    EXPECT_TRUE(std::equal(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), all.begin()));
    for (TimeBlockLabel label : selectableTimeBlockLabels) {
        EXPECT_NE(label, TimeBlockLabel::breakTime);
        EXPECT_NE(label, TimeBlockLabel::unclear);
    }
}

TEST(TimeBlockLabel, StoredValuesMatchExactlyWithoutAliases)
{
    // Wire keys and other spellings are not stored values.
    for (const char* text : { "breakTime", "coding", "CODING", "Break ", "break", "" })
        EXPECT_FALSE(Json::enumFromName<TimeBlockLabel>(QString::fromUtf8(text)).has_value()) << text;
    try {
        Json::decode<TimeBlockLabel>(QJsonValue(QStringLiteral("breakTime")), QStringLiteral("label"));
        FAIL();
    } catch (const Json::DecodingError& e) {
        EXPECT_EQ(e.kind(), Json::DecodingErrorKind::unknownValue);
        EXPECT_EQ(e.codingPath(), QStringLiteral("label"));
    }
    EXPECT_EQ(Json::encode(TimeBlockLabel::breakTime), QJsonValue(QStringLiteral("Break")));
}

TEST(TimeBlockState, StoredByCaseNameInOrder)
{
    const QStringList expected { "confirmed", "needsConfirmation", "idle", "recording", "mergeSuggested", "skipped",
        "deviated" };
    EXPECT_EQ(RecordTest::storedNames<TimeBlockState>(), expected);
    EXPECT_FALSE(Json::enumFromName<TimeBlockState>(QStringLiteral("Confirmed")).has_value());
}

TEST(ConfidenceLevel, StoredByCaseNameInOrder)
{
    EXPECT_EQ(RecordTest::storedNames<ConfidenceLevel>(), (QStringList { "high", "medium", "low" }));
}

} // namespace
