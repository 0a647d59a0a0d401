#pragma once

#include "core/Calendar.h"
#include "core/StableID.h"
#include "core/TimeBlock.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/ZedeRiviDayBoundary.h"

#include <QTimeZone>

#include <ostream>

inline void PrintTo(const QUuid& id, std::ostream* os) { *os << id.toString().toStdString(); }

// Blocks on 5 March 2025 in Shanghai, named by stable identifiers.
namespace Review {

inline const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

inline QUuid id(const QString& name) { return StableID::uuid(QStringLiteral("review-fixture"), { name }); }

// A local time on 5 March (hours of 24 and more run into 6 March), as a UTC moment.
inline QDateTime at(int hour, int minute, int second = 0)
{
    const QDateTime local(QDate(2025, 3, 5), QTime(0, 0), QTimeZone(QByteArrayLiteral("Asia/Shanghai")));
    return local.addSecs(hour * 3600 + minute * 60 + second).toUTC();
}

struct Block {
    TimeBlock value;

    Block(const QString& name, const QDateTime& start, std::optional<QDateTime> end,
        TimeBlockState state = TimeBlockState::needsConfirmation)
    {
        value.id = id(name);
        value.title = name;
        value.startAt = start;
        value.endAt = end;
        value.state = state;
        value.statusText = QStringLiteral("待确认");
    }
    Block& edited()
    {
        value.isUserEdited = true;
        return *this;
    }
    Block& theme(const Theme& t)
    {
        value.theme = t;
        return *this;
    }
    Block& label(TimeBlockLabel l)
    {
        value.label = l;
        return *this;
    }
    operator TimeBlock() const { return value; }
};

inline Theme project(const QString& name, ThemeColorToken color = ThemeColorToken::focus, bool archived = false)
{
    return Theme { id(QStringLiteral("project:") + name + (archived ? QStringLiteral(":archived") : QString())), name,
        color, archived };
}

// The day of 5 March with the given blocks, drawn at `now`.
inline TodayZedeRiviViewState day(std::vector<TimeBlock> blocks, const QDateTime& now = at(23, 0))
{
    TodayZedeRiviViewState flow;
    flow.date = shanghai().startOfDay(at(12, 0));
    flow.now = now;
    flow.timeRange = ZedeRiviDayBoundary::range(flow.date, shanghai()).closed();
    flow.blocks = std::move(blocks);
    return flow;
}

// Identifiers 1, 2, 3... in a fixed namespace, so evidence lines are predictable.
struct Counter {
    std::shared_ptr<int> next = std::make_shared<int>(0);
    QUuid operator()() const { return StableID::uuid(QStringLiteral("review-counter"), { QString::number(++*next) }); }
};

inline const TimeBlock& find(const TodayZedeRiviViewState& flow, const QString& name)
{
    for (const TimeBlock& b : flow.blocks) {
        if (b.id == id(name))
            return b;
    }
    static const TimeBlock none;
    return none;
}

} // namespace Review
