#include "platform/linux/shortcuts/X11KeySymbols.h"

#include <xcb/xproto.h>

#include <array>
#include <utility>

namespace X11KeySymbols {

namespace {

constexpr std::array<std::pair<Qt::Key, std::uint32_t>, 26> specialKeys { {
    { Qt::Key_Space, 0x0020 },
    { Qt::Key_Return, 0xff0d },
    { Qt::Key_Enter, 0xff8d },
    { Qt::Key_Tab, 0xff09 },
    { Qt::Key_Backspace, 0xff08 },
    { Qt::Key_Escape, 0xff1b },
    { Qt::Key_Delete, 0xffff },
    { Qt::Key_Insert, 0xff63 },
    { Qt::Key_Home, 0xff50 },
    { Qt::Key_End, 0xff57 },
    { Qt::Key_Left, 0xff51 },
    { Qt::Key_Up, 0xff52 },
    { Qt::Key_Right, 0xff53 },
    { Qt::Key_Down, 0xff54 },
    { Qt::Key_PageUp, 0xff55 },
    { Qt::Key_PageDown, 0xff56 },
    { Qt::Key_Print, 0xff61 },
    { Qt::Key_Pause, 0xff13 },
    { Qt::Key_Menu, 0xff67 },
    { Qt::Key_MediaPlay, 0x1008ff14 },
    { Qt::Key_MediaStop, 0x1008ff15 },
    { Qt::Key_MediaPrevious, 0x1008ff16 },
    { Qt::Key_MediaNext, 0x1008ff17 },
    { Qt::Key_VolumeUp, 0x1008ff13 },
    { Qt::Key_VolumeDown, 0x1008ff11 },
    { Qt::Key_VolumeMute, 0x1008ff12 },
} };

} // namespace

std::optional<std::uint32_t> keysym(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::uint32_t('a' + (key - Qt::Key_A)); // X names letters by their lower case
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return std::uint32_t(0xffbe + (key - Qt::Key_F1));
    for (const auto& [qtKey, sym] : specialKeys) {
        if (qtKey == key)
            return sym;
    }
    // The rest of printable Latin-1: Qt's key code is the keysym.
    if (key > 0x20 && key <= 0xff)
        return std::uint32_t(key);
    return std::nullopt;
}

std::optional<Chord> chord(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const std::optional<std::uint32_t> sym = keysym(combination.key());
    if (!sym)
        return std::nullopt;
    Chord result;
    result.keysym = *sym;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ShiftModifier)
        result.modifiers |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        result.modifiers |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        result.modifiers |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        result.modifiers |= XCB_MOD_MASK_4;
    return result;
}

} // namespace X11KeySymbols
