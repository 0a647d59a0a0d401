#include "app/thoughts/ThoughtsStore.h"

#include "app/store/StoreContext.h"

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

ThoughtsStore::ThoughtsStore(StoreContext& context, Links links, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_links(std::move(links))
{
}

void ThoughtsStore::setThoughtsPresentationState(ThoughtsPresentationState value)
{
    if (m_thoughtsPresentationState == value)
        return;
    m_thoughtsPresentationState = std::move(value);
    Q_EMIT thoughtsPresentationStateChanged();
}

std::optional<QDateTime> ThoughtsStore::thoughtDate(const QString& localDateKey, const Calendar& cal)
{
    return ThoughtDayKey::date(localDateKey, cal);
}

void ThoughtsStore::publishThoughtSaved()
{
    if (m_thoughtsPersistenceIssue) {
        m_thoughtsPersistenceIssue.reset();
        Q_EMIT thoughtsPersistenceIssueChanged();
    }
    ++m_thoughtsRevision; // unsigned: wraps past the largest value
    Q_EMIT thoughtsRevisionChanged();
}

void ThoughtsStore::publishThoughtIssue(const ThoughtSourceID& source, const QString& message)
{
    std::optional<ThoughtsPersistenceIssue> issue { ThoughtsPersistenceIssue { source, message } };
    if (m_thoughtsPersistenceIssue == issue)
        return;
    m_thoughtsPersistenceIssue = std::move(issue);
    Q_EMIT thoughtsPersistenceIssueChanged();
}

QString ThoughtsStore::morningThought(const QDateTime& on, const Calendar& cal) const
{
    if (!m_context.thoughtsRepository())
        return {};
    const QString key = ActionFeedbackCalendar::dayKey(on, cal);
    try {
        auto thought = m_context.thoughtsRepository()->loadMorningThought(key);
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

bool ThoughtsStore::saveMorningThought(
    const QString& text, const QDateTime& on, const QDateTime& at, const Calendar& cal)
{
    const QString key = ActionFeedbackCalendar::dayKey(on, cal);
    const ThoughtSourceID source = ThoughtSourceID::morning(key);
    if (!m_context.thoughtsRepository()) {
        publishThoughtIssue(source, QString::fromUtf8(ThoughtsPersistenceIssue::morningUnavailable));
        return false;
    }
    const QString trimmed = text.trimmed();
    if (m_unreadMorningKeys.contains(key)) {
        // The text shown was not the stored one: save only when nothing is stored.
        bool storedUnseen = true;
        try {
            storedUnseen = m_context.thoughtsRepository()->loadMorningThought(key).has_value();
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
            m_context.thoughtsRepository()->deleteMorningThought(key);
        else
            m_context.thoughtsRepository()->saveMorningThought(MorningThought { key, trimmed, at });
    } catch (...) {
        qCWarning(lcAppStore, "morning thought not saved reason=storage_error");
        publishThoughtIssue(source, QString::fromUtf8(ThoughtsPersistenceIssue::morningNotSaved));
        return false;
    }
    publishThoughtSaved();
    return true;
}

ThoughtDay ThoughtsStore::thoughtDay(const QDateTime& on, const Calendar& cal) const
{
    const QString key = ActionFeedbackCalendar::dayKey(on, cal);
    std::optional<MorningThought> morning;
    if (m_context.thoughtsRepository()) {
        try {
            morning = m_context.thoughtsRepository()->loadMorningThought(key);
        } catch (...) {
            morning.reset();
        }
    }
    std::vector<TimeBlock> blocks;
    if (cal.isSameDay(m_links.todayFlow().date, on)) {
        blocks = m_links.todayFlow().blocks; // unsaved notes included
    } else if (m_context.repository()) {
        const ZedeRiviDayRange range = ZedeRiviDayBoundary::range(cal.startOfDay(on), cal);
        try {
            blocks = m_context.repository()->loadTimeBlocks(range.start, range.end);
        } catch (...) {
            blocks.clear();
        }
    }
    return ThoughtsProjection::day(key, morning, blocks, todosOfDay(m_links.actionTodos(), key), cal);
}

std::vector<ThoughtDay> ThoughtsStore::recentThoughtDays(int limit, const Calendar& cal) const
{
    if (limit <= 0)
        return {};
    std::vector<MorningThought> mornings;
    std::vector<TimeBlock> blocks;
    if (m_context.thoughtsRepository()) {
        try {
            mornings = m_context.thoughtsRepository()->loadMorningThoughts(recentMorningLimit);
        } catch (...) {
            mornings.clear();
        }
        try {
            blocks = m_context.thoughtsRepository()->loadTimeBlocksWithUserNotes(recentNotedBlockLimit);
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
    for (const ActionTodo& todo : m_links.actionTodos()) {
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

bool ThoughtsStore::updateThought(
    const ThoughtSourceID& source, const QString& primary, const std::optional<QString>&)
{
    switch (source.kind) {
    case ThoughtSourceKind::morning: {
        const Calendar cal = m_context.calendar();
        const auto date = thoughtDate(source.localDateKey, cal);
        if (!date)
            return false;
        return saveMorningThought(primary, *date, m_context.now(), cal);
    }
    case ThoughtSourceKind::timeBlock:
        return updateBlockThought(source.id, primary);
    case ThoughtSourceKind::todo:
        return updateTodoThought(source.id, primary);
    }
    return false;
}

bool ThoughtsStore::updateBlockThought(const QUuid& blockID, const QString& primary)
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
    auto flow = m_links.todayFlow();
    const auto shown = std::find_if(
        flow.blocks.begin(), flow.blocks.end(), [&](const TimeBlock& b) { return b.id == blockID; });
    if (shown != flow.blocks.end()) {
        shown->userNote = note;
        changed = *shown;
        m_links.setTodayFlow(std::move(flow));
    } else {
        if (!m_context.thoughtsRepository())
            return fail();
        try {
            changed = m_context.thoughtsRepository()->loadTimeBlock(blockID);
        } catch (...) {
            changed.reset();
        }
        if (!changed)
            return fail();
        changed->userNote = note;
    }
    // A note that no storage can keep is not saved: it stays on screen and the row says so.
    if (!m_context.repository())
        return fail();
    try {
        m_context.repository()->updateTimeBlock(*changed);
    } catch (...) {
        m_context.reportStorageFailure(operation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return fail();
    }
    m_context.reportStorageSuccess(operation);
    publishThoughtSaved();
    return true;
}

bool ThoughtsStore::updateTodoThought(const QUuid& todoID, const QString& primary)
{
    const auto findTodo = [&]() -> const ActionTodo* {
        const auto it = std::find_if(
            m_links.actionTodos().begin(), m_links.actionTodos().end(), [&](const ActionTodo& t) { return t.id == todoID; });
        return it == m_links.actionTodos().end() ? nullptr : &*it;
    };
    const ActionTodo* todo = findTodo();
    if (!todo)
        return false;
    const std::optional<QString> expected = ActionTodo::normalizedNote(primary);
    const QDateTime at = m_context.now();
    // Writes only a changed todo, and publishes it only once stored.
    m_links.mutateActionTodo(todoID, [&](ActionTodo& changed) {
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
