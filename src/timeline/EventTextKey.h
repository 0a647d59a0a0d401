#pragma once

#include "core/CapturedActivityEvent.h"

#include <QHash>
#include <QUrl>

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

// The same, and both null or neither: for texts copied on as they are, where a null text
// and an empty one stay apart.
inline bool sameStoredText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return sameText(a, b) && (!a || a->isNull() == b->isNull());
}

// QUrl's equality, which compares every component even of a URL shared with itself.
inline bool sameUrl(const std::optional<QUrl>& a, const std::optional<QUrl>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || const_cast<QUrl&>(*a).data_ptr() == const_cast<QUrl&>(*b).data_ptr() || *a == *b;
}

inline bool equal(const CapturedActivityEvent& a, const CapturedActivityEvent& b)
{
    return sameText(a.windowTitle, b.windowTitle) && sameText(a.appName, b.appName)
        && sameText(a.bundleId, b.bundleId) && sameText(a.browserTitle, b.browserTitle) && sameUrl(a.url, b.url);
}

// Where an event's texts are stored. Shared text is never written in place, so events with
// equal identities have equal texts (equal texts may still be stored apart): a table keyed
// by identity answers for events whose texts were copied from one another without reading
// the texts.
struct Identity {
    const void* parts[5] {};
    qsizetype sizes[4] {};

    friend bool operator==(const Identity&, const Identity&) = default;
};

inline Identity identity(const CapturedActivityEvent& e)
{
    // An absent text or URL is null; a present one never is, even without storage of its own.
    static const char nullTextMark = 0;
    static const char emptyUrlMark = 0;
    Identity id;
    const std::optional<QString>* texts[4] = { &e.appName, &e.bundleId, &e.windowTitle, &e.browserTitle };
    for (int i = 0; i < 4; ++i) {
        if (*texts[i]) {
            const void* data = (*texts[i])->constData();
            id.parts[i] = data ? data : &nullTextMark;
            id.sizes[i] = (*texts[i])->size();
        }
    }
    if (e.url) {
        const void* d = const_cast<QUrl&>(*e.url).data_ptr();
        id.parts[4] = d ? d : &emptyUrlMark;
    }
    return id;
}

struct IdentityHash {
    size_t operator()(const Identity& id) const
    {
        size_t h = 0;
        for (const void* p : id.parts)
            h = (h ^ reinterpret_cast<quintptr>(p)) * 0x9e3779b97f4a7c15ULL;
        for (qsizetype s : id.sizes)
            h = (h ^ static_cast<size_t>(s)) * 0x9e3779b97f4a7c15ULL;
        return h ^ (h >> 29);
    }
};

struct Hash {
    size_t operator()(const CapturedActivityEvent* e) const { return hash(*e); }
};

struct Equal {
    bool operator()(const CapturedActivityEvent* a, const CapturedActivityEvent* b) const { return equal(*a, *b); }
};

} // namespace EventTextKey
