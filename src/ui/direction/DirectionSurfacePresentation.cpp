#include "ui/direction/DirectionSurfacePresentation.h"

#include <algorithm>

namespace DirectionSurfacePresentation {

std::vector<Direction> visibleDirections(const std::vector<Direction>& directions)
{
    std::vector<Direction> visible;
    visible.reserve(directions.size());
    for (const Direction& d : directions) {
        if (d.kind != DirectionKind::pending)
            visible.push_back(d);
    }
    return visible;
}

QString periodText(ExpectationPeriod period)
{
    return period == ExpectationPeriod::daily ? QStringLiteral("每天") : QStringLiteral("每周");
}

QString unitText(ExpectationUnit unit) { return unit == ExpectationUnit::hour ? QStringLiteral("h") : QStringLiteral("m"); }

QString expectationText(const Direction& direction)
{
    if (!direction.expectation)
        return QStringLiteral("未设置预期");
    const DirectionExpectation& e = *direction.expectation;
    const QString middle = e.kind == ExpectationKind::boundary ? QStringLiteral("上限 ") : QStringLiteral(" ");
    return periodText(e.period) + middle + QString::number(e.value) + unitText(e.unit);
}

QString expectationTitle(const Direction& direction)
{
    const bool boundary = direction.kind == DirectionKind::boundary
        || (direction.expectation && direction.expectation->kind == ExpectationKind::boundary);
    return boundary ? QStringLiteral("时间预期（上限）") : QStringLiteral("时间预期");
}

std::vector<DirectionLabel> activeLabels(const std::vector<DirectionLabel>& labels)
{
    std::vector<DirectionLabel> offered;
    for (const DirectionLabel& label : labels) {
        if (label.isSelectableSystemLabel())
            offered.push_back(label);
    }
    return offered;
}

std::int64_t expectationValue(const QString& text)
{
    // Whole code points, so a numeric character beyond the basic plane counts as one.
    QString kept;
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isNumber(c))
            continue;
        if (c < U'0' || c > U'9')
            return 0;
        kept.append(QChar(c));
    }
    if (kept.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong value = kept.toLongLong(&ok, 10);
    return ok ? value : 0;
}

QString usageText(const DirectionLabel& label, const std::vector<Direction>& directions)
{
    const auto count = std::count_if(directions.begin(), directions.end(), [&](const Direction& d) {
        return std::find(d.labelIds.begin(), d.labelIds.end(), label.id) != d.labelIds.end();
    });
    if (count == 0)
        return QStringLiteral("未使用");
    return QString::number(count) + QStringLiteral(" 个方向");
}

} // namespace DirectionSurfacePresentation
