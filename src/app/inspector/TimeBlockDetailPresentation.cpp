#include "app/inspector/TimeBlockDetailPresentation.h"

#include "app/today/TimeBlockPresentation.h"
#include "core/DefaultTodayData.h"
#include "timeline/TimeBlockSuggestionApplicator.h"

#include <QSet>

namespace {

bool isUsableStatus(TimeBlockSuggestionStatus status)
{
    return status == TimeBlockSuggestionStatus::pending || status == TimeBlockSuggestionStatus::accepted
        || status == TimeBlockSuggestionStatus::autoAccepted;
}

} // namespace

namespace TimeBlockDetailPresentation {

std::optional<QString> normalized(const QString& text)
{
    const QString result = text.simplified();
    // simplified() knows Unicode white space; it also keeps text without any.
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<QString> description(
    const QString& blockTitle, TimeBlockState state, const std::optional<TimeBlockSuggestion>& suggestion)
{
    const auto semantic = TimeBlockSuggestionApplicator::semanticSuggestion(suggestion);
    if (semantic && isUsableStatus(semantic->status))
        return normalized(semantic->proposedDescription);
    if (state == TimeBlockState::recording)
        return std::nullopt;
    const QString primary = TimeBlockPresentation::primaryText(blockTitle, state, suggestion);
    if (primary == QStringLiteral("记录中") || primary == QStringLiteral("待确认") || primary == QStringLiteral("未描述"))
        return std::nullopt;
    return normalized(primary);
}

std::vector<Theme> editableThemes(const std::vector<Theme>& themes)
{
    std::vector<Theme> result;
    QSet<QString> seen;
    for (const Theme& theme : themes) {
        if (theme.isArchived)
            continue;
        const QString name = theme.name.trimmed();
        if (name.isEmpty() || name == QStringLiteral("未归类"))
            continue;
        if (seen.contains(name))
            continue;
        seen.insert(name);
        result.push_back(theme);
    }
    return result;
}

QString timeSpanText(const TimeBlock& block, const Calendar& calendar)
{
    const QString end = block.endAt ? DefaultTodayData::timeString(*block.endAt, calendar) : QStringLiteral("现在");
    return DefaultTodayData::timeString(block.startAt, calendar) + QStringLiteral(" – ") + end;
}

QString durationText(const TimeBlock& block, const QDateTime& now)
{
    return DefaultTodayData::durationString(block.startAt, block.endAt.value_or(now));
}

} // namespace TimeBlockDetailPresentation
