#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/Theme.h"

#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace TimeBlockDraftGenerator {

// The words of a text the anchor is chosen from: lower case, split at anything that is not
// a letter, mark or digit, keeping pieces with a letter that are at least three characters
// long or hold a character outside ASCII. Repeats are kept, in text order.
QStringList materialTokens(const QString& text);

// Words too common in titles to identify a piece of work.
const QSet<QString>& genericContextTokens();
// First host labels that do not tell a site's purpose.
const QSet<QString>& genericHostPrefixes();

// A short key shared by events about the same piece of work, whichever application showed
// it: "project:<id>" when a project's name occurs in a title, "title:<word>" for the first
// telling word of a title, "host:<host>" for a site. None for time trackers and for events
// none of these applies to.
std::optional<QString> workContextAnchor(
    const CapturedActivityEvent& event, const std::vector<Theme>& themes);

} // namespace TimeBlockDraftGenerator
