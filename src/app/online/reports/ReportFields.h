#pragma once

#include "app/online/reports/ReportClientError.h"
#include "core/TimeBlock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <limits>
#include <map>
#include <optional>
#include <vector>

// What the report requests and answers share: the sender description, the wording of a
// block, the JSON field helpers and the maps from source identifiers back to local ones.
struct ReportClientInfo {
    QString appVersion;
    QString locale;
    QString timezone;
    QJsonObject toJson() const;
    friend bool operator==(const ReportClientInfo&, const ReportClientInfo&) = default;
};

namespace ReportFields {

// Upper-case, hyphenated, without braces.
QString uuidText(const QUuid& id);
// Orders blocks by start, then by identifier text.
bool startsBefore(const TimeBlock& a, const TimeBlock& b);

// The block's suggestion as the report reads it: a rejected one counts as none.
std::optional<TimeBlockSuggestion> activeSuggestion(const TimeBlock& block);
// The display title cut to `limit` characters, "未命名时间块" when that is empty.
QString description(const TimeBlock& block, const std::optional<TimeBlockSuggestion>& suggestion, int limit);
// The activity label, else the suggestion's unless it is unclear; bounded at 60.
std::optional<QString> label(const TimeBlock& block, const std::optional<TimeBlockSuggestion>& suggestion);
// "confirmed", "recording" or "pending".
QString certainty(TimeBlockState state);

// An absent value is left out of the JSON.
void put(QJsonObject& object, const char* key, const std::optional<QString>& value);

// Reading an answer: a missing or mistyped value gives the empty fallback.
QString text(const QJsonObject& object, const char* key);
std::optional<QString> optionalText(const QJsonObject& object, const char* key);
std::vector<QString> texts(const QJsonObject& object, const char* key);
// The objects of an array member, other values skipped.
std::vector<QJsonObject> objects(const QJsonObject& object, const char* key);
// Throws std::runtime_error when the body is not a JSON object.
QJsonObject rootObject(const QByteArray& body);
// Throws the contract's validation code.
[[noreturn]] void violate(const char* code);

// Source identifier to local identifier, for entries with `sourceId` and the given member.
template <typename Entries, typename Member>
std::map<QString, QUuid> sourceMap(const Entries& entries, Member member)
{
    std::map<QString, QUuid> map;
    for (const auto& entry : entries)
        map.emplace(entry.sourceId, entry.*member);
    return map;
}

// The local identifiers of `ids` through `map`, each once, in order, at most `maximum`;
// unknown identifiers are left out.
std::vector<QUuid> resolved(const std::vector<QString>& ids, const std::map<QString, QUuid>& map,
    std::size_t maximum = std::numeric_limits<std::size_t>::max());

} // namespace ReportFields
