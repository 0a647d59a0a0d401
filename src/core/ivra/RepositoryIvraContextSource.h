#pragma once

#include "core/Calendar.h"
#include "core/TimeBlock.h"
#include "core/ivra/IvraQueryResolver.h"
#include "core/repositories/ActivityEventRepository.h"

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

class ActionFeedbackRepository;
class ProjectCatalogRepository;
class WeekPlanRepository;
class ZedeRiviRepository;
struct ProjectCatalogRecord;

// The store reads the companion's context is made from: the repository interfaces of one
// store, kept alive by `owner`. The captured events are read where the store holds them
// (none: an away a past day left open ends at its start).
struct IvraContextRepository {
    std::shared_ptr<void> owner;
    ZedeRiviRepository* timeBlocks = nullptr;
    ActionFeedbackRepository* actionFeedback = nullptr;
    ProjectCatalogRepository* projectCatalog = nullptr;
    WeekPlanRepository* weekPlan = nullptr;
    ActivityEventRepository* activityEvents = nullptr;

    template <typename Store>
    static IvraContextRepository of(std::shared_ptr<Store> store)
    {
        Store* raw = store.get();
        ActivityEventRepository* events = nullptr;
        if constexpr (std::is_convertible_v<Store*, ActivityEventRepository*>)
            events = raw;
        return { std::move(store), raw, raw, raw, raw, events };
    }
};

// The companion's side of the local store, in three roles: it routes a turn's message to a
// lens, fills a lens from the store, and answers query planning's evidence requests. Reads
// only, afresh on every call (it keeps no cache); one lock orders its reads (never held while waiting for the network: every
// call is synchronous). Calls come from the turn thread.
class RepositoryIvraContextSource final : public IvraQueryEvidenceProviding, public IvraTurnContextRouting {
public:
    RepositoryIvraContextSource(IvraContextRepository repository, Calendar calendar);

    // Today words, then week words, then the longest project name in the message, then
    // pointing words by the surface; free otherwise. Never throws: a failed catalog read
    // routes as an empty catalog.
    IvraLens route(const IvraTurnRequest& request, const QDateTime& now) const override;
    std::optional<IvraCanonicalContextProjection> projection(const IvraLens& lens, const QDateTime& now) override;
    // Projects whose whole name equals the text, in catalog order; white space runs and
    // letter case do not count.
    std::vector<QUuid> projectIDs(const QString& name) override;
    std::optional<IvraCanonicalContextProjection> projectWeekProjection(
        const QUuid& projectID, const QString& weekKey, const QDateTime& now) override;

    // Local midnight of the day a key's three numbers name ("2025-3-5" as 2025-03-05).
    std::optional<QDateTime> date(const QString& dayKey) const;

private:
    std::optional<IvraCanonicalContextProjection> todayProjection(const QString& dayKey, const QDateTime& now);
    std::optional<IvraCanonicalContextProjection> weekProjection(const QString& weekKey, const QDateTime& now);
    std::optional<IvraCanonicalContextProjection> projectProjection(const QUuid& id, const QDateTime& now);
    std::optional<IvraCanonicalContextProjection> dailyReviewProjection(const QString& dayKey, const QDateTime& now);
    // An away a past day left open, ended where that day's last activity ended (and so left
    // out, as the day shows it and insights count it) instead of running on to `now`.
    void closePastAways(std::vector<TimeBlock>& blocks, const QDateTime& now) const;
    const ProjectCatalogRecord* firstProject(const std::vector<ProjectCatalogRecord>& catalog, const QUuid& id) const;
    // A fresh read. Under m_lock.
    std::vector<ProjectCatalogRecord> projectCatalog() const;

    IvraContextRepository m_repository;
    Calendar m_calendar;
    mutable std::mutex m_lock;
};
