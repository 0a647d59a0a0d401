#pragma once

#include "core/TimeBlock.h"
#include "core/TimeBlockLabel.h"

#include <QString>
#include <QUuid>

#include <optional>

// The part of the drawer's view state the block inspector works with. The drawer keeps it
// across redraws and resets it whenever the timeline selection changes.
struct DetailDrawerInspectorState {
    // Where a keyed loader stands for the selected block.
    struct LoadMarker {
        enum class Kind { idle, loading, loaded };
        Kind kind = Kind::idle;
        std::optional<QUuid> blockID;
        friend bool operator==(const LoadMarker&, const LoadMarker&) = default;
    };

    static inline const QString firstEvidenceTab = QStringLiteral("窗口标题");

    QString selectedTab = firstEvidenceTab;
    QString descriptionDraft;
    std::optional<QUuid> editingSuggestionId;
    QString suggestionDescription;
    QString suggestionThemeName;
    QString suggestionSecondaryThemeName;
    double suggestionPrimaryFraction = 1.0;
    TimeBlockLabel suggestionLabel = TimeBlockLabel::unclear;
    bool hasPendingProjectRecommendation = false;
    std::optional<QUuid> semanticLoadingToken;
    std::optional<QUuid> semanticLoadingBlockID;
    LoadMarker evidenceLoadState;
    LoadMarker automaticSplitAvailability;

    friend bool operator==(const DetailDrawerInspectorState&, const DetailDrawerInspectorState&) = default;

    // A new primary block selection (or none): the description draft starts from the block,
    // the first evidence tab shows, editing ends and both loaders wait for the new block.
    // The suggestion drafts are kept.
    void resetForSelectedBlock(const std::optional<QUuid>& blockID, const std::optional<QString>& description)
    {
        descriptionDraft = description.value_or(QString());
        selectedTab = firstEvidenceTab;
        editingSuggestionId.reset();
        hasPendingProjectRecommendation = false;
        semanticLoadingToken.reset();
        semanticLoadingBlockID.reset();
        const LoadMarker marker = blockID ? LoadMarker { LoadMarker::Kind::loading, blockID } : LoadMarker {};
        evidenceLoadState = marker;
        automaticSplitAvailability = marker;
    }

    // A new focus session selection: only the tab and the suggestion editing reset.
    void resetForSelectedFocusSession()
    {
        selectedTab = firstEvidenceTab;
        editingSuggestionId.reset();
    }
};
