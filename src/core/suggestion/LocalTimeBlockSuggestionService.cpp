#include "core/suggestion/LocalTimeBlockSuggestionService.h"

#include <algorithm>
#include <cmath>

namespace LocalTimeBlockSuggestionService {

namespace {

bool isSummarized(EvidenceKind kind)
{
    switch (kind) {
    case EvidenceKind::app:
    case EvidenceKind::visualIdentity:
    case EvidenceKind::visualTopic:
    case EvidenceKind::idle:
    case EvidenceKind::switchFrequency:
        return true;
    default:
        return false;
    }
}

constexpr std::size_t maximumLocalSummaries = 6;

} // namespace

std::vector<TimeBlockSuggestionPayload::EvidenceSummary> summarizedEvidence(const std::vector<Evidence>& evidence)
{
    std::vector<TimeBlockSuggestionPayload::EvidenceSummary> out;
    for (const Evidence& e : evidence) {
        if (out.size() == maximumLocalSummaries)
            break;
        if (!isSummarized(e.kind))
            continue;
        TimeBlockSuggestionPayload::EvidenceSummary summary;
        summary.kind = e.kind;
        summary.title = e.title;
        summary.duration = e.duration;
        out.push_back(std::move(summary));
    }
    return out;
}

std::vector<QString> availableThemeNames(const std::vector<Theme>& themes)
{
    std::vector<QString> names;
    for (const Theme& theme : themes) {
        if (theme.isArchived)
            continue;
        const QString name = theme.name.trimmed();
        if (name.isEmpty() || std::find(names.begin(), names.end(), name) != names.end())
            continue;
        names.push_back(name);
    }
    return names;
}

TimeBlockSuggestionPayload payload(const TimeBlock& block, const QDateTime& now, const std::vector<Theme>& themes)
{
    TimeBlockSuggestionPayload p;
    p.blockId = block.id;
    p.startAt = block.startAt;
    p.endAt = block.endAt;
    p.localTitle = block.title;
    p.localLabel = block.label;
    if (block.theme)
        p.localThemeName = block.theme->name;
    const QDateTime end = block.endAt.value_or(now);
    const double seconds = static_cast<double>(block.startAt.msecsTo(end)) / 1000.0;
    p.duration = std::isnan(seconds) ? 1.0 : std::max(1.0, seconds);
    p.state = block.state;
    p.evidence = summarizedEvidence(block.evidence);
    p.semanticContext = TimeBlockSemanticContext::empty();
    p.availableThemeNames = availableThemeNames(themes);
    return p;
}

} // namespace LocalTimeBlockSuggestionService
