#include "core/ivra/IvraContextAssembly.h"

#include <gtest/gtest.h>

namespace {

const QUuid projectA(QStringLiteral("{00000000-0000-4000-8000-00000000000A}"));
const QUuid projectB(QStringLiteral("{00000000-0000-4000-8000-00000000000B}"));
const QDateTime now = QDateTime::fromMSecsSinceEpoch(1714550400000, Qt::UTC);

// Answers every lens with what the test set, and counts its calls.
class ScriptedProvider final : public IvraCanonicalContextProviding {
public:
    std::optional<IvraCanonicalContextProjection> answer;
    int calls = 0;
    std::optional<IvraCanonicalContextProjection> projection(const IvraLens&, const QDateTime&) override
    {
        ++calls;
        return answer;
    }
};

class FailingAdapter final : public IvraLensAdapter {
public:
    bool supports(const IvraLens&) const override { return true; }
    IvraAssembledContext snapshot(const IvraLens&, const QDateTime&) const override
    {
        throw IvraContractFailure(IvraContractError::missingProjection);
    }
};

std::optional<IvraContractError> failure(const IvraContextAssembler& assembler, const IvraLens& lens)
{
    try {
        assembler.assemble(lens, now);
        return std::nullopt;
    } catch (const IvraContractFailure& failure) {
        return failure.error;
    }
}

IvraCanonicalContextProjection projectionFor(const IvraLens& lens)
{
    IvraCanonicalContextProjection projection;
    projection.resolvedLens = lens;
    if (lens.lensCase == IvraLens::Case::project)
        projection.sources
            = { { IvraLocalSourceReference::project(lens.projectID), IvraContextSourceKind::project, {}, {} } };
    return projection;
}

TEST(IvraContextAssemblyTest, TheFreeLensGetsTheEmptySnapshotWithoutAskingTheProvider)
{
    EXPECT_EQ(FreeIvraLensAdapter::emptyRevision(),
        QStringLiteral("23daf9158b881827c3fcb348140d4bbf98ca083676149c093e12966488520321"));
    auto provider = std::make_shared<ScriptedProvider>();
    const auto context = IvraContextAssembler::standard(provider).assemble(IvraLens::free(), now);
    EXPECT_EQ(context.snapshot,
        (IvraContextSnapshot { QStringLiteral("free"), std::nullopt, FreeIvraLensAdapter::emptyRevision(), {}, {}, {}, {} }));
    EXPECT_TRUE(context.sourceMap.referencesByID.empty());
    EXPECT_EQ(provider->calls, 0);
}

TEST(IvraContextAssemblyTest, LensesWithoutAnAdapterAreUnsupported)
{
    const IvraContextAssembler empty({}, nullptr);
    EXPECT_EQ(failure(empty, IvraLens::free()), IvraContractError::unsupportedLens);
    const auto standard = IvraContextAssembler::standard(std::make_shared<ScriptedProvider>());
    EXPECT_EQ(failure(standard, IvraLens::object({ IvraObjectKind::todo, projectA })), IvraContractError::unsupportedLens);
    EXPECT_EQ(failure(standard, IvraLens::surface(IvraSurfaceAnchor::focus)), IvraContractError::unsupportedLens);
    EXPECT_EQ(failure(IvraContextAssembler::standard(), IvraLens::today(QStringLiteral("2024-05-01"))),
        IvraContractError::unsupportedLens);
}

TEST(IvraContextAssemblyTest, OnlyTheFirstSupportingAdapterIsAsked)
{
    const IvraContextAssembler assembler(
        { std::make_shared<FailingAdapter>(), std::make_shared<FreeIvraLensAdapter>() }, nullptr);
    EXPECT_EQ(failure(assembler, IvraLens::free()), IvraContractError::missingProjection);
}

TEST(IvraContextAssemblyTest, TheCanonicalAdapterChecksTheResolvedLens)
{
    auto provider = std::make_shared<ScriptedProvider>();
    const CanonicalIvraLensAdapter project(IvraCanonicalLensFamily::project, provider);
    const CanonicalIvraLensAdapter surface(IvraCanonicalLensFamily::surface, provider);
    const auto failureOf = [](const CanonicalIvraLensAdapter& adapter, const IvraLens& lens) -> std::optional<IvraContractError> {
        try {
            adapter.snapshot(lens, now);
            return std::nullopt;
        } catch (const IvraContractFailure& failure) {
            return failure.error;
        }
    };

    EXPECT_EQ(failureOf(project, IvraLens::project(projectA)), IvraContractError::missingProjection);
    provider->answer = projectionFor(IvraLens::project(projectB));
    EXPECT_EQ(failureOf(project, IvraLens::project(projectA)), IvraContractError::invalidProjection);
    EXPECT_EQ(failureOf(project, IvraLens::free()), IvraContractError::unsupportedLens);
    provider->answer = projectionFor(IvraLens::project(projectA));
    EXPECT_EQ(project.snapshot(IvraLens::project(projectA), now).snapshot.anchor, QStringLiteral("p1"));

    const IvraLens onScreen = IvraLens::surface(IvraSurfaceAnchor::zedeRivi);
    provider->answer = projectionFor(IvraLens::today(QStringLiteral("2024-05-01")));
    const auto resolved = surface.snapshot(onScreen, now).snapshot;
    EXPECT_EQ(resolved.lensKind, QStringLiteral("today"));
    EXPECT_EQ(resolved.anchor, QStringLiteral("2024-05-01"));
    provider->answer = projectionFor(IvraLens::surface(IvraSurfaceAnchor::records));
    EXPECT_EQ(failureOf(surface, onScreen), IvraContractError::invalidProjection);
    provider->answer->uncertainty = { { QStringLiteral("这个页面没有可用的记录"), {} } };
    EXPECT_EQ(surface.snapshot(onScreen, now).snapshot.anchor, QStringLiteral("records"));
}

TEST(IvraContextAssemblyTest, TheConversationOnlyRouterAlwaysChoosesTheFreeLens)
{
    IvraTurnRequest request;
    request.conversation.lens = IvraLens::today(QStringLiteral("2024-05-01"));
    EXPECT_EQ(IvraContextAssembler::standard().router().route(request, now), IvraLens::free());
}

} // namespace
