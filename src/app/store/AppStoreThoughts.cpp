#include "app/store/AppStore.h"

#include "app/dayplan/DayPlanStore.h"

#include "app/store/AppStoreErrors.h"
#include "app/store/AppStoreLogging.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ThoughtDayKey.h"
#include "core/planning/ThoughtsProjection.h"
#include "core/planning/ThoughtsRepository.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <algorithm>
#include <map>
#include <set>

// Thoughts are read from where they were written (morning notes, block notes, todo notes)
// and every edit goes back to its own source. Reads never fail loudly; saves publish.

namespace {

constexpr int recentMorningLimit = 200;
constexpr std::int64_t recentNotedBlockLimit = 500;

std::vector<ActionTodo> todosOfDay(const std::vector<ActionTodo>& todos, const QString& key)
{
    std::vector<ActionTodo> result;
    for (const ActionTodo& todo : todos) {
        if (todo.address.isDay(key))
            result.push_back(todo);
    }
    return result;
}

} // namespace

std::optional<QDateTime> AppStore::thoughtDate(const QString& localDateKey, const Calendar& cal)
{
    return ThoughtDayKey::date(localDateKey, cal);
}

void AppStore::publishThoughtSaved()
{
    publish(m_thoughtsPersistenceIssue, std::optional<ThoughtsPersistenceIssue> {},
        &AppStore::thoughtsPersistenceIssueChanged);
    ++m_thoughtsRevision; // unsigned: wraps past the largest value
    Q_EMIT thoughtsRevisionChanged();
}

void AppStore::publishThoughtIssue(const ThoughtSourceID& source, const QString& message)
{
    publish(m_thoughtsPersistenceIssue,
        std::optional<ThoughtsPersistenceIssue> { ThoughtsPersistenceIssue { source, message } },
        &AppStore::thoughtsPersistenceIssueChanged);
}

QString AppStore::morningThought(const QDateTime& on, const Calendar& cal) const
{
    if (!m_thoughtsRepository)
        return {};
    const QString key = ActionFeedbackCalendar::dayKey(on, cal);
    try {
        auto thought = m_thoughtsRepository->loadMorningThought(key);
        m_unreadMorningKeys.erase(key);
        if (thought)
            return thought->text;
    } catch (...) {
        // The field shows empty; remember it, so typing there cannot replace the unread text.
        m_unreadMorningKeys.insert(key);
        qCWarning(lcAppStore, "morning thought not read reason=storage_error");
    }
    return {};
}

bool AppStore::saveMorningThought(
    const QString& text, const QDateTime& on, const QDateTime& at, const Calendar& cal)
{
    const QString key = ActionFeedbackCalendar::dayKey(on, cal);
    const ThoughtSourceID source = ThoughtSourceID::morning(key);
    if (!m_thoughtsRepository) {
        publishThoughtIssue(source, QString::fromUtf8(ThoughtsPersistenceIssue::morningUnavailable));
        return false;
    }
    const QString trimmed = text.trimmed();
    if (m_unreadMorningKeys.contains(key)) {
        // The text shown was not the stored one: save only when nothing is stored.
        bool storedUnseen = true;
        try {
            storedUnseen = m_thoughtsRepository->loadMorningThought(key).has_value();
        } catch (...) {
        }
        if (storedUnseen) {
            publishThoughtIssue(source, QString::fromUtf8(ThoughtsPersistenceIssue::morningNotSaved));
            return false;
        }
        m_unreadMorningKeys.erase(key);
    }
    try {
        if (trimmed.isEmpty())
            m_thoughtsRepository->deleteMorningThought(key);
        else
            m_thoughtsRepository->saveMorningThought(MorningThought { key, trimmed, at });
    } catch (...) {
        qCWarning(lcAppStore, "morning thought not saved reason=storage_error");
        publishThoughtIssue(source, QString::fromUtf8(ThoughtsPersistenceIssue::morningNotSaved));
        return false;
    }
    publishThoughtSaved();
    return true;
}

ThoughtDay AppStore::thoughtDay(const QDateTime& on, const Calendar& cal) const
{
    const QString key = ActionFeedbackCalendar::dayKey(on, cal);
    std::optional<MorningThought> morning;
    if (m_thoughtsRepository) {
        try {
            morning = m_thoughtsRepository->loadMorningThought(key);
        } catch (...) {
            morning.reset();
        }
    }
    std::vector<TimeBlock> blocks;
    if (cal.isSameDay(m_todayFlow.date, on)) {
        blocks = m_todayFlow.blocks; // unsaved notes included
    } else if (m_repository) {
        const ZedeRiviDayRange range = ZedeRiviDayBoundary::range(cal.startOfDay(on), cal);
        try {
            blocks = m_repository->loadTimeBlocks(range.start, range.end);
        } catch (...) {
            blocks.clear();
        }
    }
    return ThoughtsProjection::day(key, morning, blocks, todosOfDay(m_dayPlan->actionTodos(), key), cal);
}

std::vector<ThoughtDay> AppStore::recentThoughtDays(int limit, const Calendar& cal) const
{
    if (limit <= 0)
        return {};
    std::vector<MorningThought> mornings;
    std::vector<TimeBlock> blocks;
    if (m_thoughtsRepository) {
        try {
            mornings = m_thoughtsRepository->loadMorningThoughts(recentMorningLimit);
        } catch (...) {
            mornings.clear();
        }
        try {
            blocks = m_thoughtsRepository->loadTimeBlocksWithUserNotes(recentNotedBlockLimit);
        } catch (...) {
            blocks.clear();
        }
    }
    std::set<QString> keys;
    std::map<QString, MorningThought> morningByKey;
    for (const MorningThought& m : mornings) {
        keys.insert(m.localDateKey);
        morningByKey.emplace(m.localDateKey, m);
    }
    std::map<QString, std::vector<TimeBlock>> blocksByKey;
    for (const TimeBlock& block : blocks) {
        const QString key
            = ActionFeedbackCalendar::dayKey(ZedeRiviDayBoundary::identifier(block.startAt, cal), cal);
        keys.insert(key);
        blocksByKey[key].push_back(block);
    }
    std::map<QString, std::vector<ActionTodo>> todosByKey;
    for (const ActionTodo& todo : m_dayPlan->actionTodos()) {
        if (todo.address.kind != ActionTodoAddressKind::day)
            continue;
        keys.insert(todo.address.key);
        todosByKey[todo.address.key].push_back(todo);
    }
    // Days without any thought are dropped first, so the limit counts days with thoughts.
    std::vector<ThoughtDay> days;
    for (auto it = keys.rbegin(); it != keys.rend() && static_cast<int>(days.size()) < limit; ++it) {
        const QString& key = *it;
        std::optional<MorningThought> morning;
        if (const auto found = morningByKey.find(key); found != morningByKey.end())
            morning = found->second;
        ThoughtDay day = ThoughtsProjection::day(key, morning, blocksByKey[key], todosByKey[key], cal);
        if (!day.items.empty())
            days.push_back(std::move(day));
    }
    return days;
}

bool AppStore::updateThought(
    const ThoughtSourceID& source, const QString& primary, const std::optional<QString>&)
{
    switch (source.kind) {
    case ThoughtSourceKind::morning: {
        const Calendar cal = calendar();
        const auto date = thoughtDate(source.localDateKey, cal);
        if (!date)
            return false;
        return saveMorningThought(primary, *date, now(), cal);
    }
    case ThoughtSourceKind::timeBlock:
        return updateBlockThought(source.id, primary);
    case ThoughtSourceKind::todo:
        return updateTodoThought(source.id, primary);
    }
    return false;
}

bool AppStore::updateBlockThought(const QUuid& blockID, const QString& primary)
{
    static const QString operation = QStringLiteral("thought.blockNote");
    const ThoughtSourceID source = ThoughtSourceID::timeBlock(blockID);
    const QString trimmed = primary.trimmed();
    const std::optional<QString> note = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    auto fail = [&] {
        publishThoughtIssue(source, QString::fromUtf8(ThoughtsPersistenceIssue::timeBlockNotSaved));
        return false;
    };

    std::optional<TimeBlock> changed;
    auto flow = m_todayFlow;
    const auto shown = std::find_if(
        flow.blocks.begin(), flow.blocks.end(), [&](const TimeBlock& b) { return b.id == blockID; });
    if (shown != flow.blocks.end()) {
        shown->userNote = note;
        changed = *shown;
        setTodayFlow(std::move(flow));
    } else {
        if (!m_thoughtsRepository)
            return fail();
        try {
            changed = m_thoughtsRepository->loadTimeBlock(blockID);
        } catch (...) {
            changed.reset();
        }
        if (!changed)
            return fail();
        changed->userNote = note;
    }
    // A note that no storage can keep is not saved: it stays on screen and the row says so.
    if (!m_repository)
        return fail();
    try {
        m_repository->updateTimeBlock(*changed);
    } catch (...) {
        reportStorageFailure(operation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return fail();
    }
    reportStorageSuccess(operation);
    publishThoughtSaved();
    return true;
}

bool AppStore::updateTodoThought(const QUuid& todoID, const QString& primary)
{
    const auto findTodo = [&]() -> const ActionTodo* {
        const auto it = std::find_if(
            m_dayPlan->actionTodos().begin(), m_dayPlan->actionTodos().end(), [&](const ActionTodo& t) { return t.id == todoID; });
        return it == m_dayPlan->actionTodos().end() ? nullptr : &*it;
    };
    const ActionTodo* todo = findTodo();
    if (!todo)
        return false;
    const std::optional<QString> expected = ActionTodo::normalizedNote(primary);
    const QDateTime at = now();
    // Writes only a changed todo, and publishes it only once stored.
    m_dayPlan->mutateActionTodo(todoID, [&](ActionTodo& changed) {
        changed.note = expected;
        changed.updatedAt = at;
    });
    const ActionTodo* after = findTodo();
    if (!after || !(after->note == expected)) {
        publishThoughtIssue(
            ThoughtSourceID::todo(todoID), QString::fromUtf8(ThoughtsPersistenceIssue::todoNotSaved));
        return false;
    }
    publishThoughtSaved();
    return true;
}
