#pragma once

#include "core/ivra/IvraProjectionEncoder.h"
#include "core/ivra/IvraTurn.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

// Which lens a turn's context describes, and the snapshot of that lens. Every call runs on
// the turn's thread and may block; failures are thrown (IvraContractFailure or whatever the
// provider raises).

class IvraLensAdapter {
public:
    virtual ~IvraLensAdapter() = default;
    virtual bool supports(const IvraLens& lens) const = 0;
    virtual IvraAssembledContext snapshot(const IvraLens& lens, const QDateTime& now) const = 0;
};

class IvraTurnContextRouting {
public:
    virtual ~IvraTurnContextRouting() = default;
    virtual IvraLens route(const IvraTurnRequest& request, const QDateTime& now) const = 0;
};

class IvraCanonicalContextProviding {
public:
    virtual ~IvraCanonicalContextProviding() = default;
    // None when the local store has nothing for the lens.
    virtual std::optional<IvraCanonicalContextProjection> projection(const IvraLens& lens, const QDateTime& now) = 0;
};

enum class IvraCanonicalLensFamily { today, project, dailyReview, weeklyFeedback, object, surface };

// A lens of one family, filled by the canonical provider and encoded.
class CanonicalIvraLensAdapter final : public IvraLensAdapter {
public:
    CanonicalIvraLensAdapter(IvraCanonicalLensFamily family, std::shared_ptr<IvraCanonicalContextProviding> provider);
    bool supports(const IvraLens& lens) const override;
    IvraAssembledContext snapshot(const IvraLens& lens, const QDateTime& now) const override;

private:
    IvraCanonicalLensFamily m_family;
    std::shared_ptr<IvraCanonicalContextProviding> m_provider;
};

// The free lens: an empty snapshot with the fixed empty revision.
class FreeIvraLensAdapter final : public IvraLensAdapter {
public:
    // SHA-256 of "ivra-free-context-v1", lowercase hexadecimal.
    static const QString& emptyRevision();
    bool supports(const IvraLens& lens) const override;
    IvraAssembledContext snapshot(const IvraLens& lens, const QDateTime& now) const override;
};

// Every turn is about the free lens.
class ConversationOnlyIvraContextRouter final : public IvraTurnContextRouting {
public:
    IvraLens route(const IvraTurnRequest&, const QDateTime&) const override { return IvraLens::free(); }
};

class IvraContextAssembler {
public:
    IvraContextAssembler(std::vector<std::shared_ptr<const IvraLensAdapter>> adapters,
        std::shared_ptr<const IvraTurnContextRouting> router);

    // The free adapter, then, with a provider, the today, project, daily review and weekly
    // feedback adapters over it; the conversation-only router when none is given.
    static IvraContextAssembler standard(std::shared_ptr<IvraCanonicalContextProviding> provider = nullptr,
        std::shared_ptr<const IvraTurnContextRouting> router = nullptr);

    const IvraTurnContextRouting& router() const { return *m_router; }
    // The first adapter that supports the lens answers; unsupportedLens when none does.
    IvraAssembledContext assemble(const IvraLens& lens, const QDateTime& now) const;

private:
    std::vector<std::shared_ptr<const IvraLensAdapter>> m_adapters;
    std::shared_ptr<const IvraTurnContextRouting> m_router;
};
