#include "core/ivra/IvraQueryResolver.h"

#include "core/ivra/IvraText.h"
#include "core/planning/ActionFeedbackCalendar.h"

#include <limits>

namespace {

[[noreturn]] void fail(IvraContractError error)
{
    throw IvraContractFailure(error);
}

bool fitsInt(std::int64_t value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

IvraQueryResolver::IvraQueryResolver(std::shared_ptr<IvraQueryEvidenceProviding> provider, Calendar calendar)
    : m_provider(std::move(provider))
    , m_calendar(std::move(calendar))
{
}


bool IvraQueryResolver::isWeek(IvraSymbolicTimeKind kind)
{
    return kind == IvraSymbolicTimeKind::currentWeek || kind == IvraSymbolicTimeKind::relativeWeek;
}

bool IvraQueryResolver::isQueryID(const QString& id)
{
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (id.size() < 2 || id.size() > 3 || id[0] != u'q' || !digit(id[1]) || id[1] == u'0')
        return false;
    return id.size() == 2 || digit(id[2]);
}

std::optional<std::array<int, 3>> IvraQueryResolver::keyNumbers(const QString& key)
{
    std::vector<std::int64_t> numbers;
    for (const QStringView piece : QStringView(key).split(u'-', Qt::SkipEmptyParts)) {
        if (const auto number = IvraText::decimalInteger(piece))
            numbers.push_back(*number);
    }
    if (numbers.size() != 3 || !fitsInt(numbers[0]) || !fitsInt(numbers[1]) || !fitsInt(numbers[2]))
        return std::nullopt;
    return std::array<int, 3> { static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
        static_cast<int>(numbers[2]) };
}

std::optional<QDateTime> IvraQueryResolver::date(const QString& dayKey, const Calendar& calendar)
{
    const auto numbers = keyNumbers(dayKey);
    if (!numbers)
        return std::nullopt;
    return calendar.date((*numbers)[0], (*numbers)[1], (*numbers)[2], 12);
}

QDateTime IvraQueryResolver::validatedDate(std::int64_t year, std::int64_t month, std::int64_t day) const
{
    if (!fitsInt(year) || !fitsInt(month) || !fitsInt(day))
        fail(IvraContractError::invalidDate);
    const auto date = m_calendar.date(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), 12);
    if (!date || !date->isValid())
        fail(IvraContractError::invalidDate);
    const Calendar::Fields fields = m_calendar.fields(*date);
    if (fields.year != year || fields.month != month || fields.day != day)
        fail(IvraContractError::invalidDate);
    return *date;
}

QString IvraQueryResolver::resolveDay(
    const std::optional<IvraSymbolicTime>& time, const IvraSurfaceContext& surface, const QDateTime& now) const
{
    using Kind = IvraSymbolicTimeKind;
    const auto key = [&](const QDateTime& moment) { return ActionFeedbackCalendar::dayKey(moment, m_calendar); };
    if (!time)
        return key(now);
    switch (time->kind) {
    case Kind::currentDay:
        return key(now);
    case Kind::relativeDay: {
        if (!time->offset || *time->offset < -366 || *time->offset > 366)
            fail(IvraContractError::invalidPlan);
        const QDateTime moved = m_calendar.addingDays(static_cast<int>(*time->offset), now);
        if (!moved.isValid())
            fail(IvraContractError::invalidPlan);
        return key(moved);
    }
    case Kind::calendarDate:
        if (!time->year || !time->month || !time->day)
            fail(IvraContractError::invalidPlan);
        return key(validatedDate(*time->year, *time->month, *time->day));
    case Kind::monthDay:
        if (!time->month || !time->day)
            fail(IvraContractError::invalidPlan);
        return key(validatedDate(m_calendar.fields(now).year, *time->month, *time->day));
    case Kind::currentWeek:
    case Kind::relativeWeek:
        fail(IvraContractError::invalidPlan);
    case Kind::surfaceSelection:
        if (surface.kind == IvraSurfaceContext::Kind::zedeRivi || surface.kind == IvraSurfaceContext::Kind::dailyReview)
            return surface.key;
        if (surface.kind == IvraSurfaceContext::Kind::dayPlan)
            return key(now);
        fail(IvraContractError::unresolvedReference);
    }
    fail(IvraContractError::invalidPlan);
}

QString IvraQueryResolver::resolveWeek(
    const std::optional<IvraSymbolicTime>& time, const IvraSurfaceContext& surface, const QDateTime& now) const
{
    using Kind = IvraSymbolicTimeKind;
    const auto key = [&](const QDateTime& moment) { return ActionFeedbackCalendar::weekKey(moment, m_calendar); };
    if (!time)
        return key(now);
    switch (time->kind) {
    case Kind::currentWeek:
        return key(now);
    case Kind::relativeWeek: {
        if (!time->offset || *time->offset < -52 || *time->offset > 52)
            fail(IvraContractError::invalidPlan);
        const QDateTime moved = m_calendar.addingDays(static_cast<int>(*time->offset) * 7, now);
        if (!moved.isValid())
            fail(IvraContractError::invalidPlan);
        return key(moved);
    }
    case Kind::surfaceSelection:
        if (surface.kind == IvraSurfaceContext::Kind::weekPlan)
            return surface.key;
        fail(IvraContractError::unresolvedReference);
    case Kind::currentDay:
    case Kind::relativeDay:
    case Kind::calendarDate:
    case Kind::monthDay: {
        const auto day = date(resolveDay(time, surface, now), m_calendar);
        if (!day)
            fail(IvraContractError::invalidPlan);
        return key(*day);
    }
    }
    fail(IvraContractError::invalidPlan);
}

IvraQueryResolution IvraQueryResolver::resolve(
    const IvraPlanResponse& response, const IvraSurfaceContext& surface, const QDateTime& now) const
{
    using Capability = IvraEvidenceCapability;
    if (response.outcome != IvraPlanOutcomeKind::evidence)
        fail(IvraContractError::invalidPlan);
    if (response.queries.empty() || response.queries.size() > 6 || response.answer)
        fail(IvraContractError::invalidPlan);

    std::vector<QString> seen;
    std::vector<IvraResolvedEvidenceQuery> resolved;
    for (const IvraPlanQuery& query : response.queries) {
        if (!isQueryID(query.id) || std::find(seen.begin(), seen.end(), query.id) != seen.end())
            fail(IvraContractError::invalidPlan);
        seen.push_back(query.id);

        IvraResolvedEvidenceScope scope;
        switch (query.capability) {
        case Capability::timePlacement:
        case Capability::todos:
        case Capability::dailyReview:
            scope = IvraResolvedEvidenceScope::day(resolveDay(query.time, surface, now));
            break;
        case Capability::weeklyAllocation:
            scope = IvraResolvedEvidenceScope::week(resolveWeek(query.time, surface, now));
            break;
        case Capability::recentSources:
            scope = IvraResolvedEvidenceScope::sources();
            break;
        case Capability::project: {
            const QString name = query.entityMention ? IvraText::joinedWords(*query.entityMention) : QString();
            if (name.isEmpty())
                fail(IvraContractError::invalidPlan);
            if (!m_provider)
                fail(IvraContractError::invalidPlan);
            const std::vector<QUuid> ids = m_provider->projectIDs(name);
            if (ids.size() >= 2)
                return { IvraQueryResolution::Kind::ambiguousProject, {},
                    QStringLiteral("有多个同名 Project。请告诉我你指的是哪一个。") };
            if (ids.empty())
                return { IvraQueryResolution::Kind::projectNotFound, {},
                    QStringLiteral("没有找到名为“") + name + QStringLiteral("”的 Project。") };
            if (query.time && isWeek(query.time->kind))
                scope = IvraResolvedEvidenceScope::projectWeek(ids.front(), resolveWeek(query.time, surface, now));
            else
                scope = IvraResolvedEvidenceScope::project(ids.front());
            break;
        }
        }
        resolved.push_back({ query.id, query.capability, scope });
    }

    IvraResolvedQueryPlan plan { response.intent, {} };
    for (IvraResolvedEvidenceQuery& query : resolved) {
        const bool repeated = std::any_of(plan.queries.begin(), plan.queries.end(), [&](const auto& kept) {
            return kept.capability == query.capability && kept.scope == query.scope;
        });
        if (!repeated)
            plan.queries.push_back(std::move(query));
    }
    return { IvraQueryResolution::Kind::resolved, std::move(plan), {} };
}
