#include "core/ivra/IvraLens.h"

#include <gtest/gtest.h>

namespace {

const QUuid someID(QStringLiteral("{6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8}"));
const QString someIDText = QStringLiteral("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8");

TEST(IvraLensTest, EveryLensSurvivesItsStoredKindAndAnchor)
{
    const std::vector<IvraLens> lenses { IvraLens::free(), IvraLens::surface(IvraSurfaceAnchor::weekPlan),
        IvraLens::today(QStringLiteral("2025-03-01")), IvraLens::today(QString()), IvraLens::project(someID),
        IvraLens::dailyReview(QStringLiteral("2025-03-01")), IvraLens::weeklyFeedback(QStringLiteral("2025-02-24")),
        IvraLens::object({ IvraObjectKind::timeBlock, someID }), IvraLens::object({ IvraObjectKind::todo, someID }) };
    for (const IvraLens& lens : lenses) {
        SCOPED_TRACE(lens.kind().toStdString());
        EXPECT_EQ(IvraLens::decode(lens.kind(), lens.anchorKey()), lens);
    }
    EXPECT_EQ(IvraLens::free().anchorKey(), std::nullopt);
    EXPECT_EQ(IvraLens::object({ IvraObjectKind::todo, someID }).anchorKey(), "todo:" + someIDText);
}

struct DecodeCase {
    const char* name;
    QString kind;
    std::optional<QString> anchor;
    std::optional<IvraLens> expected;
};

TEST(IvraLensTest, DecodingComparesExactlyAndRefusesWhatNamesNoLens)
{
    const std::vector<DecodeCase> cases {
        { "free ignores its anchor", "free", QStringLiteral("zedeRivi"), IvraLens::free() },
        { "surface", "surface", QStringLiteral("zedeRivi"), IvraLens::surface(IvraSurfaceAnchor::zedeRivi) },
        { "surface without anchor", "surface", std::nullopt, std::nullopt },
        { "surface in other case", "surface", QStringLiteral("ZedeRivi"), std::nullopt },
        { "today with empty key", "today", QString(), IvraLens::today(QString()) },
        { "today without anchor", "today", std::nullopt, std::nullopt },
        { "project lower case", "project", someIDText.toLower(), IvraLens::project(someID) },
        { "project not a UUID", "project", QStringLiteral("abc"), std::nullopt },
        { "object todo", "object", "todo:" + someIDText, IvraLens::object({ IvraObjectKind::todo, someID }) },
        { "object kind alone", "object", QStringLiteral("todo"), std::nullopt },
        { "object without kind", "object", ":" + someIDText, std::nullopt },
        { "object of another kind", "object", "project:" + someIDText, std::nullopt },
        { "object with a second colon", "object", "todo:" + someIDText + ":more", std::nullopt },
        { "kind in other case", "Free", std::nullopt, std::nullopt },
        { "unknown kind", "week", QStringLiteral("2025-02-24"), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IvraLens::decode(c.kind, c.anchor), c.expected);
    }
    EXPECT_EQ(IvraLens::project(someID).anchorKey(), someIDText);
}

} // namespace
