#pragma once

#include "core/Json.h"

#include <QString>

// The ambient sound of a focus session.
enum class SoundMode { focus, deep, calm, rest, flow, silent };

template <>
struct Json::EnumNames<SoundMode> {
    static constexpr std::array entries {
        std::pair { SoundMode::focus, "focus" },
        std::pair { SoundMode::deep, "deep" },
        std::pair { SoundMode::calm, "calm" },
        std::pair { SoundMode::rest, "rest" },
        std::pair { SoundMode::flow, "flow" },
        std::pair { SoundMode::silent, "silent" },
    };
};

namespace SoundModes {

// How the focus screen names a sound option: a title and a one-line description.
QString title(SoundMode mode);
QString line(SoundMode mode);

} // namespace SoundModes
