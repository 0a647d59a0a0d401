#pragma once

#include "core/agent/CodexCompletionEvent.h"

#include <QDateTime>
#include <QString>

#include <vector>

// The running application's memory of coding-agent events: refuses stale and repeated
// events and reminders of finished turns, keeps one reminder per thread with approval
// requests first, and carries a turn's prompt over to its reminders. Fixed bounds.
struct CodexCompletionQueue {
    static constexpr std::size_t pendingLimit = 20;
    static constexpr std::size_t promptLimit = 20;
    static constexpr std::size_t seenLimit = 256;
    static constexpr std::size_t finishedTurnLimit = 256;

    std::vector<CodexCompletionEvent> pending; // the first is presented
    std::vector<QString> seen;
    std::vector<QString> finishedTurns;
    std::vector<CodexCompletionEvent> prompts;

    // True when the event was taken into account (the memory changed).
    bool receive(CodexCompletionEvent event, const QDateTime& now);
    // Removes the first pending event when it has `id`.
    void dismiss(const QString& id);
    // Drops every completion; approval requests stay in order.
    void dismissCompletions();

    static QString turnKey(const CodexCompletionEvent& event);
};
