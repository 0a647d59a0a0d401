#pragma once

// A test day (its events, blocks and `now`) moved on by whole days, as a day rollover sees it.
template <typename Day> void moveDayOn(Day& day, int days = 1)
{
    for (auto& e : day.events) {
        e.startedAt = e.startedAt.addDays(days);
        if (e.endedAt)
            e.endedAt = e.endedAt->addDays(days);
    }
    for (auto& b : day.blocks) {
        b.startAt = b.startAt.addDays(days);
        if (b.endAt)
            b.endAt = b.endAt->addDays(days);
    }
    day.now = day.now.addDays(days);
}
