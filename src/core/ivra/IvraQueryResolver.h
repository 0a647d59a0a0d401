#pragma once

#include "core/Calendar.h"
#include "core/ivra/IvraContextAssembly.h"
#include "core/ivra/IvraPlanRecords.h"
#include "core/ivra/IvraSurfaceContext.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The local evidence that query planning reads: projections of lenses, projects found by
// their whole name, and one project within one week. Calls block on the turn thread and
// throw the store's error.
class IvraQueryEvidenceProviding : public IvraCanonicalContextProviding {
public:
    virtual std::vector<QUuid> projectIDs(const QString& name) = 0;
    virtual std::optional<IvraCanonicalContextProjection> projectWeekProjection(
        const QUuid& projectID, const QString& weekKey, const QDateTime& now)
        = 0;
};

// Where one query's evidence lies.
struct IvraResolvedEvidenceScope {
    enum class Case { day, week, project, projectWeek, sources };

    Case scopeCase = Case::sources;
    QString key; // day (day key), week and projectWeek (week key)
    QUuid projectID; // project, projectWeek

    static IvraResolvedEvidenceScope day(const QString& dayKey) { return { Case::day, dayKey, {} }; }
    static IvraResolvedEvidenceScope week(const QString& weekKey) { return { Case::week, weekKey, {} }; }
    static IvraResolvedEvidenceScope project(const QUuid& id) { return { Case::project, {}, id }; }
    static IvraResolvedEvidenceScope projectWeek(const QUuid& id, const QString& weekKey)
    {
        return { Case::projectWeek, weekKey, id };
    }
    static IvraResolvedEvidenceScope sources() { return {}; }

    friend bool operator==(const IvraResolvedEvidenceScope&, const IvraResolvedEvidenceScope&) = default;
};

struct IvraResolvedEvidenceQuery {
    QString id;
    IvraEvidenceCapability capability = IvraEvidenceCapability::timePlacement;
    IvraResolvedEvidenceScope scope;

    friend bool operator==(const IvraResolvedEvidenceQuery&, const IvraResolvedEvidenceQuery&) = default;
};

struct IvraResolvedQueryPlan {
    QString intent;
    std::vector<IvraResolvedEvidenceQuery> queries; // plan order, no repeats

    friend bool operator==(const IvraResolvedQueryPlan&, const IvraResolvedQueryPlan&) = default;
};

struct IvraQueryResolution {
    enum class Kind { resolved, ambiguousProject, projectNotFound };

    Kind kind = Kind::resolved;
    IvraResolvedQueryPlan plan; // resolved
    QString text; // the answer for the user otherwise

    friend bool operator==(const IvraQueryResolution&, const IvraQueryResolution&) = default;
};

// Checks an evidence plan's form and makes each query concrete against the calendar:
// dates are read back, so an impossible one is reported as such; project names are looked
// up whole, and a name that matches none or several ends resolution with a text for the
// user. Immutable; the provider is only asked for names.
class IvraQueryResolver {
public:
    IvraQueryResolver(std::shared_ptr<IvraQueryEvidenceProviding> provider, Calendar calendar);

    // Throws IvraContractFailure (invalidPlan, invalidDate, unresolvedReference) or the
    // provider's error.
    IvraQueryResolution resolve(
        const IvraPlanResponse& response, const IvraSurfaceContext& surface, const QDateTime& now) const;
    QString resolveDay(
        const std::optional<IvraSymbolicTime>& time, const IvraSurfaceContext& surface, const QDateTime& now) const;
    QString resolveWeek(
        const std::optional<IvraSymbolicTime>& time, const IvraSurfaceContext& surface, const QDateTime& now) const;
    // Noon of that day; invalidDate unless the calendar reads the same year, month and day back.
    QDateTime validatedDate(std::int64_t year, std::int64_t month, std::int64_t day) const;

    // Noon of the day a key names, by its three numbers, without a read-back check.
    static std::optional<QDateTime> date(const QString& dayKey, const Calendar& calendar);
    // The three whole numbers between a key's hyphens (empty pieces and pieces that are
    // no number left out); none unless exactly three remain.
    static std::optional<std::array<int, 3>> keyNumbers(const QString& key);
    static bool isWeek(IvraSymbolicTimeKind kind);
    // q1 ... q99, matched whole.
    static bool isQueryID(const QString& id);

private:
    std::shared_ptr<IvraQueryEvidenceProviding> m_provider;
    Calendar m_calendar;
};
