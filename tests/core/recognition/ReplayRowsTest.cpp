#include "core/recognition/EventLabelBoundaryReplayRow.h"
#include "core/recognition/EventLabelRecognitionReplayRow.h"

#include <gtest/gtest.h>

namespace {

QDateTime utc(int h, int mi, int s = 0) { return QDateTime(QDate(2025, 3, 5), QTime(h, mi, s), Qt::UTC); }

TEST(EventLabelRecognitionReplayRow, OpenEventOmitsItsEnd)
{
    EventLabelRecognitionReplayRow row {
        QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")), utc(9, 0), std::nullopt,
        utc(9, 0), utc(9, 5), EventLabelBelief::make({ { TimeBlockLabel::coding, 1 } }, 0, {}),
        TimeBlockLabel::coding, std::nullopt, {}
    };
    const QString text = Json::encodeText(row);
    EXPECT_FALSE(text.contains("capturedEndAt"));
    EXPECT_FALSE(text.contains("systemFact"));
    EXPECT_EQ(Json::decodeText<EventLabelRecognitionReplayRow>(text), row);
    row.capturedEndAt = utc(9, 7);
    row.systemFact = EventLabelSystemFact::sleep;
    EXPECT_EQ(Json::decodeText<EventLabelRecognitionReplayRow>(Json::encodeText(row)), row);
}

TEST(EventLabelBoundaryReplayRow, RowWithoutSustainedWindowsHasTenKeys)
{
    const EventLabelBoundaryDistributionReplay empty { EventLabelBelief::unresolved(), 0 };
    EventLabelBoundaryReplayRow row { utc(10, 0), empty, empty, std::nullopt, std::nullopt, 0.4, std::nullopt,
        30, 40, std::nullopt, 0, 0, std::nullopt, EventLabelBoundaryReplayDecision::suppressed,
        EventLabelBoundaryReplayReason::insufficientObjectiveActivityEvidence };
    EXPECT_EQ(row.toJson().size(), 10);
    EXPECT_EQ(Json::decodeText<EventLabelBoundaryReplayRow>(Json::encodeText(row)), row);
    row.sustainedBefore = empty;
    row.sustainedAfter = empty;
    row.sustainedScore = 0.7;
    row.contextScore = 0.1;
    row.objectiveActivityScore = 0.0;
    EXPECT_EQ(row.toJson().size(), 15);
    EXPECT_EQ(Json::decodeText<EventLabelBoundaryReplayRow>(Json::encodeText(row)), row);
}

TEST(EventLabelBoundaryReplayReason, ParsingIsExact)
{
    EXPECT_EQ(static_cast<int>(*Json::enumFromName<EventLabelBoundaryReplayReason>("systemHardGap")), 8);
    EXPECT_FALSE(Json::enumFromName<EventLabelBoundaryReplayReason>("SystemHardGap"));
    EXPECT_EQ(Json::allCases<EventLabelBoundaryReplayReason>().size(), 14u);
}

TEST(EventLabelGapReplayRow, RequiresEveryKey)
{
    const EventLabelGapReplayRow row { utc(10, 0), utc(10, 6), EventLabelBoundaryReplayDecision::selected,
        EventLabelBoundaryReplayReason::sustainedIdleGap };
    EXPECT_EQ(Json::decodeText<EventLabelGapReplayRow>(Json::encodeText(row)), row);
    EXPECT_THROW(
        Json::decodeText<EventLabelGapReplayRow>(
            R"({"startAt":"2025-03-05T10:00:00Z","endAt":"2025-03-05T10:06:00Z","decision":"selected"})"),
        Json::DecodingError);
}

} // namespace
