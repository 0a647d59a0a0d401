#include "LiveDraftFixtures.h"

#include "timeline/LiveDraftEvidenceIdentifiers.h"

#include <functional>

namespace {

using namespace LiveDraft;

// The block as shown before the redraft: an application line, time away, the switch count
// and a title line (whose identifier is derived from its content, not drawn afresh).
TimeBlock shown()
{
    TimeBlock block = Block(QStringLiteral("code"), at(9, 0), at(10, 0));
    block.evidence = {
        { Fixture::id(QStringLiteral("app-1")), EvidenceKind::app, QStringLiteral("Code"), QStringLiteral("50m"), 3000 },
        { Fixture::id(QStringLiteral("idle-1")), EvidenceKind::idle, QStringLiteral("离开"), QStringLiteral("10m"), 600 },
        { Fixture::id(QStringLiteral("title")), EvidenceKind::windowTitle, QStringLiteral("main.cpp"),
            QStringLiteral("50m"), 3000 },
        { Fixture::id(QStringLiteral("switch-1")), EvidenceKind::switchFrequency, QStringLiteral("切换"),
            QStringLiteral("3 次"), std::nullopt },
    };
    return block;
}

// The same block drafted again: every freshly named line under a new identifier.
TimeBlock redrafted()
{
    TimeBlock block = shown();
    block.evidence[0].id = Fixture::id(QStringLiteral("app-2"));
    block.evidence[1].id = Fixture::id(QStringLiteral("idle-2"));
    block.evidence[3].id = Fixture::id(QStringLiteral("switch-2"));
    return block;
}

struct Case {
    const char* name;
    std::function<void(TimeBlock&)> change; // applied to the redrafted block
    bool adopts;
    std::function<void(TimeBlock&)> shownChange = {}; // applied to the shown block
};

Evidence declaredContext(const QString& name)
{
    return { Fixture::id(name), EvidenceKind::declaredFocusContext, QStringLiteral("Focus 主题"),
        QStringLiteral("写代码"), std::nullopt };
}

TEST(LiveDraftEvidenceIdentifiers, ABlockChangedOnlyInFreshNamesTakesTheShownNames)
{
    const Case cases[] = {
        { "only the names differ", [](TimeBlock&) {}, true },
        { "a declared focus context named afresh",
            [](TimeBlock& b) { b.evidence.push_back(declaredContext(QStringLiteral("focus-2"))); }, true,
            [](TimeBlock& b) { b.evidence.push_back(declaredContext(QStringLiteral("focus-1"))); } },
        { "an application's time moved", [](TimeBlock& b) { b.evidence[0].duration = 3060; }, false },
        { "an application's text moved", [](TimeBlock& b) { b.evidence[0].detail = QStringLiteral("51m"); }, false },
        { "the switch count moved", [](TimeBlock& b) { b.evidence[3].detail = QStringLiteral("4 次"); }, false },
        { "a title line of another identifier",
            [](TimeBlock& b) { b.evidence[2].id = Fixture::id(QStringLiteral("other title")); }, false },
        { "a line more", [](TimeBlock& b) { b.evidence.pop_back(); }, false },
        { "lines in another order", [](TimeBlock& b) { std::swap(b.evidence[0], b.evidence[1]); }, false },
        { "the block ends later", [](TimeBlock& b) { b.endAt = at(10, 1); }, false },
        { "the block's title moved", [](TimeBlock& b) { b.title = QStringLiteral("other"); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeBlock previous = shown();
        if (c.shownChange)
            c.shownChange(previous);
        TimeBlock fresh = redrafted();
        c.change(fresh);
        std::vector<TimeBlock> blocks { fresh };
        LiveDraftEvidenceIdentifiers::adoptUnchanged(blocks, { previous });
        if (c.adopts)
            EXPECT_EQ(blocks.front(), previous);
        else
            EXPECT_EQ(blocks.front(), fresh) << "a changed block keeps every name of its own drafting";
    }
}

TEST(LiveDraftEvidenceIdentifiers, NamesComeOnlyFromTheShownBlockOfTheSameIdentifier)
{
    TimeBlock other = shown();
    other.id = Fixture::id(QStringLiteral("another block"));
    const TimeBlock fresh = redrafted();
    std::vector<TimeBlock> blocks { fresh };
    LiveDraftEvidenceIdentifiers::adoptUnchanged(blocks, { other });
    EXPECT_EQ(blocks.front(), fresh);

    // Of two shown blocks with the identifier, the last one is the one on screen.
    TimeBlock stale = shown();
    stale.evidence[0].id = Fixture::id(QStringLiteral("stale"));
    LiveDraftEvidenceIdentifiers::adoptUnchanged(blocks, { shown(), stale });
    EXPECT_EQ(blocks.front(), stale);
}

TEST(LiveDraftEvidenceIdentifiers, LinesWithNamesOfTheirOwnAreNeverRenamed)
{
    // A correction the user made carries its own identifier; two corrections that read
    // alike stay two lines.
    TimeBlock previous = shown();
    previous.evidence.push_back({ Fixture::id(QStringLiteral("correction-1")), EvidenceKind::userCorrection,
        QStringLiteral("确认"), QStringLiteral("整理描述"), std::nullopt });
    TimeBlock fresh = redrafted();
    fresh.evidence.push_back({ Fixture::id(QStringLiteral("correction-2")), EvidenceKind::userCorrection,
        QStringLiteral("确认"), QStringLiteral("整理描述"), std::nullopt });
    std::vector<TimeBlock> blocks { fresh };
    LiveDraftEvidenceIdentifiers::adoptUnchanged(blocks, { previous });
    EXPECT_EQ(blocks.front(), fresh);
    for (const EvidenceKind kind : { EvidenceKind::windowTitle, EvidenceKind::url, EvidenceKind::browserTitle,
             EvidenceKind::visualIdentity, EvidenceKind::visualTopic, EvidenceKind::userCorrection,
             EvidenceKind::systemSuggestion })
        EXPECT_FALSE(LiveDraftEvidenceIdentifiers::isNamedAfresh(kind)) << Json::enumName(kind).toStdString();
}

} // namespace
