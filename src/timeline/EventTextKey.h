#pragma once

#include "core/CapturedActivityEvent.h"

#include <QHash>

#include <cstring>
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

// QString's equality, unit by unit, without the ordering comparison it goes through: a
// memo's look-ups compare whole titles of equal length on every hit.
inline bool sameText(const QString& a, const QString& b)
{
    const qsizetype size = a.size();
    if (size != b.size())
        return false;
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    return x == y || std::memcmp(x, y, static_cast<size_t>(size) * sizeof(QChar)) == 0;
}

inline bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameText(*a, *b);
}

inline bool equal(const CapturedActivityEvent& a, const CapturedActivityEvent& b)
{
    return sameText(a.windowTitle, b.windowTitle) && sameText(a.appName, b.appName)
        && sameText(a.bundleId, b.bundleId) && sameText(a.browserTitle, b.browserTitle) && a.url == b.url;
}

struct Hash {
    size_t operator()(const CapturedActivityEvent* e) const { return hash(*e); }
};

struct Equal {
    bool operator()(const CapturedActivityEvent* a, const CapturedActivityEvent* b) const { return equal(*a, *b); }
};

} // namespace EventTextKey
