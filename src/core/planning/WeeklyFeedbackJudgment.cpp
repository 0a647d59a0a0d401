#include "core/planning/WeeklyFeedbackJudgment.h"

#include "core/planning/PlanningText.h"

QString editorTitle(WeeklyFeedbackField field)
{
    switch (field) {
    case WeeklyFeedbackField::keptJudgment:
        return QStringLiteral("这周值得留下");
    case WeeklyFeedbackField::nextAdjustment:
        return QStringLiteral("下周想调整");
    case WeeklyFeedbackField::explicitNonAction:
        break;
    }
    return QStringLiteral("下周暂时不做");
}

QString previousWeekLabel(WeeklyFeedbackField field)
{
    switch (field) {
    case WeeklyFeedbackField::keptJudgment:
        return QStringLiteral("上周留下的判断");
    case WeeklyFeedbackField::nextAdjustment:
        return QStringLiteral("这周因此调整");
    case WeeklyFeedbackField::explicitNonAction:
        break;
    }
    return QStringLiteral("明确不做");
}

std::optional<QString> WeeklyFeedbackJudgment::trimmedOrNil(const std::optional<QString>& text)
{
    return PlanningText::trimmedOrNil(text);
}

bool WeeklyFeedbackJudgment::isEmpty() const
{
    return !trimmedOrNil(keptJudgment) && !trimmedOrNil(nextAdjustment) && !trimmedOrNil(explicitNonAction);
}

WeeklyFeedbackJudgment WeeklyFeedbackJudgment::trimmed() const
{
    return { localWeekStartKey, trimmedOrNil(keptJudgment), trimmedOrNil(nextAdjustment),
        trimmedOrNil(explicitNonAction), updatedAt };
}

void WeeklyFeedbackJudgment::setText(WeeklyFeedbackField field, const std::optional<QString>& text)
{
    switch (field) {
    case WeeklyFeedbackField::keptJudgment:
        keptJudgment = text;
        return;
    case WeeklyFeedbackField::nextAdjustment:
        nextAdjustment = text;
        return;
    case WeeklyFeedbackField::explicitNonAction:
        explicitNonAction = text;
        return;
    }
}

QJsonObject WeeklyFeedbackJudgment::toJson() const
{
    return Json::Writer()
        .set("localWeekStartKey", localWeekStartKey)
        .set("keptJudgment", keptJudgment)
        .set("nextAdjustment", nextAdjustment)
        .set("explicitNonAction", explicitNonAction)
        .set("updatedAt", updatedAt);
}

WeeklyFeedbackJudgment WeeklyFeedbackJudgment::fromJson(const Json::Reader& r)
{
    return {
        r.required<QString>("localWeekStartKey"),
        r.optional<QString>("keptJudgment"),
        r.optional<QString>("nextAdjustment"),
        r.optional<QString>("explicitNonAction"),
        r.required<QDateTime>("updatedAt"),
    };
}
