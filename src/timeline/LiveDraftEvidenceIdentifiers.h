#pragma once

#include "core/TimeBlock.h"

#include <vector>

// A redraft names some evidence lines afresh every time (applications, time away, the
// switch count, a declared focus context). A block that comes out of a redraft equal to
// the one shown before in everything but those names takes the earlier names back, so the
// day does not change, and is not written again, only because it was drafted once more.
namespace LiveDraftEvidenceIdentifiers {

// Whether the draft gives lines of this kind a fresh identifier on every drafting.
bool isNamedAfresh(EvidenceKind kind);

// Each block of `blocks` that equals the last block of `previousBlocks` with its identifier
// once the identifiers of its freshly named lines are taken from that block, line for line
// (same kind, title, detail and duration), takes them; every other block is left as it is.
void adoptUnchanged(std::vector<TimeBlock>& blocks, const std::vector<TimeBlock>& previousBlocks);

} // namespace LiveDraftEvidenceIdentifiers
