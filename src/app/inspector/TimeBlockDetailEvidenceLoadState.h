#pragma once

#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <QUuid>

#include <optional>

// The selected block's evidence as the inspector holds it: nothing selected, being
// computed, or the projection computed for one block.
struct TimeBlockDetailEvidenceLoadState {
    enum class Case { idle, loading, loaded };

    Case state = Case::idle;
    QUuid blockID;
    std::optional<TimeBlockEvidenceProjection> loadedProjection;

    static TimeBlockDetailEvidenceLoadState idle() { return {}; }
    static TimeBlockDetailEvidenceLoadState loading(const QUuid& id) { return { Case::loading, id, std::nullopt }; }
    static TimeBlockDetailEvidenceLoadState loaded(const QUuid& id, TimeBlockEvidenceProjection projection)
    {
        return { Case::loaded, id, std::move(projection) };
    }

    // The projection only when it was loaded for exactly this block, so evidence of a block
    // selected before is never shown for the current one.
    const TimeBlockEvidenceProjection* projection(const QUuid& id) const
    {
        return state == Case::loaded && blockID == id && loadedProjection ? &*loadedProjection : nullptr;
    }

    friend bool operator==(const TimeBlockDetailEvidenceLoadState&, const TimeBlockDetailEvidenceLoadState&)
        = default;
};
