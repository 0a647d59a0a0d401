#include "timeline/DeclaredFocusContexts.h"

#include "TimelineFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace TimeBlockDraftGenerator;
using Fixture::at;

TimeBlockCorrectionSignal signal(TimeBlockCorrectionKind kind, std::optional<QString> before, std::optional<QString> after)
{
    TimeBlockCorrectionSignal s;
    s.kind = kind;
    s.beforeValue = std::move(before);
    s.afterValue = std::move(after);
    return s;
}

TEST(DisplayCorrections, RenamesOnlyTrimmedAndLaterWins)
{
    using K = TimeBlockCorrectionKind;
    const auto projection = DisplayCorrectionProjection::make({
        signal(K::rename, " 编程\n", "写编译器 "),
        signal(K::rename, "阅读", "  "),
        signal(K::labelChange, "设计", "画图"),
        signal(K::merge, "会议", "周会"),
        signal(K::rename, std::nullopt, "x"),
        signal(K::rename, "研究", "看论文"),
        signal(K::rename, "研究", "读源码"),
    });
    EXPECT_EQ(projection.retitledTitles,
        (std::map<QString, QString> { { "编程", "写编译器" }, { "研究", "读源码" } }));
    EXPECT_EQ(projection.title("编程"), "写编译器");
    EXPECT_EQ(projection.title(" 编程"), " 编程");
    EXPECT_EQ(projection.title("设计"), "设计");
    EXPECT_EQ(DisplayCorrectionProjection {}.title("编程"), "编程");
}

FocusSession session(const QDateTime& start, std::optional<QDateTime> end, std::optional<QString> intention)
{
    return FocusSession(Fixture::id(start.toString()), start, end, FocusScene {}, SoundMode {}, FocusDuration {},
        std::nullopt, 0, false, std::move(intention), std::nullopt);
}

TimeBlock makeBlock(const QString& name, const QDateTime& start, std::optional<QDateTime> end,
    TimeBlockLabel label = TimeBlockLabel::coding, TimeBlockState state = TimeBlockState::confirmed)
{
    TimeBlock b;
    b.id = Fixture::id(name);
    b.title = name;
    b.startAt = start;
    b.endAt = end;
    b.label = label;
    b.state = state;
    return b;
}

class DeclaredFocus : public ::testing::Test {
protected:
    Fixture::CountingIdentifiers counter;
    IdentifierSource ids = std::ref(counter);
    QDateTime now = at(12, 0);

    std::vector<QString> titlesAfter(const std::vector<FocusSession>& sessions, std::vector<TimeBlock> blocks)
    {
        applyDeclaredFocusContexts(sessions, blocks, now, ids);
        std::vector<QString> titles;
        for (const auto& b : blocks)
            titles.push_back(b.title);
        return titles;
    }
};

TEST_F(DeclaredFocus, FirstSuitableOverlappingBlockTakesTheIntention)
{
    std::vector<TimeBlock> blocks { makeBlock("fun", at(9, 0), at(9, 30), TimeBlockLabel::entertainment),
        makeBlock("code", at(9, 30), at(10, 0)) };
    applyDeclaredFocusContexts({ session(at(9, 10), at(9, 50), "写解析器") }, blocks, now, ids);
    EXPECT_EQ(blocks[0].title, "fun");
    EXPECT_TRUE(blocks[0].evidence.empty());
    EXPECT_EQ(blocks[1].title, "写解析器");
    ASSERT_EQ(blocks[1].evidence.size(), 1u);
    EXPECT_EQ(blocks[1].evidence[0].kind, EvidenceKind::declaredFocusContext);
    EXPECT_EQ(blocks[1].evidence[0].title, "Focus 主题");
    EXPECT_EQ(blocks[1].evidence[0].detail, "写解析器");
    EXPECT_FALSE(blocks[1].evidence[0].duration);
    EXPECT_EQ(blocks[1].evidence[0].id, Fixture::CountingIdentifiers {}());
    // Labels, states and times stay.
    EXPECT_EQ(blocks[1].label, TimeBlockLabel::coding);
    EXPECT_EQ(blocks[1].endAt, at(10, 0));
}

TEST_F(DeclaredFocus, WhichBlocksQualify)
{
    struct Case {
        const char* name;
        std::vector<FocusSession> sessions;
        std::vector<TimeBlock> blocks;
        std::vector<QString> titles;
    };
    const auto code = [](const char* n, int h0, int m0, int h1, int m1) {
        return makeBlock(n, at(h0, m0), at(h1, m1));
    };
    const std::vector<Case> cases {
        { "no intention", { session(at(9, 0), at(10, 0), std::nullopt) }, { code("a", 9, 0, 10, 0) }, { "a" } },
        { "edges only touch", { session(at(10, 0), at(11, 0), "x") },
            { code("a", 9, 0, 10, 0), code("b", 11, 0, 11, 30) }, { "a", "b" } },
        { "running session ends at now", { session(at(11, 0), std::nullopt, "x") },
            { makeBlock("r", at(11, 50), std::nullopt, TimeBlockLabel::coding, TimeBlockState::recording) }, { "x" } },
        { "session end in the future ends at now", { session(at(11, 0), at(13, 0), "x") },
            { code("later", 12, 0, 12, 30), code("a", 11, 30, 11, 40) }, { "later", "x" } },
        { "session starting at now", { session(at(12, 0), std::nullopt, "x") },
            { makeBlock("r", at(11, 50), std::nullopt, TimeBlockLabel::coding, TimeBlockState::recording) }, { "r" } },
        { "skipped, idle and break blocks are passed over",
            { session(at(9, 0), at(10, 0), "x") },
            { makeBlock("s", at(9, 0), at(9, 10), TimeBlockLabel::coding, TimeBlockState::skipped),
                makeBlock("i", at(9, 10), at(9, 20), TimeBlockLabel::coding, TimeBlockState::idle),
                makeBlock("b", at(9, 20), at(9, 30), TimeBlockLabel::breakTime),
                code("c", 9, 30, 9, 40) },
            { "s", "i", "b", "x" } },
        { "two sessions on one block: the earlier wins, the later takes the next",
            { session(at(9, 20), at(9, 40), "later"), session(at(9, 0), at(9, 30), "earlier") },
            { code("a", 9, 0, 10, 0), code("b", 10, 0, 10, 30) }, { "earlier", "b" } },
        { "two sessions on the only block", { session(at(9, 0), at(9, 30), "one"), session(at(9, 10), at(9, 40), "two") },
            { code("a", 9, 0, 10, 0) }, { "one" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(titlesAfter(c.sessions, c.blocks), c.titles) << c.name;
}

TEST_F(DeclaredFocus, TheIntentionIsNotTrimmed)
{
    // The session record trims what it is given; an intention of spaces that reaches the
    // generator anyway is shown as it is.
    auto spaces = session(at(9, 0), at(9, 30), "x");
    spaces.intention = QStringLiteral("  ");
    auto empty = session(at(9, 0), at(9, 30), "x");
    empty.intention = QString();
    EXPECT_EQ(titlesAfter({ empty }, { makeBlock("a", at(9, 0), at(10, 0)) }), (std::vector<QString> { "a" }));
    EXPECT_EQ(titlesAfter({ spaces }, { makeBlock("a", at(9, 0), at(10, 0)) }), (std::vector<QString> { "  " }));
}

TEST_F(DeclaredFocus, TheLineComesAfterTheBlocksOwnEvidence)
{
    std::vector<TimeBlock> blocks { makeBlock("a", at(9, 0), at(10, 0)) };
    for (int i = 0; i < 5; ++i)
        blocks[0].evidence.push_back({ Fixture::id(QString::number(i)), EvidenceKind::app, "App", "1m", 60.0 });
    applyDeclaredFocusContexts({ session(at(9, 0), at(9, 30), "x") }, blocks, now, ids);
    ASSERT_EQ(blocks[0].evidence.size(), 6u);
    EXPECT_EQ(blocks[0].evidence.back().kind, EvidenceKind::declaredFocusContext);
}

} // namespace
