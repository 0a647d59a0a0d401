#pragma once

#include "core/DirectionViewState.h"

// Storage of the directions page state: directions, their labels and expectations.
class DirectionRepository {
public:
    virtual ~DirectionRepository() = default;
    // Seeds the defaults on a profile without directions, restores the built-in labels
    // (keeping the user's eligibility flags) and reads the stored state into `defaultState`.
    virtual DirectionViewState loadDirectionState(const DirectionViewState& defaultState) = 0;
    // Writes the labels and directions; nothing is deleted.
    virtual void saveDirectionState(const DirectionViewState& state) = 0;
};
