#include "core/MockDirectionData.h"

#include <map>

namespace MockDirectionData {

QUuid id(DirectionId direction)
{
    const int number = static_cast<int>(direction) + 1;
    return QUuid::fromString(QStringLiteral("D1000000-0000-0000-0000-00000000000%1").arg(number));
}

std::vector<DirectionLabel> makeLabels()
{
    std::vector<DirectionLabel> labels;
    labels.reserve(selectableTimeBlockLabels.size());
    for (TimeBlockLabel label : selectableTimeBlockLabels) {
        const bool counts = label == TimeBlockLabel::coding || label == TimeBlockLabel::writing
            || label == TimeBlockLabel::research;
        labels.push_back({ *stableDirectionLabelID(label), directionDisplayName(label), directionDescription(label),
            false, counts, counts, label });
    }
    return labels;
}

std::vector<Direction> makeDirections()
{
    const auto expect = [](ExpectationKind kind, ExpectationPeriod period, std::int64_t hours) {
        return std::optional<DirectionExpectation>(DirectionExpectation { kind, period, hours, ExpectationUnit::hour });
    };
    using enum ExpectationKind;
    using enum ExpectationPeriod;
    return {
        { id(DirectionId::pallamo), QStringLiteral("Pallamo"), ThemeColorToken::focus, DirectionKind::invest,
            QStringLiteral("个人时间感知工具"), expect(invest, weekly, 10), {}, 0, 260, 0 },
        { id(DirectionId::corvane), QStringLiteral("Corvane"), ThemeColorToken::focus, DirectionKind::invest,
            QStringLiteral("自己的产品开发与调研"), expect(invest, daily, 2), {}, 75, 0, 0 },
        { id(DirectionId::writing), QStringLiteral("写作"), ThemeColorToken::communication, DirectionKind::invest,
            QStringLiteral("长文与笔记"), expect(invest, daily, 1), {}, 0, 0, 0 },
        { id(DirectionId::latin), QStringLiteral("学习 Latin"), ThemeColorToken::research, DirectionKind::invest,
            QStringLiteral("阅读与课程"), expect(invest, weekly, 5), {}, 0, 70, 0 },
        { id(DirectionId::personal), QStringLiteral("个人 / 生活"), ThemeColorToken::rest, DirectionKind::life,
            QStringLiteral("离开电脑的日常"), std::nullopt, {}, 0, 0, 0 },
        { id(DirectionId::entertainment), QStringLiteral("娱乐"), ThemeColorToken::deviate, DirectionKind::boundary,
            QStringLiteral("知道边界就好"), expect(boundary, daily, 1), {}, 94, 0, 0 },
        { id(DirectionId::unsorted), QStringLiteral("未归类"), ThemeColorToken::unconfirmed, DirectionKind::pending,
            QStringLiteral("这些时间还没方向"), std::nullopt, {}, 0, 0, 4 },
    };
}

QStringList labelNames(const QUuid& directionId)
{
    if (directionId == id(DirectionId::pallamo))
        return { QStringLiteral("开发"), QStringLiteral("设计"), QStringLiteral("调研") };
    if (directionId == id(DirectionId::corvane))
        return { QStringLiteral("开发"), QStringLiteral("调研") };
    if (directionId == id(DirectionId::writing))
        return { QStringLiteral("写作"), QStringLiteral("调研") };
    if (directionId == id(DirectionId::latin))
        return { QStringLiteral("调研"), QStringLiteral("规划") };
    if (directionId == id(DirectionId::personal))
        return { QStringLiteral("生活事务") };
    if (directionId == id(DirectionId::entertainment))
        return { QStringLiteral("娱乐") };
    return {};
}

DirectionViewState make()
{
    std::vector<DirectionLabel> labels = makeLabels();
    std::map<QString, QUuid> idByName;
    for (const DirectionLabel& label : labels)
        idByName.emplace(label.name, label.id);

    std::vector<Direction> directions = makeDirections();
    for (Direction& direction : directions) {
        for (const QString& name : labelNames(direction.id)) {
            if (const auto it = idByName.find(name); it != idByName.end())
                direction.labelIds.push_back(it->second);
        }
    }
    return { DirectionSegment::overview, std::move(directions), std::move(labels), id(DirectionId::pallamo), 4 };
}

} // namespace MockDirectionData
