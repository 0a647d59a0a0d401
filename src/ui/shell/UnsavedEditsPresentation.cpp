#include "ui/shell/UnsavedEditsPresentation.h"

namespace UnsavedEditsPresentation {

QStringList lost(const Input& input)
{
    QStringList lines;
    if (input.taskDraftNotSaved)
        lines << QStringLiteral("输入框里还没保存的 Todo");
    if (input.weekGoalDraftNotSaved)
        lines << QStringLiteral("输入框里还没保存的本周目标");
    if (input.dayPlanNotSaved)
        lines << QStringLiteral("今天计划的调整");
    if (input.weekPlanNotSaved)
        lines << QStringLiteral("本周计划的更改");
    if (input.thoughtNotSaved)
        lines << QStringLiteral("还没保存的思绪");
    if (input.userEditNotSaved)
        lines << QStringLiteral("最近一次没有保存的更改（如新建的 Todo）");
    if (input.activityWithoutPlace)
        lines << QStringLiteral("%1 到 %2 的活动记录：数据文件夹的位置上是一个文件。把数据文件夹放回原处并留在 Pallamo，"
                                "这段记录会自动写入")
                     .arg(input.activityWithoutPlace->first, input.activityWithoutPlace->second);
    return lines;
}

std::optional<Question> quitQuestion(const Input& input)
{
    const QStringList lines = lost(input);
    if (lines.isEmpty())
        return std::nullopt;
    QString text = QStringLiteral("这些更改还没有保存，退出后会丢失：");
    for (const QString& line : lines)
        text += QStringLiteral("\n· ") + line;
    return Question { QStringLiteral("有更改没有保存"), text, QStringLiteral("仍然退出"), QStringLiteral("留在 Pallamo") };
}

} // namespace UnsavedEditsPresentation
