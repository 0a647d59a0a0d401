#pragma once

#include "core/ivra/IvraQueryResolver.h"

#include <map>
#include <stdexcept>

// Evidence the test sets per lens or per project week, projects found by exact name, and
// a log of what was asked, in order. Fails every call while `failing`.
class ScriptedEvidence final : public IvraQueryEvidenceProviding {
public:
    std::map<QString, std::vector<QUuid>> projectsByName;
    std::vector<std::pair<IvraLens, IvraCanonicalContextProjection>> projections;
    std::vector<std::pair<std::pair<QUuid, QString>, IvraCanonicalContextProjection>> weekProjections;
    std::vector<QString> asked;
    bool failing = false;

    std::optional<IvraCanonicalContextProjection> projection(const IvraLens& lens, const QDateTime&) override
    {
        ask(lens.kind() + QLatin1Char(':') + lens.anchorKey().value_or(QString()));
        for (const auto& [key, value] : projections) {
            if (key == lens)
                return value;
        }
        return std::nullopt;
    }
    std::vector<QUuid> projectIDs(const QString& name) override
    {
        ask(QStringLiteral("name:") + name);
        const auto found = projectsByName.find(name);
        return found == projectsByName.end() ? std::vector<QUuid> {} : found->second;
    }
    std::optional<IvraCanonicalContextProjection> projectWeekProjection(
        const QUuid& projectID, const QString& weekKey, const QDateTime&) override
    {
        ask(QStringLiteral("projectWeek:") + weekKey);
        for (const auto& [key, value] : weekProjections) {
            if (key == std::pair(projectID, weekKey))
                return value;
        }
        return std::nullopt;
    }

private:
    void ask(QString what)
    {
        asked.push_back(std::move(what));
        if (failing)
            throw std::runtime_error("store unreadable");
    }
};

namespace IvraQueryPlanningTest {

inline IvraSymbolicTime time(IvraSymbolicTimeKind kind, std::optional<std::int64_t> offset = std::nullopt)
{
    IvraSymbolicTime t;
    t.kind = kind;
    t.offset = offset;
    return t;
}

inline IvraSymbolicTime date(std::optional<std::int64_t> year, std::optional<std::int64_t> month,
    std::optional<std::int64_t> day, IvraSymbolicTimeKind kind = IvraSymbolicTimeKind::calendarDate)
{
    IvraSymbolicTime t;
    t.kind = kind;
    t.year = year;
    t.month = month;
    t.day = day;
    return t;
}

inline IvraPlanQuery query(QString id, IvraEvidenceCapability capability,
    std::optional<IvraSymbolicTime> time = std::nullopt, std::optional<QString> mention = std::nullopt)
{
    return { std::move(id), capability, std::move(time), std::move(mention) };
}

inline IvraPlanResponse evidencePlan(std::vector<IvraPlanQuery> queries)
{
    IvraPlanResponse plan;
    plan.outcome = IvraPlanOutcomeKind::evidence;
    plan.intent = QStringLiteral("回顾");
    plan.queries = std::move(queries);
    plan.provenance = { QStringLiteral("ivra-query-plan-v1"), QStringLiteral("planner-1"), std::nullopt, std::nullopt,
        std::nullopt };
    return plan;
}

} // namespace IvraQueryPlanningTest
