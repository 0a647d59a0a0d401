#include "core/planning/BacklogProjection.h"

#include "PlanningTestSupport.h"

using namespace planning_test;

namespace {

BacklogItem item(int n, BacklogBucket bucket, const QDateTime& created, BacklogItemState state = BacklogItemState::open)
{
    return { id(n), QStringLiteral("条目%1").arg(n), std::nullopt, std::nullopt, bucket, created, created, state };
}

TEST(BacklogProjection, OpenEntriesOldestFirstByBucket)
{
    EXPECT_EQ(BacklogProjection::make({}), BacklogProjection {});
    EXPECT_EQ(BacklogProjection::make({ item(1, BacklogBucket::someday, utc(2025, 3, 1), BacklogItemState::dropped) }),
        BacklogProjection {});

    std::vector<BacklogItem> items {
        item(1, BacklogBucket::someday, utc(2025, 3, 1, 9)),
        item(3, BacklogBucket::someday, utc(2025, 3, 1, 8)),
        item(2, BacklogBucket::someday, utc(2025, 3, 1, 8)),
        item(4, BacklogBucket::thisMonth, utc(2025, 3, 2)),
        item(5, BacklogBucket::nextMonth, utc(2025, 3, 3)),
        item(6, BacklogBucket::someday, utc(2025, 2, 1), BacklogItemState::dropped),
    };
    auto p = BacklogProjection::make(items);
    EXPECT_EQ(ids(p.someday), (std::vector { id(2), id(3), id(1) }));
    EXPECT_EQ(ids(p.thisMonth), (std::vector { id(4) }));
    EXPECT_EQ(ids(p.nextMonth), (std::vector { id(5) }));

    // Restoring the oldest entry puts it back at its creation-time place, not at the end;
    // moving another into that bucket sorts it by its creation time too.
    items[5].state = BacklogItemState::open;
    items[4].bucket = BacklogBucket::someday;
    p = BacklogProjection::make(items);
    EXPECT_EQ(ids(p.someday), (std::vector { id(6), id(2), id(3), id(1), id(5) }));
    EXPECT_TRUE(p.nextMonth.empty());
}

TEST(BacklogItem, NoteAndJson)
{
    EXPECT_EQ(BacklogItem::normalizedNote(std::nullopt), std::nullopt);
    EXPECT_EQ(BacklogItem::normalizedNote(QStringLiteral(" \n\t")), std::nullopt);
    EXPECT_EQ(BacklogItem::normalizedNote(QStringLiteral("  买书 ")), QStringLiteral("买书"));

    BacklogItem full = item(1, BacklogBucket::nextMonth, utc(2025, 3, 1));
    full.note = QStringLiteral("n");
    full.projectID = id(9);
    EXPECT_EQ(Json::decodeText<BacklogItem>(Json::encodeText(full)), full);
    const QJsonObject plain = item(2, BacklogBucket::thisMonth, utc(2025, 3, 1)).toJson();
    EXPECT_FALSE(plain.contains("note"));
    EXPECT_FALSE(plain.contains("projectID"));
    EXPECT_EQ(plain.value("bucket").toString(), "thisMonth");

    QJsonObject badBucket = plain;
    badBucket.insert("bucket", "nextYear");
    EXPECT_THROW(Json::decode<BacklogItem>(badBucket), Json::DecodingError);
    QJsonObject noTitle = plain;
    noTitle.remove("title");
    EXPECT_THROW(Json::decode<BacklogItem>(noTitle), Json::DecodingError);
    QJsonObject badState = plain;
    badState.insert("state", "done");
    EXPECT_THROW(Json::decode<BacklogItem>(badState), Json::DecodingError);
}

TEST(BacklogBucket, SectionTitles)
{
    EXPECT_EQ(sectionTitle(BacklogBucket::thisMonth), "这个月");
    EXPECT_EQ(sectionTitle(BacklogBucket::nextMonth), "下个月");
    EXPECT_EQ(sectionTitle(BacklogBucket::someday), "某天");
}

} // namespace
