#pragma once

#include "core/insights/InsightProjection.h"

#include <optional>
#include <vector>

// The closed set of questions the insights drawer understands, and the local routing of a
// typed text to one of them. Pure: the routing never touches the network.
enum class InsightQuestion {
    summary,
    primaryFlow,
    patterns,
    stable,
    intention,
    pending,
    focus,
    explore,
    correctData,
    maintainDirection,
    inspectRecords,
    openSettings,
    unsupported,
};

template <>
struct Json::EnumNames<InsightQuestion> {
    static constexpr std::array entries {
        std::pair { InsightQuestion::summary, "summary" },
        std::pair { InsightQuestion::primaryFlow, "primaryFlow" },
        std::pair { InsightQuestion::patterns, "patterns" },
        std::pair { InsightQuestion::stable, "stable" },
        std::pair { InsightQuestion::intention, "intention" },
        std::pair { InsightQuestion::pending, "pending" },
        std::pair { InsightQuestion::focus, "focus" },
        std::pair { InsightQuestion::explore, "explore" },
        std::pair { InsightQuestion::correctData, "correctData" },
        std::pair { InsightQuestion::maintainDirection, "maintainDirection" },
        std::pair { InsightQuestion::inspectRecords, "inspectRecords" },
        std::pair { InsightQuestion::openSettings, "openSettings" },
        std::pair { InsightQuestion::unsupported, "unsupported" },
    };
};

namespace InsightQuestions {

std::optional<OnlineInsightQuestionType> onlineQuestionType(InsightQuestion question);
// The question as the user would type it for this range; empty for the last six.
QString prompt(InsightQuestion question, const InsightProjection& projection);
// The local answer; empty for the first eight.
QString answer(InsightQuestion question, const InsightProjection& projection);
std::optional<InsightSource> source(InsightQuestion question, const InsightProjection& projection);
bool canAskOnline(InsightQuestion question, const InsightProjection& projection);
std::vector<InsightQuestion> suggested(const InsightProjection& projection);
// The at most four chips of the drawer.
std::vector<InsightQuestion> drawerSuggested(const InsightProjection& projection);
// Lower case, no white space, "？?。！!" trimmed from both ends.
QString normalizedPrompt(const QString& text);
// From the text alone.
InsightQuestion route(const QString& text);
// The routing the page uses: suggestions first, then range checks.
InsightQuestion route(const QString& text, const InsightProjection& projection);

} // namespace InsightQuestions
