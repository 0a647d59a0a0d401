#pragma once

#include "core/IdentifierSource.h"

#include <QUuid>

#include <optional>

class AppStore;

// The description requests the inspector makes. This build has no online description
// service, so a request that would go out ends at once as failed with the category
// `unavailable`, which the inspector shows ("在线整理暂不可用") with its retry button.
namespace DescriptionRequests {

// A user's request for one block of the shown day. Does nothing for a block that is not
// shown, while a user request for it runs, or, without `forceRegenerate`, when it already
// has a suggestion. A batch counts the block as done either way.
void requestManual(
    AppStore& store, const QUuid& blockID, bool forceRegenerate, const std::optional<QUuid>& batchID);
// The same, forced.
void regenerate(AppStore& store, const QUuid& blockID);
// One batch over the selected blocks a description can be made for.
void regenerateSelected(AppStore& store, const IdentifierSource& newIdentifier = randomIdentifier);

} // namespace DescriptionRequests
