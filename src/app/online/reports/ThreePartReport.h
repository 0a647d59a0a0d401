#pragma once

#include "app/online/ReportStates.h"
#include "app/online/reports/ReportFields.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <array>
#include <cstddef>
#include <optional>
#include <tuple>
#include <vector>

struct ActionTodo;

// The daily handoff report and the weekly feedback report are each asked for in three
// parts, one component a call, and answered with the parts of that component. What they
// share is written once here, parameterised by the report's components (`ReportParts`)
// and, for a record, by its part members in the components' order (`ReportPartMembers`).
template <typename Component>
struct ReportParts;

template <>
struct ReportParts<DailyHandoffReportComponent> {
    static constexpr std::array<DailyHandoffReportComponent, 3> all { DailyHandoffReportComponent::mainAdvance,
        DailyHandoffReportComponent::reflections, DailyHandoffReportComponent::tomorrowEntry };
    static constexpr std::array<const char*, 3> names { "mainAdvance", "reflections", "tomorrowEntry" };
};

template <>
struct ReportParts<WeeklyFeedbackReportComponent> {
    static constexpr std::array<WeeklyFeedbackReportComponent, 3> all { WeeklyFeedbackReportComponent::changes,
        WeeklyFeedbackReportComponent::understanding, WeeklyFeedbackReportComponent::nextWeek };
    static constexpr std::array<const char*, 3> names { "changes", "understanding", "nextWeek" };
};

// The part members of a record, one a component in `ReportParts<Component>::all`'s order.
template <typename Report>
struct ReportPartMembers;

namespace ThreePartReport {

template <typename Component>
constexpr std::size_t position(Component component)
{
    const auto& all = ReportParts<Component>::all;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == component)
            return i;
    }
    return all.size();
}

// The component's name on the wire.
template <typename Component>
QString name(Component component)
{
    const std::size_t index = position(component);
    return index < ReportParts<Component>::names.size() ? QString::fromLatin1(ReportParts<Component>::names[index])
                                                        : QString();
}

// The component of a name on the wire, none for another text.
template <typename Component>
std::optional<Component> named(const QString& text)
{
    for (const Component component : ReportParts<Component>::all) {
        if (name(component) == text)
            return component;
    }
    return std::nullopt;
}

// Calls `visit(member)` for the member of `component` in `report`.
template <typename Report, typename Component, typename Visit>
void visitPart(Component component, Visit&& visit)
{
    const std::size_t index = position(component);
    std::size_t i = 0;
    std::apply([&](auto... member) { ((i++ == index ? visit(member) : void()), ...); }, ReportPartMembers<Report>::members);
}

// `into` with `component`'s part taken from `from`.
template <typename Report, typename Component>
void copyPart(Report& into, const Report& from, Component component)
{
    visitPart<Report>(component, [&](auto member) { into.*member = from.*member; });
}

// Empties every part but `component`'s.
template <typename Report, typename Component>
void keepOnlyPart(Report& report, Component component)
{
    for (const Component other : ReportParts<Component>::all) {
        if (other != component)
            visitPart<Report>(other, [&](auto member) { report.*member = {}; });
    }
}

// Of `todos`, the `limit` created first (ties: by identifier text), in that order.
void keepEarliestCreated(std::vector<const ActionTodo*>& todos, std::size_t limit);

} // namespace ThreePartReport

// Who a request is, echoed by its answer: its identifier, the run's batch and the one
// component it asks for (none: every part).
template <typename Component>
struct ReportIdentity {
    QString requestId;
    std::optional<QString> generationBatchId;
    std::optional<Component> component;

    // The same request as one component's call of the run `batch`.
    void identify(const QUuid& request, const QUuid& batch, Component which)
    {
        requestId = ReportFields::uuidText(request);
        generationBatchId = ReportFields::uuidText(batch);
        component = which;
    }
    // The identity's members of the request's JSON; absent ones are left out.
    void insertInto(QJsonObject& root) const
    {
        root.insert(QStringLiteral("requestId"), requestId);
        ReportFields::put(root, "generationBatchId", generationBatchId);
        if (component)
            root.insert(QStringLiteral("component"), ThreePartReport::name(*component));
    }
    friend bool operator==(const ReportIdentity&, const ReportIdentity&) = default;
};

// Which route and model wrote an answer, and why it fell back when it did.
struct ReportProvenance {
    QString routeVersion;
    QString modelVersion;
    std::optional<QString> fallbackReason;

    // The answer's "provenance" object, read tolerantly.
    static ReportProvenance read(const QJsonObject& root);
    friend bool operator==(const ReportProvenance&, const ReportProvenance&) = default;
};
