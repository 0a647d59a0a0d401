#include "core/ShellSection.h"

namespace ShellSections {

QString title(ShellSection section)
{
    return Json::enumName(section);
}

std::optional<ShellSection> fromTitle(const QString& title)
{
    return Json::enumFromName<ShellSection>(title);
}

QString iconName(ShellSection section)
{
    switch (section) {
    case ShellSection::zedeRivi:
        return QStringLiteral("waveform.path.ecg");
    case ShellSection::dayPlan:
        return QStringLiteral("checklist");
    case ShellSection::weeklyFeedback:
    case ShellSection::insights:
        return QStringLiteral("chart.bar.xaxis");
    case ShellSection::weekPlan:
        return QStringLiteral("calendar");
    case ShellSection::project:
        return QStringLiteral("square.stack.3d.up");
    case ShellSection::direction:
        return QStringLiteral("location.north.line");
    case ShellSection::focus:
        return QStringLiteral("scope");
    case ShellSection::dailyShutdown:
        return QStringLiteral("checkmark.rectangle.stack");
    case ShellSection::records:
        return QStringLiteral("list.bullet.rectangle");
    case ShellSection::settings:
        return QStringLiteral("gearshape");
    }
    return {};
}

QString moduleQuestion(ShellSection section)
{
    switch (section) {
    case ShellSection::zedeRivi:
        return QStringLiteral("发生了什么");
    case ShellSection::dayPlan:
        return QStringLiteral("今天想让什么获得真实接触");
    case ShellSection::weeklyFeedback:
        return QStringLiteral("这一周的时间去了哪里");
    case ShellSection::weekPlan:
        return QStringLiteral("这周希望时间流向哪里");
    case ShellSection::project:
        return QStringLiteral("时间长期流向哪里");
    case ShellSection::insights:
        return QStringLiteral("这些时间说明了什么");
    case ShellSection::direction:
        return QStringLiteral("我希望时间流向哪里");
    case ShellSection::focus:
        return QStringLiteral("我如何进入状态");
    case ShellSection::dailyShutdown:
        return QStringLiteral("今天如何收好");
    case ShellSection::records:
        return QStringLiteral("系统凭什么这样判断");
    case ShellSection::settings:
        return QStringLiteral("我如何控制它");
    }
    return {};
}

QStringList plannedItems(ShellSection section)
{
    switch (section) {
    case ShellSection::insights:
        return { QStringLiteral("今日洞察"), QStringLiteral("周洞察"), QStringLiteral("意图 vs 实际"),
            QStringLiteral("Ask Pallamo") };
    case ShellSection::direction:
        return { QStringLiteral("方向"), QStringLiteral("标签"), QStringLiteral("时间预期") };
    case ShellSection::focus:
        return { QStringLiteral("专注场景"), QStringLiteral("专注音乐"), QStringLiteral("默认时长"),
            QStringLiteral("Notch 状态") };
    case ShellSection::records:
        return { QStringLiteral("App 使用记录"), QStringLiteral("网站记录"), QStringLiteral("原始事件"),
            QStringLiteral("判断依据") };
    case ShellSection::settings:
        return { QStringLiteral("权限"), QStringLiteral("隐私"), QStringLiteral("识别规则"), QStringLiteral("AI"),
            QStringLiteral("通知与快捷键") };
    case ShellSection::zedeRivi:
    case ShellSection::dayPlan:
    case ShellSection::weeklyFeedback:
    case ShellSection::weekPlan:
    case ShellSection::project:
    case ShellSection::dailyShutdown:
        break;
    }
    return {};
}

} // namespace ShellSections
