#include "core/ivra/IvraContextAssembly.h"

#include "core/text/CanonicalJSON.h"

namespace {

bool belongs(IvraCanonicalLensFamily family, IvraLens::Case lensCase)
{
    switch (family) {
    case IvraCanonicalLensFamily::today:
        return lensCase == IvraLens::Case::today;
    case IvraCanonicalLensFamily::project:
        return lensCase == IvraLens::Case::project;
    case IvraCanonicalLensFamily::dailyReview:
        return lensCase == IvraLens::Case::dailyReview;
    case IvraCanonicalLensFamily::weeklyFeedback:
        return lensCase == IvraLens::Case::weeklyFeedback;
    case IvraCanonicalLensFamily::object:
        return lensCase == IvraLens::Case::object;
    case IvraCanonicalLensFamily::surface:
        return lensCase == IvraLens::Case::surface;
    }
    return false;
}

[[noreturn]] void fail(IvraContractError error)
{
    throw IvraContractFailure(error);
}

} // namespace

CanonicalIvraLensAdapter::CanonicalIvraLensAdapter(
    IvraCanonicalLensFamily family, std::shared_ptr<IvraCanonicalContextProviding> provider)
    : m_family(family)
    , m_provider(std::move(provider))
{
}

bool CanonicalIvraLensAdapter::supports(const IvraLens& lens) const
{
    return belongs(m_family, lens.lensCase);
}

IvraAssembledContext CanonicalIvraLensAdapter::snapshot(const IvraLens& lens, const QDateTime& now) const
{
    if (!supports(lens) || !m_provider)
        fail(IvraContractError::unsupportedLens);
    const auto projection = m_provider->projection(lens, now);
    if (!projection)
        fail(IvraContractError::missingProjection);
    const IvraLens& resolved = projection->resolvedLens;
    if (lens.lensCase != IvraLens::Case::surface) {
        if (!(resolved == lens))
            fail(IvraContractError::invalidProjection);
    } else if (resolved.lensCase == IvraLens::Case::surface && projection->uncertainty.empty()) {
        // A surface the provider could not resolve must say what it cannot settle.
        fail(IvraContractError::invalidProjection);
    }
    return IvraCanonicalProjectionEncoder::encode(*projection);
}

const QString& FreeIvraLensAdapter::emptyRevision()
{
    static const QString revision = CanonicalJSON::sha256Hex(QByteArrayLiteral("ivra-free-context-v1"));
    return revision;
}

bool FreeIvraLensAdapter::supports(const IvraLens& lens) const
{
    return lens.lensCase == IvraLens::Case::free;
}

IvraAssembledContext FreeIvraLensAdapter::snapshot(const IvraLens& lens, const QDateTime&) const
{
    if (!supports(lens))
        fail(IvraContractError::unsupportedLens);
    IvraAssembledContext context;
    context.snapshot.lensKind = IvraLens::free().kind();
    context.snapshot.revision = emptyRevision();
    return context;
}

IvraContextAssembler::IvraContextAssembler(
    std::vector<std::shared_ptr<const IvraLensAdapter>> adapters, std::shared_ptr<const IvraTurnContextRouting> router)
    : m_adapters(std::move(adapters))
    , m_router(router ? std::move(router) : std::make_shared<ConversationOnlyIvraContextRouter>())
{
}

IvraContextAssembler IvraContextAssembler::standard(
    std::shared_ptr<IvraCanonicalContextProviding> provider, std::shared_ptr<const IvraTurnContextRouting> router)
{
    std::vector<std::shared_ptr<const IvraLensAdapter>> adapters { std::make_shared<FreeIvraLensAdapter>() };
    if (provider) {
        for (const auto family : { IvraCanonicalLensFamily::today, IvraCanonicalLensFamily::project,
                 IvraCanonicalLensFamily::dailyReview, IvraCanonicalLensFamily::weeklyFeedback })
            adapters.push_back(std::make_shared<CanonicalIvraLensAdapter>(family, provider));
    }
    return IvraContextAssembler(std::move(adapters), std::move(router));
}

IvraAssembledContext IvraContextAssembler::assemble(const IvraLens& lens, const QDateTime& now) const
{
    for (const auto& adapter : m_adapters) {
        if (adapter->supports(lens))
            return adapter->snapshot(lens, now);
    }
    fail(IvraContractError::unsupportedLens);
}
