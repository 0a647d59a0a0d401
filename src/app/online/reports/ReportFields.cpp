#include "app/online/reports/ReportFields.h"

#include "app/online/reports/ReportBlockOrder.h"

#include "app/online/reports/ReportText.h"
#include "app/today/TimeBlockPresentation.h"
#include "timeline/TimeBlockSuggestionApplicator.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <set>
#include <stdexcept>

QJsonObject ReportClientInfo::toJson() const
{
    return { { QStringLiteral("appVersion"), appVersion }, { QStringLiteral("locale"), locale },
        { QStringLiteral("timezone"), timezone } };
}

namespace ReportFields {

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool startsBefore(const TimeBlock& a, const TimeBlock& b)
{
    if (a.startAt != b.startAt)
        return a.startAt < b.startAt;
    return uuidText(a.id) < uuidText(b.id);
}

void keepEarliest(std::vector<OrderedBlock>& blocks, std::size_t limit)
{
    const auto before = [](const OrderedBlock& a, const OrderedBlock& b) {
        return a.startKey != b.startKey ? a.startKey < b.startKey : startsBefore(*a.block, *b.block);
    };
    const std::size_t kept = std::min(limit, blocks.size());
    std::partial_sort(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(kept), blocks.end(), before);
    blocks.resize(kept);
}

QString clockText(const QDateTime& moment, const Calendar& calendar)
{
    const auto fields = calendar.fields(moment);
    return QStringLiteral("%1:%2").arg(fields.hour, 2, 10, QLatin1Char('0')).arg(fields.minute, 2, 10, QLatin1Char('0'));
}

QString dayText(const QDateTime& moment, const Calendar& calendar)
{
    const auto fields = calendar.fields(moment);
    return QStringLiteral("%1-%2-%3")
        .arg(fields.year, 4, 10, QLatin1Char('0'))
        .arg(fields.month, 2, 10, QLatin1Char('0'))
        .arg(fields.day, 2, 10, QLatin1Char('0'));
}

std::optional<TimeBlockSuggestion> activeSuggestion(const TimeBlock& block)
{
    auto suggestion = TimeBlockSuggestionApplicator::semanticSuggestion(block.suggestion);
    if (suggestion && suggestion->status == TimeBlockSuggestionStatus::rejected)
        suggestion.reset();
    return suggestion;
}

QString description(const TimeBlock& block, const std::optional<TimeBlockSuggestion>& suggestion, int limit)
{
    const QString text = ReportText::cut(TimeBlockPresentation::primaryText(block.title, block.state, suggestion), limit);
    return text.isEmpty() ? QStringLiteral("未命名时间块") : text;
}

std::optional<QString> label(const TimeBlock& block, const std::optional<TimeBlockSuggestion>& suggestion)
{
    if (const auto own = TimeBlockLabelPresentation::timelineText(block))
        return ReportText::optionalBounded(own, 60);
    if (suggestion && suggestion->proposedLabel != TimeBlockLabel::unclear)
        return ReportText::optionalBounded(Json::enumName(suggestion->proposedLabel), 60);
    return std::nullopt;
}

QString certainty(TimeBlockState state)
{
    switch (state) {
    case TimeBlockState::confirmed:
    case TimeBlockState::deviated:
        return QStringLiteral("confirmed");
    case TimeBlockState::recording:
        return QStringLiteral("recording");
    default:
        return QStringLiteral("pending");
    }
}

void put(QJsonObject& object, const char* key, const std::optional<QString>& value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

QString text(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

std::optional<QString> optionalText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::vector<QString> texts(const QJsonObject& object, const char* key)
{
    std::vector<QString> result;
    for (const QJsonValue& value : object.value(QLatin1String(key)).toArray()) {
        if (value.isString())
            result.push_back(value.toString());
    }
    return result;
}

std::vector<QJsonObject> objects(const QJsonObject& object, const char* key)
{
    std::vector<QJsonObject> result;
    for (const QJsonValue& value : object.value(QLatin1String(key)).toArray()) {
        if (value.isObject())
            result.push_back(value.toObject());
    }
    return result;
}

std::vector<QUuid> resolved(const std::vector<QString>& ids, const std::map<QString, QUuid>& map, std::size_t maximum)
{
    std::vector<QUuid> result;
    std::set<QString> seen;
    for (const QString& id : ids) {
        if (result.size() >= maximum)
            break;
        if (!seen.insert(id).second)
            continue;
        const auto found = map.find(id);
        if (found != map.end())
            result.push_back(found->second);
    }
    return result;
}

QJsonObject rootObject(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("not a JSON object");
    return document.object();
}

void violate(const char* code)
{
    throw ReportContractViolation(ReportClientError::invalid(QString::fromLatin1(code)));
}

} // namespace ReportFields
