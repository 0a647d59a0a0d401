#pragma once

#include "core/ivra/IvraContractRecords.h"

#include <QByteArray>

// The context a turn sends, with the map that leads each wire source id back to its record.
struct IvraAssembledContext {
    IvraContextSnapshot snapshot;
    IvraRequestSourceMap sourceMap;

    friend bool operator==(const IvraAssembledContext&, const IvraAssembledContext&) = default;
};

// Turns a canonical projection into the bounded wire snapshot: per-kind caps on sources,
// wire ids, references as ids, texts redacted by the privacy boundary and normalised, the
// lens anchor, and the content revision. Pure.
namespace IvraCanonicalProjectionEncoder {

inline constexpr qsizetype maximumSources = 115;
inline constexpr qsizetype maximumFields = 16;
inline constexpr qsizetype maximumFacts = 80;
inline constexpr qsizetype maximumUserTexts = 12;
inline constexpr qsizetype maximumUncertainty = 20;
inline constexpr qsizetype maximumReferences = 8;

// Throws IvraContractFailure(invalidProjection) for a projection it cannot send: a source
// whose kind is not its reference's, two kept sources with one reference, an item citing a
// record that is no source, a repeated reference or more than 8, a fact without any, or an
// anchor that cannot be formed. References to sources the caps dropped are left out; a
// fact or uncertainty entry left with none is dropped before the caps count.
IvraAssembledContext encode(const IvraCanonicalContextProjection& projection);

// The snapshot with `revision` set to the SHA-256 of its canonical JSON with revision "".
IvraContextSnapshot assigningRevision(IvraContextSnapshot snapshot);

// The snapshot's canonical bytes, written directly (equal to canonicalBytes(toJson())).
QByteArray canonicalSnapshotBytes(const IvraContextSnapshot& snapshot);

// The bytes every request body and every revision is written as: compact, sorted keys.
QByteArray canonicalBytes(const QJsonObject& object);

} // namespace IvraCanonicalProjectionEncoder
