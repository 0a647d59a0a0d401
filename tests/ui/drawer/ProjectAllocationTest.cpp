#include "ui/drawer/ProjectAllocationModalModel.h"
#include "ui/drawer/ProjectAllocationPresentation.h"
#include "ui/drawer/ProjectAllocationRatioBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

Theme theme(const char* name, ThemeColorToken token = ThemeColorToken::focus)
{
    return { QUuid::createUuidV5(QUuid(), QString::fromUtf8(name)), QString::fromUtf8(name), token, false };
}

TimeBlock blockWith(std::optional<Theme> primary, std::optional<Theme> secondary = std::nullopt, double share = 0)
{
    TimeBlock block;
    block.id = QUuid::createUuidV5(QUuid(), QStringLiteral("block"));
    block.startAt = QDateTime::fromString(QStringLiteral("2026-03-05T10:00:00.000Z"), Qt::ISODateWithMs);
    block.endAt = block.startAt.addSecs(3600);
    block.theme = primary;
    if (secondary)
        block.secondaryProjectAllocation = TimeBlockProjectAllocation { *secondary, share };
    return block;
}

const Theme writing = theme("Writing");
const Theme reading = theme("Reading", ThemeColorToken::research);

struct SettledCase {
    const char* name;
    double share;
    bool secondaryIsPrimary;
    std::optional<QString> expected;
};

TEST(ProjectAllocationTextTest, SettledBlockLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SettledCase cases[] = {
        { "two projects", 0.3, false, QStringLiteral("Writing 70% + Reading 30%") },
        { "share 0 is ignored", 0.0, false, QStringLiteral("Writing") },
        { "share 1 is ignored", 1.0, false, QStringLiteral("Writing") },
        { "share not finite", nan, false, QStringLiteral("Writing") },
        { "secondary is the primary", 0.3, true, QStringLiteral("Writing") },
        { "0.005 counts as 0.01", 0.005, false, QStringLiteral("Writing 99% + Reading 1%") },
        { "12.5 rounds away from zero", 0.875, false, QStringLiteral("Writing 13% + Reading 87%") },
    };
    for (const auto& c : cases) {
        const auto block = blockWith(writing, c.secondaryIsPrimary ? writing : reading, c.share);
        EXPECT_EQ(ProjectAllocationPresentation::settledValueText(block), c.expected) << c.name;
    }
    EXPECT_EQ(ProjectAllocationPresentation::settledValueText(blockWith(std::nullopt)), std::nullopt);
    EXPECT_EQ(ProjectAllocationPresentation::buttonToolTip(std::nullopt), QStringLiteral("添加 Project"));
    EXPECT_EQ(ProjectAllocationPresentation::buttonToolTip(QStringLiteral("Writing")),
        QStringLiteral("更改 Project 分配：Writing"));
}

// A name is shown as it is, whatever markers it carries.
TEST(ProjectAllocationTextTest, NamesWithPercentMarkersStayVerbatim)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Q%1 plan", "%2 reading" },
        { "50%2", "%4%3" },
        { "%1%2%3%4", "%%1" },
    };
    for (const auto& [primaryName, secondaryName] : cases) {
        const Theme primary = theme(primaryName);
        const Theme secondary = theme(secondaryName, ThemeColorToken::research);
        const QString expected = QString::fromUtf8(primaryName) + QStringLiteral(" 70% + ")
            + QString::fromUtf8(secondaryName) + QStringLiteral(" 30%");
        EXPECT_EQ(ProjectAllocationPresentation::settledValueText(blockWith(primary, secondary, 0.3)), expected)
            << primaryName;
        EXPECT_EQ(ProjectAllocationPresentation::pendingValueText(
                      primary.name, secondary.name, 0.7, { primary, secondary }),
            expected)
            << primaryName;
    }
}

TEST(ProjectAllocationTextTest, PendingDraftByName)
{
    const std::vector<Theme> themes { writing, reading };
    namespace P = ProjectAllocationPresentation;
    const TimeBlock base = blockWith(std::nullopt);

    // Names match exactly: a trailing blank finds nothing, so the face and draft have no project.
    EXPECT_EQ(P::pendingValueText(QStringLiteral("Writing "), {}, 1.0, themes), std::nullopt);
    EXPECT_FALSE(P::pendingDraftBlock(base, QStringLiteral("Writing "), {}, 1.0, themes).theme);

    // An unknown secondary name shows the primary alone and leaves no secondary share.
    EXPECT_EQ(P::pendingValueText(QStringLiteral("Writing"), QStringLiteral("Nope"), 0.6, themes),
        QStringLiteral("Writing"));
    EXPECT_FALSE(
        P::pendingDraftBlock(base, QStringLiteral("Writing"), QStringLiteral("Nope"), 0.6, themes).secondaryProjectAllocation);

    // The two names are not compared with each other, and the share is shown as given.
    EXPECT_EQ(P::pendingValueText(QStringLiteral("Writing"), QStringLiteral("Writing"), 0.6, themes),
        QStringLiteral("Writing 60% + Writing 40%"));
    EXPECT_EQ(P::pendingValueText(QStringLiteral("Writing"), QStringLiteral("Reading"), 1.0, themes),
        QStringLiteral("Writing 100% + Reading 0%"));
    const TimeBlock draft = P::pendingDraftBlock(base, QStringLiteral("Writing"), QStringLiteral("Reading"), 0.7, themes);
    ASSERT_TRUE(draft.theme && draft.secondaryProjectAllocation);
    EXPECT_EQ(draft.theme->id, writing.id);
    EXPECT_EQ(draft.secondaryProjectAllocation->theme.id, reading.id);
    EXPECT_NEAR(draft.secondaryProjectAllocation->fraction, 0.3, 1e-12);
}

TEST(ProjectAllocationTextTest, NormalisedChoiceNeverRepeatsOrOrphansAProject)
{
    namespace P = ProjectAllocationPresentation;
    struct Case {
        const char* name;
        ProjectAllocationChoice in;
        ProjectAllocationChoice out;
    };
    const Case cases[] = {
        { "two projects stay", { writing.id, reading.id, 0.7 }, { writing.id, reading.id, 0.7 } },
        { "same project twice", { writing.id, writing.id, 0.7 }, { writing.id, std::nullopt, 1.0 } },
        { "secondary without primary", { std::nullopt, reading.id, 0.4 }, { reading.id, std::nullopt, 1.0 } },
        { "one project at any share", { writing.id, std::nullopt, 0.3 }, { writing.id, std::nullopt, 1.0 } },
        { "nothing", { std::nullopt, std::nullopt, 0.2 }, { std::nullopt, std::nullopt, 1.0 } },
        { "share not finite", { writing.id, reading.id, std::nan("") }, { writing.id, std::nullopt, 1.0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::normalized(c.in), c.out) << c.name;
}

TEST(ProjectAllocationRatioBarTest, GeometryAndLimits)
{
    using Bar = ProjectAllocationRatioBar;
    EXPECT_DOUBLE_EQ(Bar::handleOffset(200, 0.7), 133);
    EXPECT_DOUBLE_EQ(Bar::handleOffset(200, 0.01), 0);
    EXPECT_DOUBLE_EQ(Bar::handleOffset(200, 0.99), 186);
    EXPECT_DOUBLE_EQ(Bar::handleOffset(200, 1.3), 186);
    EXPECT_DOUBLE_EQ(Bar::drawnFraction(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(Bar::drawnFraction(-0.2), 0);
    EXPECT_DOUBLE_EQ(Bar::drawnFraction(1.3), 1);

    EXPECT_DOUBLE_EQ(Bar::fractionAtPointer(0, 200), 0.01);
    EXPECT_DOUBLE_EQ(Bar::fractionAtPointer(-40, 200), 0.01);
    EXPECT_DOUBLE_EQ(Bar::fractionAtPointer(200, 200), 0.99);
    EXPECT_DOUBLE_EQ(Bar::fractionAtPointer(500, 200), 0.99);
    EXPECT_DOUBLE_EQ(Bar::fractionAtPointer(50, 200), 0.25);
    EXPECT_DOUBLE_EQ(Bar::fractionAtPointer(5, 0), 0.99); // width at least 1

    EXPECT_DOUBLE_EQ(Bar::incremented(0.985), 0.99);
    EXPECT_DOUBLE_EQ(Bar::incremented(0.99), 0.99);
    EXPECT_DOUBLE_EQ(Bar::incremented(1.0), 0.99);
    EXPECT_DOUBLE_EQ(Bar::decremented(0.015), 0.01);
    EXPECT_DOUBLE_EQ(Bar::decremented(0.01), 0.01);

    EXPECT_EQ(Bar::accessibilityValue(0.7), QStringLiteral("70%"));
    EXPECT_EQ(Bar::accessibilityValue(0.125), QStringLiteral("13%"));
    EXPECT_EQ(Bar::accessibilityValue(1.3), QStringLiteral("100%"));
}

// Records every callback of the allocation sheet, in order.
struct ModalRecorder {
    std::vector<QString> calls;
    std::optional<ProjectAllocationChoice> confirmed;
    std::optional<Theme> createResult;
    QString createdName;

    ProjectAllocationModalModel::Callbacks callbacks(bool withExplicitDecision = true)
    {
        ProjectAllocationModalModel::Callbacks c;
        c.onConfirm = [this](std::optional<QUuid> p, std::optional<QUuid> s, double f) {
            calls.push_back(QStringLiteral("confirm"));
            confirmed = ProjectAllocationChoice { p, s, f };
        };
        c.onCreate = [this](const QString& name) {
            calls.push_back(QStringLiteral("create"));
            createdName = name;
            return createResult;
        };
        c.close = [this] { calls.push_back(QStringLiteral("close")); };
        if (withExplicitDecision) {
            c.onExplicitPrimaryDecision = [this](std::optional<QUuid> id) {
                calls.push_back(id ? QStringLiteral("explicit:") + id->toString() : QStringLiteral("explicit:none"));
            };
        }
        return c;
    }
};

TEST(ProjectAllocationModalTest, StartingPageFollowsTheBlock)
{
    ModalRecorder r;
    const std::vector<Theme> themes { writing, reading };
    {
        ProjectAllocationModalModel m(blockWith(writing, reading, 0.3), themes, {}, r.callbacks());
        EXPECT_FALSE(m.selectionTarget());
        EXPECT_EQ(m.modalTitle(), QStringLiteral("Project 分配"));
        EXPECT_EQ(m.displayedPrimaryPercent(), 70);
        EXPECT_TRUE(m.showsConfirm());
    }
    {
        ProjectAllocationModalModel m(blockWith(writing, reading, 0.125), themes, {}, r.callbacks());
        EXPECT_EQ(m.displayedPrimaryPercent(), 88);
    }
    {
        ProjectAllocationModalModel m(blockWith(writing, reading, 0.995), themes, {}, r.callbacks());
        EXPECT_EQ(m.displayedPrimaryPercent(), 1);
    }
    {
        ProjectAllocationModalModel m(blockWith(writing), themes, {}, r.callbacks());
        EXPECT_EQ(m.selectionTarget(), ProjectAllocationSelectionTarget::primary);
        EXPECT_EQ(m.modalTitle(), QStringLiteral("选择 Project"));
        EXPECT_FALSE(m.showsBack());
        EXPECT_TRUE(m.showsAddSecondaryInSelector());
        EXPECT_FALSE(m.showsConfirm());
    }
    {
        ProjectAllocationModalModel m(blockWith(std::nullopt), themes, {}, r.callbacks());
        EXPECT_EQ(m.modalTitle(), QStringLiteral("添加 Project"));
        EXPECT_TRUE(m.showsUnsetChoice());
        EXPECT_EQ(m.selectedID(m.selectionTarget()), std::nullopt);
        EXPECT_FALSE(m.showsAddSecondaryInSelector());
    }
}

TEST(ProjectAllocationModalTest, PickingThePrimaryAloneConfirmsAtOnce)
{
    ModalRecorder r;
    ProjectAllocationModalModel m(blockWith(writing), { writing, reading }, {}, r.callbacks());
    m.choose(reading);
    EXPECT_EQ(r.calls, (std::vector<QString> { QStringLiteral("explicit:") + reading.id.toString(), QStringLiteral("confirm") }));
    EXPECT_EQ(r.confirmed, (ProjectAllocationChoice { reading.id, std::nullopt, 1.0 }));
}

TEST(ProjectAllocationModalTest, SecondaryProjectSplitsHalfAndConfirmSendsTheSplit)
{
    ModalRecorder r;
    const Theme third = theme("Admin", ThemeColorToken::plum);
    ProjectAllocationModalModel m(blockWith(writing, reading, 0.3), { writing, reading, third }, {}, r.callbacks());
    m.openSelector(ProjectAllocationSelectionTarget::secondary);
    // The primary's project is never offered for the secondary slot.
    for (const Theme& t : m.filteredThemes())
        EXPECT_NE(t.id, writing.id);
    EXPECT_TRUE(m.showsBack());
    m.choose(third);
    EXPECT_FALSE(m.selectionTarget());
    EXPECT_EQ(m.displayedPrimaryPercent(), 50);
    m.setPrimaryFraction(0.64);
    m.confirm();
    // No explicit primary choice was made, so that callback stays silent.
    EXPECT_EQ(r.calls, (std::vector<QString> { QStringLiteral("confirm") }));
    EXPECT_EQ(r.confirmed, (ProjectAllocationChoice { writing.id, third.id, 0.64 }));

    m.removeSecondary();
    EXPECT_EQ(m.displayedPrimaryPercent(), 100);
    EXPECT_EQ(m.editorAddButton(), ProjectAllocationModalModel::AddButton::addSecondary);
    m.confirm();
    EXPECT_EQ(r.confirmed, (ProjectAllocationChoice { writing.id, std::nullopt, 1.0 }));
}

TEST(ProjectAllocationModalTest, ConfirmNeverSendsTheSameProjectTwiceOrASecondaryAlone)
{
    ModalRecorder r;
    // A stored block whose secondary is its own primary opens on the selector with one project.
    ProjectAllocationModalModel same(blockWith(writing, writing, 0.4), { writing, reading }, {}, r.callbacks());
    EXPECT_EQ(same.secondaryThemeID(), writing.id);
    same.back();
    same.confirm();
    EXPECT_EQ(r.confirmed, (ProjectAllocationChoice { writing.id, std::nullopt, 1.0 }));

    // A secondary share on a block without a primary project: the secondary becomes the one project.
    TimeBlock orphan = blockWith(std::nullopt, reading, 0.4);
    ProjectAllocationModalModel lone(orphan, { writing, reading }, {}, r.callbacks());
    lone.back();
    lone.confirm();
    EXPECT_EQ(r.confirmed, (ProjectAllocationChoice { reading.id, std::nullopt, 1.0 }));
}

TEST(ProjectAllocationModalTest, ReplacingThePrimaryKeepsTheSplitAndReportsTheChoice)
{
    ModalRecorder r;
    const Theme third = theme("Admin");
    ProjectAllocationModalModel m(blockWith(writing, reading, 0.3), { writing, reading, third }, {}, r.callbacks());
    m.openSelector(ProjectAllocationSelectionTarget::primary);
    m.choose(third);
    EXPECT_FALSE(m.selectionTarget());
    EXPECT_EQ(m.displayedPrimaryPercent(), 70);
    m.confirm();
    EXPECT_EQ(r.calls, (std::vector<QString> { QStringLiteral("explicit:") + third.id.toString(), QStringLiteral("confirm") }));
    EXPECT_EQ(r.confirmed, (ProjectAllocationChoice { third.id, reading.id, 0.7 }));
}

TEST(ProjectAllocationModalTest, NoProjectEmptiesBothSlots)
{
    ModalRecorder r;
    ProjectAllocationModalModel m(blockWith(writing, reading, 0.3), { writing, reading }, {}, r.callbacks());
    m.openSelector(ProjectAllocationSelectionTarget::primary);
    m.setQuery(QStringLiteral("不设"));
    EXPECT_TRUE(m.showsUnsetChoice());
    m.setQuery(QStringLiteral("zzz"));
    EXPECT_FALSE(m.showsUnsetChoice());
    m.setQuery({});
    m.chooseNoProject();
    EXPECT_EQ(r.calls, (std::vector<QString> { QStringLiteral("explicit:none"), QStringLiteral("confirm") }));
    EXPECT_EQ(r.confirmed, (ProjectAllocationChoice { std::nullopt, std::nullopt, 1.0 }));
    m.openSelector(ProjectAllocationSelectionTarget::secondary);
    EXPECT_FALSE(m.showsUnsetChoice());
}

TEST(ProjectAllocationModalTest, ListOrderSearchAndCreation)
{
    ModalRecorder r;
    const Theme alpha = theme("alpha");
    const Theme beta = theme("Beta");
    const Theme cafe = theme("Café");
    const Theme gamma = theme("gamma");
    const std::vector<ProjectAffinityRecommendation> recs {
        { gamma.id, 0.9, ProjectAffinityRecommendationTier::hint, 3 },
        { beta.id, 0.5, ProjectAffinityRecommendationTier::hint, 1 },
        { gamma.id, 0.4, ProjectAffinityRecommendationTier::hint, 1 },
    };
    ProjectAllocationModalModel m(blockWith(std::nullopt), { cafe, gamma, alpha, beta }, recs, r.callbacks(false));
    auto names = [&m] {
        QStringList out;
        for (const Theme& t : m.filteredThemes())
            out << t.name;
        return out;
    };
    EXPECT_EQ(names(), (QStringList { "gamma", "Beta", "alpha", "Café" }));
    {
        // Unrecommended names compare case-blind, digits as text.
        const std::vector<Theme> numbered { theme("Project 2"), theme("project 10"), theme("Project 1") };
        ProjectAllocationModalModel list(blockWith(std::nullopt), numbered, {}, r.callbacks(false));
        QStringList order;
        for (const Theme& t : list.filteredThemes())
            order << t.name;
        EXPECT_EQ(order, (QStringList { "Project 1", "project 10", "Project 2" }));
    }

    m.setQuery(QStringLiteral("CAFE"));
    EXPECT_EQ(names(), (QStringList { "Café" }));
    EXPECT_EQ(m.creationName(), std::nullopt);

    // Folded but not trimmed for the list; trimmed for the create row.
    m.setQuery(QStringLiteral("  Delta "));
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(m.creationName(), QStringLiteral("Delta"));

    const Theme delta = theme("Delta", ThemeColorToken::lime);
    r.createResult = std::nullopt;
    m.createFromQuery();
    EXPECT_EQ(r.createdName, QStringLiteral("Delta"));
    EXPECT_EQ(m.query(), QStringLiteral("  Delta ")); // a failed creation changes nothing
    r.createResult = delta;
    m.createFromQuery();
    EXPECT_EQ(r.confirmed, (ProjectAllocationChoice { delta.id, std::nullopt, 1.0 }));
    EXPECT_EQ(m.allThemes().back().id, delta.id);
}

TEST(ProjectAllocationModalTest, CreatedSecondaryJoinsTheListOnce)
{
    ModalRecorder r;
    ProjectAllocationModalModel m(blockWith(writing, reading, 0.3), { writing, reading }, {}, r.callbacks());
    m.openSelector(ProjectAllocationSelectionTarget::secondary);
    m.setQuery(QStringLiteral("Focus"));
    r.createResult = theme("Focus");
    m.createFromQuery();
    EXPECT_FALSE(m.selectionTarget());
    EXPECT_EQ(m.displayedPrimaryPercent(), 50);
    ASSERT_TRUE(m.secondaryTheme());
    EXPECT_EQ(m.secondaryTheme()->name, QStringLiteral("Focus"));
    // A created project that is already offered is listed once, as the offered entry.
    m.openSelector(ProjectAllocationSelectionTarget::secondary);
    m.setQuery(QStringLiteral("Reading2"));
    Theme duplicate = reading;
    duplicate.name = QStringLiteral("Reading2");
    r.createResult = duplicate;
    m.createFromQuery();
    int readings = 0;
    for (const Theme& t : m.allThemes())
        readings += t.id == reading.id;
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(m.secondaryTheme()->name, QStringLiteral("Reading"));
}

} // namespace
