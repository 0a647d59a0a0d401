#pragma once

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

enum class VisualContextEvidenceRole { productIdentity, workTopic };

// "product_identity", "work_topic".
QString visualContextRoleText(VisualContextEvidenceRole role);

// One identity seen on screen by the on-device visual context.
struct VisualIdentityEvidence {
    QString name;
    VisualContextEvidenceRole role = VisualContextEvidenceRole::productIdentity;
    bool hasValidatedGeometry = false; // provenance "validated_geometry"

    friend bool operator==(const VisualIdentityEvidence&, const VisualIdentityEvidence&) = default;
};

// Reads the visual identities a captured event's metadata carries, in either stored form:
// the timed observation list or the single untimed identity. Never throws: unreadable or
// invalid entries are dropped.
namespace VisualContextMetadata {

struct Observation {
    VisualIdentityEvidence evidence;
    QDateTime observedAt;

    friend bool operator==(const Observation&, const Observation&) = default;
};

// The list under "visual_context_observations_v1": the last 64 valid, distinct entries,
// ascending by time; empty when the value is missing, oversized or not readable.
std::vector<Observation> observations(const std::map<QString, QString>& metadata);

// The single-identity form, only when no observation list is stored and the identity was
// recognized on the device with high confidence.
std::optional<VisualIdentityEvidence> validatedEvidence(const std::map<QString, QString>& metadata);

} // namespace VisualContextMetadata
