#include "core/TimeBlockCorrectionSignal.h"

#include "RecordTestSupport.h"

using namespace RecordTest;

namespace {

using K = Json::DecodingErrorKind;
using Kind = TimeBlockCorrectionKind;

TEST(TimeBlockCorrectionKind, StoredValuesAndCorrectionTitlesInOrder)
{
    const std::pair<const char*, const char*> rows[] {
        { "rename", "改名" },
        { "split", "拆分" },
        { "merge", "合并" },
        { "keepSeparate", "保持分开" },
        { "confirm", "确认" },
        { "skip", "跳过" },
        { "idleFill", "补录 idle" },
        { "labelChange", "更换 Label" },
        { "directionChange", "更换方向" },
    };
    const auto all = Json::allCases<Kind>();
    ASSERT_EQ(all.size(), std::size(rows));
    for (size_t i = 0; i < all.size(); ++i) {
        const QString stored = QString::fromUtf8(rows[i].first);
        const QString title = QString::fromUtf8(rows[i].second);
        EXPECT_EQ(Json::enumName(all[i]), stored);
        EXPECT_EQ(correctionTitle(all[i]), title);
        EXPECT_EQ(correctionKindFromTitle(title), all[i]) << rows[i].first;
        // The two spellings never stand in for each other.
        EXPECT_FALSE(correctionKindFromTitle(stored).has_value()) << rows[i].first;
        EXPECT_FALSE(Json::enumFromName<Kind>(title).has_value()) << rows[i].first;
    }
}

TEST(TimeBlockCorrectionKind, TitlesMatchExactly)
{
    for (const char* title : { "补录 Idle", "补录idle", "补录  idle", " 补录 idle", "更换 label", "更换Label", "改名 ",
             "idleFill", "" })
        EXPECT_FALSE(correctionKindFromTitle(QString::fromUtf8(title)).has_value()) << title;
}

TimeBlockCorrectionSignal renameSignal()
{
    return { uuid("C5000000-0000-5000-8000-000000000001"), utc(2025, 3, 5, 11, 2, 3),
        uuid("0A0B0C0D-0E0F-5001-8002-000300040005"), Kind::rename, QStringLiteral("编写发布说明"),
        QStringLiteral("Xcode"), QStringLiteral("编写发布说明"), QStringLiteral("Corvane"), TimeBlockLabel::writing,
        utc(2025, 3, 5, 10, 0, 0), utc(2025, 3, 5, 10, 45, 0) };
}

TEST(TimeBlockCorrectionSignal, RoundTripsWithAndWithoutOptionalFields)
{
    TimeBlockCorrectionSignal bare = renameSignal();
    bare.kind = Kind::confirm;
    bare.beforeValue.reset();
    bare.afterValue.reset();
    bare.themeName.reset();
    bare.label.reset();
    bare.endAt.reset();
    for (const TimeBlockCorrectionSignal& s : { renameSignal(), bare })
        EXPECT_EQ(throughText(s), s);
    const QStringList required { "id", "happenedAt", "blockId", "kind", "blockTitle", "startAt" };
    EXPECT_EQ(sortedKeys(bare.toJson()), sorted(required));
    EXPECT_EQ(sortedKeys(renameSignal().toJson()),
        sorted(required + QStringList { "beforeValue", "afterValue", "themeName", "label", "endAt" }));
    EXPECT_EQ(renameSignal().toJson().value("label"), QJsonValue(QStringLiteral("Writing")));
}

TEST(TimeBlockCorrectionSignal, BrokenObjectsFailNamingTheKey)
{
    expectFailures<TimeBlockCorrectionSignal>(renameSignal().toJson(),
        {
            { "blockTitle", missing, K::keyNotFound },
            { "startAt", missing, K::keyNotFound },
            { "blockId", missing, K::keyNotFound },
            { "kind", QStringLiteral("改名"), K::unknownValue },
            { "label", QStringLiteral("writing"), K::unknownValue },
            { "happenedAt", 1741172523, K::typeMismatch },
        });
}

TEST(TimeBlockCorrectionSignal, EqualityCoversTheMoment)
{
    TimeBlockCorrectionSignal later = renameSignal();
    later.happenedAt = later.happenedAt.addSecs(1);
    EXPECT_NE(later, renameSignal());
}

} // namespace
