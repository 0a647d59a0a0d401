#include "core/ivra/IvraHistoryBuilder.h"

#include "core/ivra/IvraPrivacyBoundary.h"
#include "core/ivra/IvraText.h"
#include "core/text/PerceivedCharacters.h"

#include <algorithm>
#include <set>

namespace IvraHistoryBuilder {

namespace {

struct Entry {
    const IvraMessage* message = nullptr;
    QString text; // normalised to 480 characters
    qsizetype length = 0;
};

bool exceedsCaps(const std::vector<Entry>& entries)
{
    if (static_cast<qsizetype>(entries.size()) > maximumMessages)
        return true;
    qsizetype total = 0;
    for (const Entry& entry : entries)
        total += entry.length;
    return total > maximumCharacters;
}

// The ids of the oldest earlier turn that holds a question and an answer.
std::optional<std::set<QUuid>> oldestCompletePair(const std::vector<Entry>& entries, const QUuid& excluded)
{
    std::vector<QUuid> turnOrder;
    for (const Entry& entry : entries) {
        if (entry.message->id != excluded
            && std::find(turnOrder.begin(), turnOrder.end(), entry.message->turnID) == turnOrder.end())
            turnOrder.push_back(entry.message->turnID);
    }
    for (const QUuid& turn : turnOrder) {
        std::set<QUuid> ids;
        bool hasUser = false;
        bool hasAssistant = false;
        for (const Entry& entry : entries) {
            if (entry.message->id == excluded || entry.message->turnID != turn)
                continue;
            ids.insert(entry.message->id);
            hasUser = hasUser || entry.message->role == IvraMessageRole::user;
            hasAssistant = hasAssistant || entry.message->role == IvraMessageRole::assistant;
        }
        if (hasUser && hasAssistant)
            return ids;
    }
    return std::nullopt;
}

} // namespace

std::vector<IvraEncodedHistoryMessage> build(
    const std::vector<IvraMessage>& messages, const QUuid& conversationID, const QUuid& currentTurnID)
{
    std::vector<const IvraMessage*> eligible;
    for (const IvraMessage& message : messages) {
        if (message.conversationID == conversationID && message.state != IvraMessageState::unavailable)
            eligible.push_back(&message);
    }
    std::stable_sort(eligible.begin(), eligible.end(),
        [](const IvraMessage* a, const IvraMessage* b) { return a->ordinal < b->ordinal; });
    const IvraMessage* current = nullptr;
    for (const IvraMessage* message : eligible) {
        if (message->turnID == currentTurnID && message->role == IvraMessageRole::user)
            current = message;
    }
    if (!current)
        throw IvraContractFailure(IvraContractError::invalidHistory);

    std::vector<Entry> entries;
    entries.reserve(eligible.size());
    for (const IvraMessage* message : eligible) {
        // What the user wrote is refused, never rewritten; a stored answer is sent redacted so
        // that it never stops a later turn.
        if (message->role == IvraMessageRole::user)
            IvraPrivacyBoundary::validate(message->body);
        const QString body
            = message->role == IvraMessageRole::user ? message->body : IvraPrivacyBoundary::redacted(message->body);
        QString text = IvraText::normalized(body, messageCharacters);
        const qsizetype length = IvraText::length(text);
        entries.push_back({ message, std::move(text), length });
    }

    while (exceedsCaps(entries)) {
        if (const auto pair = oldestCompletePair(entries, current->id)) {
            std::erase_if(entries, [&](const Entry& entry) { return pair->contains(entry.message->id); });
            continue;
        }
        const auto other = std::find_if(
            entries.begin(), entries.end(), [&](const Entry& entry) { return entry.message->id != current->id; });
        if (other == entries.end())
            break;
        const QUuid id = other->message->id;
        std::erase_if(entries, [&](const Entry& entry) { return entry.message->id == id; });
    }

    std::vector<IvraEncodedHistoryMessage> history;
    history.reserve(entries.size());
    for (Entry& entry : entries)
        history.push_back({ Json::enumName(entry.message->role), std::move(entry.text) });
    return history;
}

void appendUserTexts(std::vector<IvraContextUserText>& userTexts, const std::vector<IvraEncodedHistoryMessage>& history)
{
    const qsizetype already = static_cast<qsizetype>(userTexts.size());
    qsizetype added = 0;
    for (const IvraEncodedHistoryMessage& entry : history) {
        if (entry.role != QLatin1String("user"))
            continue;
        ++added;
        userTexts.push_back({ QLatin1Char('u') + QString::number(already + added),
            PerceivedCharacters::prefix(entry.text, messageCharacters), {} });
    }
    if (userTexts.size() > maximumUserTexts)
        userTexts.resize(maximumUserTexts);
}

} // namespace IvraHistoryBuilder
