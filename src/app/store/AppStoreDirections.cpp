#include "app/store/AppStore.h"

#include "app/focus/FocusStore.h"

#include <algorithm>

// The directions page's operations. Each one that applies changes the published direction
// state and saves the whole of it; one that does not apply changes and saves nothing.

namespace {

std::optional<DirectionExpectation> defaultExpectation(DirectionKind kind)
{
    switch (kind) {
    case DirectionKind::invest:
        return DirectionExpectation { ExpectationKind::invest, ExpectationPeriod::daily, 1, ExpectationUnit::hour };
    case DirectionKind::boundary:
        return DirectionExpectation { ExpectationKind::boundary, ExpectationPeriod::daily, 1, ExpectationUnit::hour };
    case DirectionKind::life:
    case DirectionKind::pending:
        return std::nullopt;
    }
    return std::nullopt;
}

// The first selectable system label with that identifier.
DirectionLabel* selectableLabel(DirectionViewState& state, const QUuid& labelID)
{
    const auto found = std::find_if(state.labels.begin(), state.labels.end(),
        [&](const DirectionLabel& l) { return l.id == labelID && l.isSelectableSystemLabel(); });
    return found == state.labels.end() ? nullptr : &*found;
}

// Sets one switch of a selectable label, even to the value it has, and saves; false when
// no such label exists.
bool switchLabel(AppStore& store, const QUuid& labelID, bool DirectionLabel::*flag, bool value)
{
    auto state = store.direction();
    DirectionLabel* label = selectableLabel(state, labelID);
    if (!label)
        return false;
    label->*flag = value;
    store.setDirection(std::move(state));
    store.persistDirection();
    return true;
}

} // namespace

std::optional<size_t> AppStore::directionIndex(const QUuid& directionID) const
{
    const auto& list = m_direction.directions;
    const auto found
        = std::find_if(list.begin(), list.end(), [&](const Direction& d) { return d.id == directionID; });
    if (found == list.end())
        return std::nullopt;
    return static_cast<size_t>(found - list.begin());
}

void AppStore::selectDirection(const QUuid& directionID)
{
    auto state = m_direction;
    state.selectedDirectionId = directionID;
    setDirection(std::move(state));
}

void AppStore::renameDirection(const QUuid& directionID, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    const auto index = directionIndex(directionID);
    if (!index)
        return;
    auto state = m_direction;
    state.directions[*index].name = trimmed;
    setDirection(std::move(state));
    persistDirection();
}

void AppStore::setDirectionExpectationEnabled(const QUuid& directionID, bool isEnabled)
{
    const auto index = directionIndex(directionID);
    if (!index)
        return;
    auto state = m_direction;
    Direction& direction = state.directions[*index];
    if (isEnabled == direction.expectation.has_value())
        return;
    if (isEnabled) {
        const ExpectationKind kind
            = direction.kind == DirectionKind::boundary ? ExpectationKind::boundary : ExpectationKind::invest;
        direction.expectation = DirectionExpectation { kind, ExpectationPeriod::daily, 1, ExpectationUnit::hour };
    } else {
        direction.expectation.reset();
    }
    setDirection(std::move(state));
    persistDirection();
}

void AppStore::updateDirectionExpectation(
    const QUuid& directionID, ExpectationPeriod period, std::int64_t value, ExpectationUnit unit)
{
    const auto index = directionIndex(directionID);
    if (!index || !m_direction.directions[*index].expectation)
        return;
    auto state = m_direction;
    DirectionExpectation& expectation = *state.directions[*index].expectation;
    expectation = DirectionExpectation { expectation.kind, period, std::max<std::int64_t>(value, 0), unit };
    setDirection(std::move(state));
    persistDirection();
}

void AppStore::toggleDirectionLabel(const QUuid& directionID, const QUuid& labelID)
{
    auto state = m_direction;
    if (!selectableLabel(state, labelID))
        return;
    const auto index = directionIndex(directionID);
    if (!index)
        return;
    auto& ids = state.directions[*index].labelIds;
    if (const auto found = std::find(ids.begin(), ids.end(), labelID); found != ids.end())
        ids.erase(found);
    else
        ids.push_back(labelID);
    setDirection(std::move(state));
    persistDirection();
}

std::optional<QUuid> AppStore::addDirection(
    const QString& name, ThemeColorToken color, DirectionKind kind, const IdentifierSource& makeIdentifier)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    Direction direction;
    direction.id = makeIdentifier();
    direction.name = trimmed;
    direction.colorToken = color;
    direction.kind = kind;
    direction.expectation = defaultExpectation(kind);
    // Three changes in this order: the list, the segment, the selection.
    auto state = m_direction;
    state.directions.push_back(direction);
    setDirection(state);
    state.segment = DirectionSegment::directions;
    setDirection(state);
    state.selectedDirectionId = direction.id;
    setDirection(std::move(state));
    persistDirection();
    return direction.id;
}

void AppStore::setLabelFocusEligibility(const QUuid& labelID, bool isEligible)
{
    if (switchLabel(*this, labelID, &DirectionLabel::isFocusEligible, isEligible))
        m_focusStore->refreshFocusTimeline(true);
}

void AppStore::setLabelBreakDetectionEligibility(const QUuid& labelID, bool isEligible)
{
    if (switchLabel(*this, labelID, &DirectionLabel::isBreakDetectionEligible, isEligible))
        m_focusStore->refreshAutomaticBreakSessions();
}
