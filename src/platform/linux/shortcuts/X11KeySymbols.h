#pragma once

#include <QKeySequence>

#include <cstdint>
#include <optional>

// Qt's key combinations in X11 terms: the keysym of the key and the core modifier mask
// (Shift, Control, Mod1 for Alt, Mod4 for Super).
namespace X11KeySymbols {

struct Chord {
    std::uint32_t keysym = 0;
    std::uint16_t modifiers = 0;
    friend bool operator==(const Chord&, const Chord&) = default;
};

// The first combination of `sequence`; none for a key X11 has no keysym for here.
std::optional<Chord> chord(const QKeySequence& sequence);
std::optional<std::uint32_t> keysym(Qt::Key key);

} // namespace X11KeySymbols
