#pragma once

#include "core/ivra/IvraConversation.h"
#include "core/ivra/IvraMessage.h"
#include "core/ivra/IvraSurfaceContext.h"

#include <QObject>

#include <atomic>
#include <optional>
#include <variant>
#include <vector>

// The input of one turn: the conversation, every held message in ordinal order (the last
// one is this turn's pending user message) and the surface the turn started on. A retried
// turn comes again with the same `turnID`.
struct IvraTurnRequest {
    IvraConversation conversation;
    QUuid turnID;
    std::vector<IvraMessage> messages;
    IvraSurfaceContext surface;

    friend bool operator==(const IvraTurnRequest&, const IvraTurnRequest&) = default;
};

// A completed answer, as it will be shown and stored.
struct IvraTurnCompletion {
    QString body;
    std::vector<IvraMessageSource> sources; // in order of first citation
    std::optional<QString> routeVersion;
    std::optional<QString> modelVersion;

    friend bool operator==(const IvraTurnCompletion&, const IvraTurnCompletion&) = default;
};

struct IvraTurnOutcome {
    std::variant<IvraTurnCompletion, IvraTurnErrorCategory> value;

    static IvraTurnOutcome completed(IvraTurnCompletion completion) { return { std::move(completion) }; }
    static IvraTurnOutcome unavailable(IvraTurnErrorCategory category) { return { category }; }
    const IvraTurnCompletion* completion() const { return std::get_if<IvraTurnCompletion>(&value); }
    std::optional<IvraTurnErrorCategory> category() const
    {
        if (const auto* found = std::get_if<IvraTurnErrorCategory>(&value))
            return *found;
        return std::nullopt;
    }

    friend bool operator==(const IvraTurnOutcome&, const IvraTurnOutcome&) = default;
};

// Cancels one running turn from any thread. `cancelled` is emitted on the cancelling
// thread; waits and replies of the turn's thread connect to it through a context object
// of their own thread, so the call reaches them there.
class IvraTurnCancellation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel()
    {
        if (m_cancelled.exchange(true))
            return;
        Q_EMIT cancelled();
    }
    bool isCancelled() const { return m_cancelled.load(); }

Q_SIGNALS:
    void cancelled();

private:
    std::atomic<bool> m_cancelled { false };
};

// Answers one turn. Runs on the turn thread, blocks until it has an outcome, never throws;
// every failure is a category.
class IvraTurnAdapter {
public:
    virtual ~IvraTurnAdapter() = default;
    virtual IvraTurnOutcome respond(const IvraTurnRequest& request, IvraTurnCancellation& cancellation) = 0;
};

// The adapter of a build or session without a route to the companion service.
class UnavailableIvraTurnAdapter final : public IvraTurnAdapter {
public:
    IvraTurnOutcome respond(const IvraTurnRequest&, IvraTurnCancellation&) override
    {
        return IvraTurnOutcome::unavailable(IvraTurnErrorCategory::routeUnavailable);
    }
};
