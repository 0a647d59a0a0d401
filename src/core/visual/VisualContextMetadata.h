#pragma once

#include "core/visual/VisualIdentityEvidence.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// The only reader and writer of a captured event's "visual_context_" keys. Every read
// re-validates what it finds with the resolver's rules, so an identity read back from
// storage passes the same gate as one read from the screen; anything else is dropped.
namespace VisualContextMetadata {

using Map = std::map<QString, QString>;

inline const QString observationsKey = QStringLiteral("visual_context_observations_v1");
inline constexpr int maximumObservations = 64;
inline constexpr qsizetype maximumListBytes = 64000;

struct Observation {
    VisualIdentityEvidence evidence;
    QDateTime observedAt; // stored as seconds since 2001-01-01 00:00:00 UTC

    friend bool operator==(const Observation&, const Observation&) = default;
};

Map persistedEvidence(const VisualIdentityEvidence& evidence);
std::optional<VisualIdentityEvidence> validatedEvidence(const Map& metadata);
std::vector<Observation> observations(const Map& metadata);
Map appending(const VisualIdentityEvidence& evidence, const QDateTime& at, const Map& metadata);
Map carryValidatedIdentity(const Map& previous, const Map& current, bool withinSameDraft,
    std::optional<quint32> previousWindowID, std::optional<quint32> currentWindowID);

// Seconds since 2001-01-01 00:00:00 UTC, the stored form of observedAt.
double referenceSeconds(const QDateTime& moment);
QDateTime fromReferenceSeconds(double seconds);

} // namespace VisualContextMetadata
