#pragma once

#include "core/CapturedActivityEvent.h"

#include <QHash>

#include <optional>

// Hashing and equality of an event by the fields that name what it shows: application,
// bundle, window and browser titles and URL. Stages that work a fact out once per
// distinct value key a table by pointers to events with these, so no field is copied.
namespace EventTextKey {

inline size_t hashText(const std::optional<QString>& text, size_t seed)
{
    return text ? qHash(*text, seed) : ~seed;
}

// An application by its name and bundle identifier, as captured.
inline size_t hashApplication(const std::optional<QString>& appName, const std::optional<QString>& bundleId)
{
    const size_t seed = 0x51ed27;
    return qHashMulti(seed, hashText(appName, seed), hashText(bundleId, seed));
}

// The titles and the URL's host only: equal events have equal ones, titles seldom repeat
// across applications (window managers add the application to the title), and hashing a
// host costs a fraction of hashing the whole URL.
inline size_t hash(const CapturedActivityEvent& e, size_t seed = 0x9e3779b9)
{
    return qHashMulti(
        seed, hashText(e.windowTitle, seed), hashText(e.browserTitle, seed), e.url ? qHash(e.url->host(), seed) : ~seed);
}

inline bool equal(const CapturedActivityEvent& a, const CapturedActivityEvent& b)
{
    return a.appName == b.appName && a.bundleId == b.bundleId && a.windowTitle == b.windowTitle
        && a.browserTitle == b.browserTitle && a.url == b.url;
}

struct Hash {
    size_t operator()(const CapturedActivityEvent* e) const { return hash(*e); }
};

struct Equal {
    bool operator()(const CapturedActivityEvent* a, const CapturedActivityEvent* b) const { return equal(*a, *b); }
};

} // namespace EventTextKey
