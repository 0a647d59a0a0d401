#include "core/planning/ActionTodoRecurrenceSchedule.h"

#include "core/planning/PayloadCase.h"

#include <QStringList>

#include <array>
#include <utility>

bool ActionTodoRecurrenceSchedule::isValid() const
{
    if (kind == Kind::daily)
        return true;
    return !weekdays.empty() && *weekdays.begin() >= 1 && *weekdays.rbegin() <= 7;
}

QString ActionTodoRecurrenceSchedule::displayText() const
{
    if (kind == Kind::daily)
        return QStringLiteral("每天");
    static constexpr std::array<std::pair<int, const char16_t*>, 7> mondayFirst { { { 2, u"周一" }, { 3, u"周二" },
        { 4, u"周三" }, { 5, u"周四" }, { 6, u"周五" }, { 7, u"周六" }, { 1, u"周日" } } };
    QStringList names;
    for (const auto& [weekday, name] : mondayFirst) {
        if (weekdays.contains(weekday))
            names.append(QString::fromUtf16(name));
    }
    return names.join(QStringLiteral("、"));
}

bool ActionTodoRecurrenceSchedule::fallsOnWeekday(int weekday) const
{
    return kind == Kind::daily || weekdays.contains(weekday);
}

QJsonObject ActionTodoRecurrenceSchedule::toJson() const
{
    if (kind == Kind::daily)
        return PayloadCase::wrap(QStringLiteral("daily"));
    return PayloadCase::wrap(QStringLiteral("weekdays"),
        PayloadCase::single(Json::encode(std::vector<int>(weekdays.begin(), weekdays.end()))));
}

ActionTodoRecurrenceSchedule ActionTodoRecurrenceSchedule::fromJson(const Json::Reader& reader)
{
    const QString name = PayloadCase::caseKey(reader, { "daily", "weekdays" });
    const Json::Reader payload = reader.nested(name);
    if (name == QLatin1String("daily"))
        return daily();
    const auto days = payload.required<std::vector<int>>(QStringLiteral("_0"));
    return onWeekdays(std::set<int>(days.begin(), days.end()));
}
