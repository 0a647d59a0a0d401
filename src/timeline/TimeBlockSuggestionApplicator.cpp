#include "timeline/TimeBlockSuggestionApplicator.h"

#include "core/Json.h"

#include <algorithm>

namespace TimeBlockSuggestionApplicator {

namespace {

const QString arrow = QStringLiteral(" -> ");

bool isSelectable(TimeBlockLabel label)
{
    return std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), label)
        != selectableTimeBlockLabels.end();
}

bool isDescriptionRoute(const TimeBlockSuggestion& suggestion)
{
    return suggestion.routeVersion && *suggestion.routeVersion == QLatin1String(descriptionRoute);
}

QString projectName(const std::optional<Theme>& theme)
{
    return theme ? theme->name : QString::fromUtf8(noProjectName);
}

Evidence line(EvidenceKind kind, const QString& title, const QString& detail, const IdentifierSource& newIdentifier)
{
    Evidence e;
    e.id = newIdentifier ? newIdentifier() : randomIdentifier();
    e.kind = kind;
    e.title = title;
    e.detail = detail;
    return e;
}

Evidence systemSuggestionEvidence(TimeBlockLabel oldLabel, TimeBlockLabel newLabel, const QString& oldThemeName,
    const QString& newThemeName, const IdentifierSource& newIdentifier)
{
    QStringList parts { QStringLiteral("描述已采用") };
    if (Json::enumName(oldLabel) != Json::enumName(newLabel))
        parts << QStringLiteral("Label ") + Json::enumName(oldLabel) + arrow + Json::enumName(newLabel);
    if (oldThemeName != newThemeName)
        parts << QStringLiteral("方向 ") + oldThemeName + arrow + newThemeName;
    return line(EvidenceKind::systemSuggestion, QStringLiteral("自动采用整理摘要"), parts.join(QStringLiteral("；")),
        newIdentifier);
}

void appendUserAcceptedEvidence(TimeBlock& block, TimeBlockLabel oldLabel, const QString& oldThemeName,
    const QString& newThemeName, const IdentifierSource& newIdentifier)
{
    if (Json::enumName(oldLabel) != Json::enumName(block.label))
        block.evidence.push_back(line(EvidenceKind::userCorrection, QStringLiteral("更换 Label"),
            Json::enumName(oldLabel) + arrow + Json::enumName(block.label), newIdentifier));
    if (oldThemeName != newThemeName)
        block.evidence.push_back(line(EvidenceKind::userCorrection, QStringLiteral("更换方向"),
            oldThemeName + arrow + newThemeName, newIdentifier));
    block.evidence.push_back(
        line(EvidenceKind::userCorrection, QStringLiteral("确认"), QStringLiteral("整理描述"), newIdentifier));
}

} // namespace

bool isPendingLocalFallback(const std::optional<TimeBlockSuggestion>& suggestion)
{
    return suggestion && suggestion->source == TimeBlockSuggestionSource::localRule
        && suggestion->status == TimeBlockSuggestionStatus::pending;
}

std::optional<TimeBlockSuggestion> semanticSuggestion(const std::optional<TimeBlockSuggestion>& suggestion)
{
    if (isPendingLocalFallback(suggestion))
        return std::nullopt;
    return suggestion;
}

void attach(const TimeBlockSuggestion& suggestion, TimeBlock& block, const QString& note)
{
    const bool isOpenRecording = block.state == TimeBlockState::recording && !block.endAt;
    block.suggestion = suggestion;
    block.note = note;
    block.confirmationResult.reset();
    if (isOpenRecording || suggestion.status != TimeBlockSuggestionStatus::pending)
        return;
    block.state = TimeBlockState::needsConfirmation;
    block.statusText = QStringLiteral("待确认");
    if (block.confidence == ConfidenceLevel::high)
        block.confidence = ConfidenceLevel::medium;
}

bool shouldAutoAccept(const TimeBlock& block, const TimeBlockSuggestion& suggestion, const QDateTime& now)
{
    return suggestion.source == TimeBlockSuggestionSource::onlineAI
        && suggestion.status == TimeBlockSuggestionStatus::pending && !isDescriptionRoute(suggestion)
        && !(now < suggestion.expiresAt) && !block.isUserEdited
        && (block.state == TimeBlockState::confirmed || block.state == TimeBlockState::needsConfirmation);
}

bool apply(TimeBlock& block, const std::vector<Theme>& themes, const QDateTime& now,
    TimeBlockSuggestionApplicationMode mode, const IdentifierSource& newIdentifier)
{
    if (!block.suggestion)
        return false;
    TimeBlockSuggestion suggestion = *block.suggestion;
    if (!isDescriptionRoute(suggestion) && !isSelectable(suggestion.proposedLabel))
        return false;
    const bool automatic = mode == TimeBlockSuggestionApplicationMode::automaticAcceptance;
    if (automatic ? !shouldAutoAccept(block, suggestion, now) : suggestion.status == TimeBlockSuggestionStatus::rejected)
        return false;

    const TimeBlockLabel oldLabel = block.label;
    const QString oldThemeName = projectName(block.theme);
    std::optional<Theme> newTheme;
    if (suggestion.proposedThemeName) {
        const auto match = std::find_if(themes.begin(), themes.end(),
            [&](const Theme& t) { return !t.isArchived && t.name == *suggestion.proposedThemeName; });
        newTheme = match != themes.end() ? std::optional<Theme>(*match) : block.theme;
    }
    const QString newThemeName = projectName(newTheme);
    const bool deviated = block.state == TimeBlockState::deviated;
    const bool openRecording = block.state == TimeBlockState::recording && !block.endAt;

    if (isSelectable(suggestion.proposedLabel)) {
        block.label = suggestion.proposedLabel;
        block.customLabel.reset();
    }
    block.theme = newTheme;
    block.secondaryProjectAllocation.reset();
    if (!deviated)
        block.state = openRecording ? TimeBlockState::recording : TimeBlockState::confirmed;
    block.confirmationOptions.clear();
    block.isUserEdited = true;

    if (automatic) {
        if (block.confidence == ConfidenceLevel::low)
            block.confidence = ConfidenceLevel::medium;
        block.statusText = QStringLiteral("已整理");
        block.confirmationResult = QStringLiteral("24 小时后已自动采用整理摘要");
        block.note = QStringLiteral("24 小时未处理，已自动采用整理描述；仍可编辑描述、换 Label 或补方向。");
        suggestion.status = TimeBlockSuggestionStatus::autoAccepted;
        block.evidence.push_back(
            systemSuggestionEvidence(oldLabel, suggestion.proposedLabel, oldThemeName, newThemeName, newIdentifier));
    } else {
        block.confidence = ConfidenceLevel::high;
        if (!deviated) {
            if (!openRecording)
                block.statusText = QStringLiteral("已确认");
            block.confirmationResult.reset();
            if (openRecording)
                block.note = QStringLiteral("已采用建议，继续记录中。");
            else
                block.note.reset();
        }
        suggestion.status = TimeBlockSuggestionStatus::accepted;
        appendUserAcceptedEvidence(block, oldLabel, oldThemeName, newThemeName, newIdentifier);
    }
    block.suggestion = std::move(suggestion);
    return true;
}

void settleAfterMeaningfulCorrection(TimeBlock& block)
{
    block.isUserEdited = true;
    if (block.suggestion && block.suggestion->status == TimeBlockSuggestionStatus::pending)
        block.suggestion->status = TimeBlockSuggestionStatus::accepted;
    if (block.state == TimeBlockState::needsConfirmation) {
        block.state = TimeBlockState::confirmed;
        block.confidence = ConfidenceLevel::high;
        block.statusText = QStringLiteral("已确认");
        block.confirmationOptions.clear();
        block.confirmationResult.reset();
    }
}

} // namespace TimeBlockSuggestionApplicator
