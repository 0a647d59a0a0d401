#include "app/today/TimeBlockPresentation.h"

#include "core/text/ShownText.h"
#include "timeline/TimeBlockSuggestionApplicator.h"

#include <QStringList>

namespace TimeBlockPresentation {

namespace {
const QString recordingText = QStringLiteral("记录中");
const QString toConfirmText = QStringLiteral("待确认");
const QString undescribedText = QStringLiteral("未描述");
const QString manySwitchesText = QStringLiteral("切换较多");
} // namespace

QString normalizedText(const QString& text)
{
    QStringList pieces;
    QString current;
    // Controls become spaces and bidirectional controls go before the spaces are folded; a
    // title is kept only as far as a line shows it.
    for (const QChar c : ShownText::bounded(text)) {
        if (c.isSpace()) {
            if (!current.isEmpty())
                pieces.push_back(std::exchange(current, {}));
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        pieces.push_back(current);
    return pieces.join(QLatin1Char(' '));
}

QString primaryText(
    const QString& blockTitle, TimeBlockState state, const std::optional<TimeBlockSuggestion>& suggestion)
{
    const auto effective = TimeBlockSuggestionApplicator::semanticSuggestion(suggestion);
    if (effective && effective->status != TimeBlockSuggestionStatus::rejected) {
        const QString description = normalizedText(effective->proposedDescription);
        if (!description.isEmpty())
            return description;
    }
    if (state == TimeBlockState::recording)
        return recordingText;
    const QString title = normalizedText(blockTitle);
    if (title.isEmpty() || title == recordingText)
        return state == TimeBlockState::needsConfirmation ? toConfirmText : undescribedText;
    if (title == manySwitchesText)
        return toConfirmText;
    return title;
}

std::optional<QString> timelinePrimaryText(
    const QString& blockTitle, TimeBlockState state, const std::optional<TimeBlockSuggestion>& suggestion)
{
    QString text = primaryText(blockTitle, state, suggestion);
    if (state == TimeBlockState::needsConfirmation && text == toConfirmText)
        return std::nullopt;
    return text;
}

} // namespace TimeBlockPresentation

namespace TimeBlockLabelPresentation {

std::optional<QString> timelineText(const TimeBlock& block)
{
    if (block.customLabel) {
        const QString name = block.customLabel->name.trimmed();
        if (!name.isEmpty())
            return name;
    }
    if (block.label == TimeBlockLabel::unclear)
        return std::nullopt;
    return Json::enumName(block.label);
}

} // namespace TimeBlockLabelPresentation
