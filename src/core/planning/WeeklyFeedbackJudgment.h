#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One of the three texts of a weekly judgment; names the text being edited. Never stored.
enum class WeeklyFeedbackField { keptJudgment, nextAdjustment, explicitNonAction };

// The judgment editor's title of a text: "这周值得留下", "下周想调整", "下周暂时不做".
QString editorTitle(WeeklyFeedbackField field);
// Its label where the week page shows last week's judgment: "上周留下的判断", "这周因此调整", "明确不做".
QString previousWeekLabel(WeeklyFeedbackField field);

// What the user decides when looking back on a week; one per week key.
struct WeeklyFeedbackJudgment {
    QString localWeekStartKey;
    std::optional<QString> keptJudgment; // "这周值得留下"
    std::optional<QString> nextAdjustment; // "下周想调整"
    std::optional<QString> explicitNonAction; // "下周暂时不做"
    QDateTime updatedAt;

    static std::optional<QString> trimmedOrNil(const std::optional<QString>& text);
    // All three texts absent once trimmed.
    bool isEmpty() const;
    // The same judgment with its three texts trimmed, blank ones absent.
    WeeklyFeedbackJudgment trimmed() const;
    // Replaces the named text as typed.
    void setText(WeeklyFeedbackField field, const std::optional<QString>& text);

    friend bool operator==(const WeeklyFeedbackJudgment&, const WeeklyFeedbackJudgment&) = default;

    QJsonObject toJson() const;
    static WeeklyFeedbackJudgment fromJson(const Json::Reader& reader);
};
