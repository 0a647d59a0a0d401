#pragma once

#include "core/planning/ActionTodo.h"
#include "core/planning/ThoughtDay.h"
#include "core/planning/ThoughtsPersistenceIssue.h"
#include "core/planning/ThoughtsPresentationState.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/Calendar.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class StoreContext;

// Thoughts: read from where they were written (morning notes, block notes, todo notes), every
// edit going back to its own source. Reads never fail loudly; saves publish an issue or a new
// revision. Main thread only.
class ThoughtsStore : public QObject {
    Q_OBJECT

public:
    // What thoughts need from the rest of the store: the shown day (its unsaved notes count),
    // the todos and the one todo write.
    struct Links {
        std::function<const TodayZedeRiviViewState&()> todayFlow;
        std::function<void(TodayZedeRiviViewState)> setTodayFlow;
        std::function<const std::vector<ActionTodo>&()> actionTodos;
        // Applies the change to a copy, writes and publishes it when it differs.
        std::function<bool(const QUuid&, const std::function<void(ActionTodo&)>&)> mutateActionTodo;
    };

    ThoughtsStore(StoreContext& context, Links links, QObject* parent = nullptr);

    const ThoughtsPresentationState& thoughtsPresentationState() const { return m_thoughtsPresentationState; }
    const quint64& thoughtsRevision() const { return m_thoughtsRevision; }
    const std::optional<ThoughtsPersistenceIssue>& thoughtsPersistenceIssue() const { return m_thoughtsPersistenceIssue; }
    void setThoughtsPresentationState(ThoughtsPresentationState value);

    QString morningThought(const QDateTime& on, const Calendar& calendar) const;
    bool saveMorningThought(const QString& text, const QDateTime& on, const QDateTime& now, const Calendar& calendar);
    ThoughtDay thoughtDay(const QDateTime& on, const Calendar& calendar) const;
    // Newest day first; days without thoughts are left out before `limit` counts.
    std::vector<ThoughtDay> recentThoughtDays(int limit, const Calendar& calendar) const;
    // `secondary` is not read by any source.
    bool updateThought(const ThoughtSourceID& source, const QString& primary, const std::optional<QString>& secondary = std::nullopt);

    // A day key read back as local midnight; none unless it has exactly three numbers.
    static std::optional<QDateTime> thoughtDate(const QString& localDateKey, const Calendar& calendar);

Q_SIGNALS:
    void thoughtsPresentationStateChanged();
    void thoughtsRevisionChanged();
    void thoughtsPersistenceIssueChanged();

private:
    void publishThoughtSaved();
    void publishThoughtIssue(const ThoughtSourceID& source, const QString& message);
    bool updateBlockThought(const QUuid& blockID, const QString& primary);
    bool updateTodoThought(const QUuid& todoID, const QString& primary);

    StoreContext& m_context;
    Links m_links;
    ThoughtsPresentationState m_thoughtsPresentationState {};
    mutable std::set<QString> m_unreadMorningKeys; // days whose morning thought failed to read
    quint64 m_thoughtsRevision = 0;
    std::optional<ThoughtsPersistenceIssue> m_thoughtsPersistenceIssue {};
};
