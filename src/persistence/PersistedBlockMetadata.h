#pragma once

#include "core/Evidence.h"
#include "core/Json.h"
#include "core/TimeBlock.h"
#include "core/TimeBlockSuggestion.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// Everything of a time block that has no column of its own, kept as JSON in
// time_blocks.metadata_json. The key names are part of the stored format: queries read
// "$.userNote" and "$.secondaryProjectID" with json_extract.
struct PersistedBlockMetadata {
    std::vector<Evidence> evidence;
    std::optional<QString> note;
    QString statusText;
    std::vector<QString> confirmationOptions;
    std::optional<QString> confirmationResult;
    std::optional<TimeBlockSuggestion> suggestion;
    std::optional<QUuid> customLabelID;
    std::optional<QString> customLabelName;
    std::optional<QUuid> secondaryProjectID;
    std::optional<double> secondaryProjectFraction;
    std::optional<std::vector<TimeBlock>> recoverableMergeBlocks;
    std::optional<QString> userNote;

    friend bool operator==(const PersistedBlockMetadata&, const PersistedBlockMetadata&) = default;

    // The block's metadata; the secondary project only through its normalized allocation.
    static PersistedBlockMetadata of(const TimeBlock& block);

    // Whether decoding this metadata's stored JSON gives it back exactly, each text's nullness
    // and each number's sign included: every text is non-empty, well-formed UTF-16 without
    // noncharacters, no number is -0, and there is no suggestion or merged block (whose
    // moments are stored in whole seconds).
    bool readsBackAsWritten() const;

    QJsonObject toJson() const;
    static PersistedBlockMetadata fromJson(const Json::Reader& r);
};
