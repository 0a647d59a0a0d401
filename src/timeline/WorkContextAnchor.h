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

// What the anchor needs of an application, worked out once per application name and bundle
// identifier.
struct WorkContextApplication {
    bool isTimeAwareness = false;
    // The material tokens of the application name, each once.
    std::vector<QString> tokens;

    static WorkContextApplication of(
        const std::optional<QString>& appName, const std::optional<QString>& bundleId);
};

// An event's titles lower-cased (QString::toLower), empty when absent: worked out once per
// distinct text for both the anchor and the meeting evidence.
struct LoweredTitles {
    QString windowTitle;
    QString browserTitle;

    static LoweredTitles of(const CapturedActivityEvent& event);
};

// The anchors of many events against one list of themes, equal to workContextAnchor for
// every event. The theme names are trimmed and folded once, so a title is folded once and
// then searched plainly for each name.
class WorkContextAnchoring {
public:
    explicit WorkContextAnchoring(const std::vector<Theme>& themes);

    // `application` is WorkContextApplication::of the event's application.
    std::optional<QString> anchor(
        const CapturedActivityEvent& event, const WorkContextApplication& application) const;
    // The same with the event's titles already lower-cased.
    std::optional<QString> anchor(const CapturedActivityEvent& event, const WorkContextApplication& application,
        const LoweredTitles& lowered) const;

private:
    struct Name {
        QString trimmed;
        // Folded code unit by code unit the way a case-insensitive search folds; empty when
        // the name holds a surrogate, which is left to the library's own search.
        QString folded;
        QString anchor;
        // Of the first two units of `folded`; -1 when `folded` is empty.
        int pairKey = -1;
        bool foldedIsAscii = false;
    };

    std::optional<QString> anchorOfTitle(
        const QString& text, const QString& lowered, const WorkContextApplication& application) const;

    std::vector<Name> m_names;
};

} // namespace TimeBlockDraftGenerator
