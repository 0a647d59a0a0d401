#pragma once

#include "core/Json.h"
#include "core/SoundMode.h"

// The kind of work of a focus session; stored by its Chinese name.
enum class FocusScene { develop, writing, research, reading, rest };

template <>
struct Json::EnumNames<FocusScene> {
    static constexpr std::array entries {
        std::pair { FocusScene::develop, "开发" },
        std::pair { FocusScene::writing, "写作" },
        std::pair { FocusScene::research, "调研" },
        std::pair { FocusScene::reading, "阅读" },
        std::pair { FocusScene::rest, "休息" },
    };
};

namespace FocusScenes {

// Choosing a scene also chooses this sound.
constexpr SoundMode sound(FocusScene scene)
{
    switch (scene) {
    case FocusScene::develop:
        return SoundMode::deep;
    case FocusScene::writing:
    case FocusScene::reading:
        return SoundMode::calm;
    case FocusScene::research:
        return SoundMode::focus;
    case FocusScene::rest:
        return SoundMode::rest;
    }
    return SoundMode::focus;
}

} // namespace FocusScenes
