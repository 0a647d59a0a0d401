#pragma once

#include "TimelineFixtures.h"

#include "core/TimeBlock.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QUuid& id, std::ostream* os) { *os << id.toString().toStdString(); }
inline void PrintTo(const QDateTime& moment, std::ostream* os)
{
    *os << moment.toString(Qt::ISODateWithMs).toStdString();
}

// Blocks of 5 March 2025 (UTC) for the reconcile, merge and projection tests, named so
// that identifiers stay readable.
namespace LiveDraft {

using Fixture::at;

struct Block {
    TimeBlock value;

    Block(const QString& name, const QDateTime& start, std::optional<QDateTime> end,
        TimeBlockState state = TimeBlockState::needsConfirmation)
    {
        value.id = Fixture::id(name);
        value.startAt = start;
        value.endAt = end;
        value.state = state;
        value.title = name;
        value.statusText = QStringLiteral("待确认");
        value.confidence = ConfidenceLevel::medium;
    }
    Block& edited()
    {
        value.isUserEdited = true;
        return *this;
    }
    Block& state(TimeBlockState s)
    {
        value.state = s;
        return *this;
    }
    Block& id(const QString& name)
    {
        value.id = Fixture::id(name);
        return *this;
    }
    Block& title(const QString& text)
    {
        value.title = text;
        return *this;
    }
    Block& note(const QString& text)
    {
        value.note = text;
        return *this;
    }
    Block& userNote(const QString& text)
    {
        value.userNote = text;
        return *this;
    }
    Block& confidence(ConfidenceLevel level)
    {
        value.confidence = level;
        return *this;
    }
    Block& suggestion(const TimeBlockSuggestion& s)
    {
        value.suggestion = s;
        return *this;
    }
    Block& evidence(EvidenceKind kind, const QString& title)
    {
        value.evidence.push_back({ Fixture::id(title), kind, title, std::nullopt, std::nullopt });
        return *this;
    }
    operator TimeBlock() const { return value; }
};

// A suggestion from the online service or the local rules; blank texts stay blank.
inline TimeBlockSuggestion suggestion(TimeBlockSuggestionSource source,
    TimeBlockSuggestionStatus status = TimeBlockSuggestionStatus::pending,
    std::optional<QString> requestId = QStringLiteral("req-1"),
    std::optional<QString> payloadHash = QStringLiteral("sha256:ab"))
{
    TimeBlockSuggestion s;
    s.id = Fixture::id(QStringLiteral("suggestion"));
    s.createdAt = at(8, 0);
    s.expiresAt = at(23, 0);
    s.status = status;
    s.source = source;
    s.proposedTitle = QStringLiteral("整理摘要");
    s.requestId = requestId;
    s.payloadHash = payloadHash;
    return s;
}

inline std::vector<QUuid> ids(const std::vector<TimeBlock>& blocks)
{
    std::vector<QUuid> result;
    for (const auto& block : blocks)
        result.push_back(block.id);
    return result;
}

} // namespace LiveDraft
