#pragma once

#include "core/planning/ThoughtSourceID.h"

#include <QString>

// Writing a thought back to its source failed; the next successful save clears it.
struct ThoughtsPersistenceIssue {
    ThoughtSourceID sourceID;
    QString message;

    static constexpr const char* morningUnavailable = "思绪暂时无法保存";
    static constexpr const char* morningNotSaved = "这段思绪还没有保存，请保留当前窗口后重试";
    static constexpr const char* timeBlockNotSaved = "随手记还没有保存，请保留当前窗口后重试";
    static constexpr const char* todoNotSaved = "Todo 还没有保存，请保留当前窗口后重试";

    friend bool operator==(const ThoughtsPersistenceIssue&, const ThoughtsPersistenceIssue&) = default;
};
