#pragma once

#include "core/ivra/RepositoryIvraContextSource.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/ProjectCatalogRepository.h"
#include "core/planning/WeekPlanRepository.h"
#include "core/repositories/ZedeRiviRepository.h"

#include <map>
#include <stdexcept>

// The four reads of the companion's context over records the test sets, in the order it
// gives them; logs each read by name, fails every read while `failing`, and refuses writes.
class IvraContextStoreFake final : public ZedeRiviRepository,
                                   public ActionFeedbackRepository,
                                   public ProjectCatalogRepository,
                                   public WeekPlanRepository {
public:
    std::vector<TimeBlock> blocks;
    std::vector<ActionTodo> todos;
    std::vector<ProjectCatalogRecord> catalog;
    std::map<QString, DailyReview> reviews;
    std::vector<ProjectWeeklyContext> contexts;
    std::map<QString, WeeklyFeedbackJudgment> judgments;
    std::map<QUuid, ProjectDetailSnapshot> details;
    std::vector<QString> reads;
    bool failing = false;

    std::vector<TimeBlock> loadTimeBlocks(const QDateTime& from, const QDateTime& to) override
    {
        read("blocks");
        std::vector<TimeBlock> found;
        for (const TimeBlock& block : blocks) {
            if (block.startAt < to && (block.endAt ? *block.endAt > from : block.startAt >= from))
                found.push_back(block);
        }
        return found;
    }
    std::vector<ActionTodo> loadActionTodos() override { return read("todos"), todos; }
    std::optional<DailyReview> loadDailyReview(const QString& key) override
    {
        read("review");
        const auto found = reviews.find(key);
        return found == reviews.end() ? std::nullopt : std::optional(found->second);
    }
    std::vector<ProjectCatalogRecord> loadProjectCatalog() override { return read("catalog"), catalog; }
    ProjectDetailSnapshot loadProjectDetail(const QUuid& id, const QDateTime&, const Calendar&) override
    {
        read("detail");
        return details[id];
    }
    std::vector<ProjectWeeklyContext> loadProjectWeeklyContexts(const QString& key) override
    {
        read("contexts");
        std::vector<ProjectWeeklyContext> found;
        for (const ProjectWeeklyContext& context : contexts) {
            if (context.localWeekStartKey == key)
                found.push_back(context);
        }
        return found;
    }
    std::optional<WeeklyFeedbackJudgment> loadWeeklyFeedbackJudgment(const QString& key) override
    {
        read("judgment");
        const auto found = judgments.find(key);
        return found == judgments.end() ? std::nullopt : std::optional(found->second);
    }

    // --- writes: the context source never makes any ---
    TodayZedeRiviViewState loadTodayFlow(const TodayZedeRiviViewState&) override { refuse(); }
    void save(const TodayZedeRiviViewState&) override { refuse(); }
    void saveGeneratedDraft(const TodayZedeRiviViewState&) override { refuse(); }
    void updateTimeBlock(const TimeBlock&) override { refuse(); }
    void saveActionTodo(const ActionTodo&) override { refuse(); }
    void saveActionTodos(const std::vector<ActionTodo>&) override { refuse(); }
    std::vector<ActionTodoRecurrenceDefinition> loadActionTodoRecurrences() override { refuse(); }
    void saveActionTodoRecurrence(const ActionTodoRecurrenceDefinition&) override { refuse(); }
    void saveRecurringTodo(const ActionTodoRecurrenceDefinition&, const ActionTodo&) override { refuse(); }
    std::optional<PersistedDailyReviewDraft> loadDailyReviewDraft(const QString&) override { refuse(); }
    void saveDailyReviewDraft(const PersistedDailyReviewDraft&) override { refuse(); }
    void saveDailyClose(const std::vector<ActionTodo>&, const DailyReview&, const QString&) override { refuse(); }
    void setProjectStatus(ProjectLifecycleStatus, const QUuid&) override { refuse(); }
    void setProjectColor(ThemeColorToken, const QUuid&) override { refuse(); }
    void setProjectName(const QString&, const QUuid&) override { refuse(); }
    void deleteProject(const QUuid&) override { refuse(); }
    ProjectWeeklyContext saveProjectWeeklyContext(const ProjectWeeklyContext&) override { refuse(); }
    std::vector<ProjectWeeklyContext> saveProjectWeeklyContexts(const std::vector<ProjectWeeklyContext>&) override
    {
        refuse();
    }
    void removeProjectWeeklyContext(const QString&, const QUuid&) override { refuse(); }
    WeeklyFeedbackJudgment saveWeeklyFeedbackJudgment(const WeeklyFeedbackJudgment&) override { refuse(); }

private:
    void read(const char* name)
    {
        reads.push_back(QString::fromLatin1(name));
        if (failing)
            throw std::runtime_error("store unreadable");
    }
    [[noreturn]] static void refuse() { throw std::logic_error("the context source only reads"); }
};
