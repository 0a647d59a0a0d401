#pragma once

#include "core/Json.h"

// The root tabs of the drawer's todo area; the stored names are the tab labels.
enum class ActionFeedbackDrawerRootTab { summary, todo };

template <>
struct Json::EnumNames<ActionFeedbackDrawerRootTab> {
    static constexpr std::array entries { std::pair { ActionFeedbackDrawerRootTab::summary, "日概览" },
        std::pair { ActionFeedbackDrawerRootTab::todo, "待办" } };
};
