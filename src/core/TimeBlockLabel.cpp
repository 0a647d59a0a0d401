#include "core/TimeBlockLabel.h"

namespace {

struct LabelTexts {
    const char* transportKey;
    const char* directionName;
    const char* directionDescription;
    int number; // 0: no system direction label
};

// Indexed by case order. The numbers are those of the built-in direction labels, which
// predate planning, admin and marketing; hence the gaps and the order.
constexpr std::array<LabelTexts, 13> labelTexts { {
    { "coding", "开发", "编写、审查、调试和运行代码", 1 },
    { "design", "设计", "界面、视觉、原型和设计系统", 2 },
    { "research", "调研", "调查、比较、阅读资料和探索方案", 3 },
    { "writing", "写作", "起草、编辑和组织文字内容", 4 },
    { "planning", "规划", "规划、排序、拆解和组织后续工作", 14 },
    { "communication", "沟通", "消息、邮件和异步沟通", 5 },
    { "meeting", "会议", "通话、会议、评审和同步", 6 },
    { "admin", "行政", "账户、报销、文件和流程维护", 15 },
    { "marketing", "营销", "发布、分发、推广和内容营销", 16 },
    { "entertainment", "娱乐", "主动的休闲媒体、游戏和娱乐浏览", 8 },
    { "personal", "生活事务", "健康、家庭、办事等个人活动", 12 },
    { "breakTime", "休息", "历史兼容值", 0 },
    { "unclear", "未确认", "历史兼容值", 0 },
} };

const LabelTexts& textsOf(TimeBlockLabel label)
{
    return labelTexts[static_cast<size_t>(label)];
}

} // namespace

QString transportKey(TimeBlockLabel label)
{
    return QString::fromUtf8(textsOf(label).transportKey);
}

QString directionDisplayName(TimeBlockLabel label)
{
    return QString::fromUtf8(textsOf(label).directionName);
}

QString directionDescription(TimeBlockLabel label)
{
    return QString::fromUtf8(textsOf(label).directionDescription);
}

std::optional<QUuid> stableDirectionLabelID(TimeBlockLabel label)
{
    const int number = textsOf(label).number;
    if (number == 0)
        return std::nullopt;
    // "DA000000-0000-0000-0000-" and the number's twelve decimal digits, as hex digits:
    // built without formatting and parsing text, since every label load asks for these.
    quint64 node = 0;
    int shift = 0;
    for (int rest = number; rest > 0; rest /= 10, shift += 4)
        node |= quint64(rest % 10) << shift;
    return QUuid(0xDA000000u, 0, 0, 0, 0, uchar(node >> 40), uchar(node >> 32), uchar(node >> 24),
        uchar(node >> 16), uchar(node >> 8), uchar(node));
}
