#include "core/planning/ThoughtsProjection.h"

#include "core/DefaultTodayData.h"

#include <algorithm>

namespace ThoughtsProjection {

bool ordering(const ThoughtItem& a, const ThoughtItem& b)
{
    if (b.kind == ThoughtSourceKind::morning)
        return false;
    if (a.kind == ThoughtSourceKind::morning)
        return true;
    if (a.timestamp == b.timestamp)
        return a.id.text() < b.id.text();
    if (!a.timestamp || !b.timestamp)
        return !a.timestamp;
    return *a.timestamp < *b.timestamp;
}

ThoughtDay day(const QString& localDateKey, const std::optional<MorningThought>& morning,
    const std::vector<TimeBlock>& blocks, const std::vector<ActionTodo>& todos, const Calendar& calendar)
{
    std::vector<ThoughtItem> items;
    if (morning) {
        const QString text = morning->text.trimmed();
        if (!text.isEmpty())
            items.push_back({ ThoughtSourceID::morning(localDateKey), ThoughtSourceKind::morning, localDateKey,
                std::nullopt, QStringLiteral("早上清空思绪"), text, std::nullopt });
    }
    for (const TimeBlock& block : blocks) {
        const QString note = block.userNote.value_or(QString()).trimmed();
        if (note.isEmpty())
            continue;
        const QString end = block.endAt ? DefaultTodayData::timeString(*block.endAt, calendar) : QStringLiteral("现在");
        const QString title = DefaultTodayData::timeString(block.startAt, calendar) + QStringLiteral("–") + end + QStringLiteral(" · ")
            + block.title;
        items.push_back({ ThoughtSourceID::timeBlock(block.id), ThoughtSourceKind::timeBlock, localDateKey, block.startAt,
            title, note, std::nullopt });
    }
    for (const ActionTodo& todo : todos) {
        const QString note = todo.note.value_or(QString()).trimmed();
        if (note.isEmpty())
            continue;
        items.push_back({ ThoughtSourceID::todo(todo.id), ThoughtSourceKind::todo, localDateKey, todo.createdAt,
            QStringLiteral("Todo · ") + todo.title, note, std::nullopt });
    }
    std::stable_sort(items.begin(), items.end(), ordering);
    return { localDateKey, std::move(items) };
}

} // namespace ThoughtsProjection
