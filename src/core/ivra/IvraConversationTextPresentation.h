#pragma once

#include "core/ivra/IvraMessage.h"

#include <QString>

#include <optional>

// How a message reads in the transcript. Pure.
namespace IvraConversationTextPresentation {

// A user's text as stored; an answer without the block and todo tags it cites and the
// punctuation they leave behind, trimmed.
QString visibleBody(const IvraMessage& message);
// "依据 · 2 个时间块 · 1 项 Todo" from an answer's distinct sources; none for a user message
// or an answer without a countable source.
std::optional<QString> sourceSummary(const IvraMessage& message);
// What the unavailable row of a user message says.
QString unavailableText(const std::optional<IvraTurnErrorCategory>& category);

} // namespace IvraConversationTextPresentation
