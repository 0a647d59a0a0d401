#include "core/agent/CodexCompletionQueue.h"

#include <algorithm>

namespace {

using Kind = CodexCompletionEvent::Kind;

bool sameThread(const CodexCompletionEvent& a, const CodexCompletionEvent& b)
{
    return a.threadID == b.threadID;
}

// Two absent turns are the same turn; an absent one differs from any present one.
bool sameTurn(const CodexCompletionEvent& a, const CodexCompletionEvent& b)
{
    return sameThread(a, b) && a.turnID == b.turnID;
}

template <typename T, typename Predicate> void removeIf(std::vector<T>& list, Predicate predicate)
{
    list.erase(std::remove_if(list.begin(), list.end(), predicate), list.end());
}

bool contains(const std::vector<QString>& list, const QString& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

QString CodexCompletionQueue::turnKey(const CodexCompletionEvent& event)
{
    const auto upper = [](const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); };
    return upper(event.threadID) + u':' + (event.turnID ? upper(*event.turnID) : QString());
}

bool CodexCompletionQueue::receive(CodexCompletionEvent event, const QDateTime& now)
{
    if (!event.isFresh(now))
        return false;
    const QString id = event.id();
    if (contains(seen, id))
        return false;

    switch (event.kind) {
    case Kind::submitted:
        removeIf(prompts, [&](const CodexCompletionEvent& p) { return sameThread(p, event); });
        prompts.push_back(event);
        if (prompts.size() > promptLimit)
            prompts.erase(prompts.begin());
        break;
    case Kind::completion:
    case Kind::permission: {
        const auto prompt = std::find_if(prompts.begin(), prompts.end(),
            [&](const CodexCompletionEvent& p) { return sameTurn(p, event); });
        if (prompt != prompts.end() && prompt->request)
            event.request = prompt->request;
        break;
    }
    case Kind::interrupted:
    case Kind::ended:
        break;
    }

    if (event.kind == Kind::completion || event.kind == Kind::interrupted)
        removeIf(prompts, [&](const CodexCompletionEvent& p) { return sameTurn(p, event); });
    if (event.kind == Kind::ended)
        removeIf(prompts, [&](const CodexCompletionEvent& p) { return sameThread(p, event); });

    seen.push_back(id);
    if (seen.size() > seenLimit)
        seen.erase(seen.begin());

    const QString key = turnKey(event);
    const bool reminder = CodexCompletionEvent::isReminder(event.kind);
    if (reminder && contains(finishedTurns, key))
        return false;

    if (event.kind == Kind::submitted || event.kind == Kind::ended) {
        for (const CodexCompletionEvent& waiting : pending) {
            if (sameThread(waiting, event) && waiting.turnID != event.turnID)
                finishedTurns.push_back(turnKey(waiting));
        }
    }
    if (event.kind == Kind::completion || event.kind == Kind::interrupted)
        finishedTurns.push_back(key);
    if (finishedTurns.size() > finishedTurnLimit)
        finishedTurns.erase(finishedTurns.begin(),
            finishedTurns.begin() + static_cast<std::ptrdiff_t>(finishedTurns.size() - finishedTurnLimit));

    removeIf(pending, [&](const CodexCompletionEvent& waiting) { return sameThread(waiting, event); });
    if (!reminder)
        return true;

    if (pending.size() >= pendingLimit) {
        const bool allPermissions = std::all_of(pending.begin(), pending.end(),
            [](const CodexCompletionEvent& waiting) { return waiting.kind == Kind::permission; });
        if (event.kind == Kind::completion && allPermissions)
            return true;
        const auto lastCompletion = std::find_if(pending.rbegin(), pending.rend(),
            [](const CodexCompletionEvent& waiting) { return waiting.kind == Kind::completion; });
        if (lastCompletion != pending.rend())
            pending.erase(std::next(lastCompletion).base());
        else
            pending.pop_back();
    }
    if (event.kind == Kind::permission)
        pending.insert(pending.begin(), std::move(event));
    else
        pending.push_back(std::move(event));
    return true;
}

void CodexCompletionQueue::dismiss(const QString& id)
{
    if (!pending.empty() && pending.front().id() == id)
        pending.erase(pending.begin());
}

void CodexCompletionQueue::dismissCompletions()
{
    removeIf(pending, [](const CodexCompletionEvent& waiting) { return waiting.kind == Kind::completion; });
}
