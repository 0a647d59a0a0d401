#include "../timeline/StoreFixture.h"

#include "app/dayplan/DayPlanStore.h"
#include "core/planning/ActionFeedbackCalendar.h"

#include <algorithm>

// The project operations over the real store and a database file: every change is written
// first, and what a new store reads from the file is what the old one showed.

namespace {

class ProjectStore : public StoreOnDisk {
protected:
    void SetUp() override
    {
        start();
        loadToday();
    }

    Theme create(const QString& name, ThemeColorToken color = ThemeColorToken::focus)
    {
        auto theme = store->timeline().createProject(name, color);
        EXPECT_TRUE(theme.has_value()) << name.toStdString();
        return theme.value_or(Theme {});
    }

    const ProjectCatalogRecord* record(const QUuid& id) const
    {
        for (const auto& r : store->projects().projectCatalog()) {
            if (r.id == id)
                return &r;
        }
        return nullptr;
    }

    // Stores the day with the given blocks and shows it again.
    void storeDay(std::vector<TimeBlock> blocks)
    {
        auto day = store->timeline().todayFlow();
        day.blocks = std::move(blocks);
        openRepository()->save(day);
        loadToday();
    }

    ActionTodo todo(const QString& name, std::optional<QUuid> project)
    {
        ActionTodo t;
        t.id = Review::id(name);
        t.title = name;
        t.projectID = project;
        t.address = ActionTodoAddress::day(ActionFeedbackCalendar::dayKey(clock, Review::shanghai()));
        t.createdAt = t.updatedAt = t.stateChangedAt = clock;
        return t;
    }

    void rawSQL(const QString& script)
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(script);
    }

    void failWrites(const QString& table, const QString& action)
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral(
            "CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'disk is full'); END;")
                            .arg(table, action));
    }
};

} // namespace

TEST_F(ProjectStore, LifeOfAProjectIsStoredAndReadBackByANewStore)
{
    const Theme alpha = create(QStringLiteral("Alpha"));
    const Theme gamma = create(QStringLiteral("Gamma"), ThemeColorToken::research);
    ASSERT_NE(record(alpha.id), nullptr);

    TimeBlock shared
        = Review::Block(QStringLiteral("shared"), Review::at(9, 0), Review::at(10, 0)).theme(alpha);
    shared.secondaryProjectAllocation = TimeBlockProjectAllocation { gamma, 0.25 };
    TimeBlock alone
        = Review::Block(QStringLiteral("alone"), Review::at(10, 0), Review::at(11, 0)).theme(alpha);
    storeDay({ shared, alone });
    openRepository()->saveActionTodo(todo(QStringLiteral("write"), alpha.id));
    store->reloadTodosAndReview(Review::shanghai());

    ASSERT_TRUE(store->projects().setProjectName(alpha.id, QStringLiteral("  Beta \n")));
    EXPECT_EQ(record(alpha.id)->name, QStringLiteral("Beta"));
    EXPECT_EQ(shown(alone.id)->theme->name, QStringLiteral("Beta"));

    ASSERT_TRUE(store->projects().setProjectStatus(alpha.id, ProjectLifecycleStatus::ended));
    EXPECT_EQ(record(alpha.id)->status, ProjectLifecycleStatus::ended);
    EXPECT_TRUE(shown(alone.id)->theme->isArchived);
    EXPECT_TRUE(std::none_of(store->projects().direction().directions.begin(), store->projects().direction().directions.end(),
        [&](const Direction& d) { return d.id == alpha.id; }));

    ASSERT_TRUE(store->projects().setProjectStatus(alpha.id, ProjectLifecycleStatus::ongoing));
    EXPECT_FALSE(shown(alone.id)->theme->isArchived);

    ASSERT_TRUE(store->projects().deleteProject(alpha.id));
    EXPECT_EQ(record(alpha.id), nullptr);
    // Memory mirrors what the delete stored.
    ASSERT_TRUE(shown(shared.id)->theme.has_value());
    EXPECT_EQ(shown(shared.id)->theme->id, gamma.id);
    EXPECT_FALSE(shown(shared.id)->secondaryProjectAllocation.has_value());
    EXPECT_FALSE(shown(alone.id)->theme.has_value());
    for (const auto& t : store->dayPlan().actionTodos())
        EXPECT_NE(t.projectID, std::optional<QUuid>(alpha.id));
    EXPECT_TRUE(store->persistenceState().isActive());

    store.reset();
    start();
    loadToday();
    EXPECT_EQ(record(alpha.id), nullptr);
    ASSERT_NE(record(gamma.id), nullptr);
    ASSERT_TRUE(shown(shared.id)->theme.has_value());
    EXPECT_EQ(shown(shared.id)->theme->id, gamma.id);
    EXPECT_FALSE(shown(alone.id)->theme.has_value());
    const auto stored = openRepository()->loadActionTodos();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored.front().projectID.has_value());
}

TEST_F(ProjectStore, ChangesThatChangeNothingWriteNothing)
{
    const Theme alpha = create(QStringLiteral("Alpha"), ThemeColorToken::plum);
    create(QStringLiteral("Other"));
    const QUuid unknown = Review::id(QStringLiteral("nobody"));
    const auto catalogBefore = store->projects().projectCatalog();
    struct Case {
        const char* what;
        std::function<bool()> call;
    };
    const std::vector<Case> cases {
        { "same status", [&] { return store->projects().setProjectStatus(alpha.id, ProjectLifecycleStatus::ongoing); } },
        { "same colour", [&] { return store->projects().setProjectColor(alpha.id, ThemeColorToken::plum); } },
        { "blank name", [&] { return store->projects().setProjectName(alpha.id, QStringLiteral(" \n ")); } },
        { "same name padded", [&] { return store->projects().setProjectName(alpha.id, QStringLiteral(" Alpha ")); } },
        { "unknown status", [&] { return store->projects().setProjectStatus(unknown, ProjectLifecycleStatus::ended); } },
        { "unknown colour", [&] { return store->projects().setProjectColor(unknown, ThemeColorToken::lime); } },
        { "unknown name", [&] { return store->projects().setProjectName(unknown, QStringLiteral("X")); } },
        { "unknown delete", [&] { return store->projects().deleteProject(unknown); } },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(store->projects().projectCatalog(), catalogBefore) << c.what;
        EXPECT_TRUE(store->persistenceState().isActive()) << c.what;
    }
    // Another project's name is not a conflict.
    EXPECT_TRUE(store->projects().setProjectName(alpha.id, QStringLiteral("Other")));
}

TEST_F(ProjectStore, AFailedWriteIsPublishedAndChangesNothingStored)
{
    const Theme alpha = create(QStringLiteral("Alpha"));
    failWrites(QStringLiteral("projects"), QStringLiteral("UPDATE"));
    failWrites(QStringLiteral("projects"), QStringLiteral("DELETE"));
    const auto catalogBefore = store->projects().projectCatalog();
    struct Case {
        const char* what;
        std::function<bool()> call;
    };
    const std::vector<Case> cases {
        { "status", [&] { return store->projects().setProjectStatus(alpha.id, ProjectLifecycleStatus::ended); } },
        { "colour", [&] { return store->projects().setProjectColor(alpha.id, ThemeColorToken::lime); } },
        { "name", [&] { return store->projects().setProjectName(alpha.id, QStringLiteral("Renamed")); } },
        { "delete", [&] { return store->projects().deleteProject(alpha.id); } },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_TRUE(store->persistenceState().isSaveFailed()) << c.what;
        EXPECT_EQ(store->persistenceState().message, QStringLiteral("disk is full")) << c.what;
        EXPECT_EQ(store->projects().projectCatalog(), catalogBefore) << c.what;
    }
    const auto stored = openRepository()->loadProjectCatalog();
    EXPECT_EQ(stored, catalogBefore);
}

TEST_F(ProjectStore, ANewProjectIsOfferedOnlyOnceStored)
{
    failWrites(QStringLiteral("projects"), QStringLiteral("INSERT"));
    const auto directionsBefore = store->projects().direction().directions.size();
    const auto selectionBefore = store->projects().direction().selectedDirectionId;
    const auto themesBefore = store->timeline().todayFlow().themes;
    EXPECT_FALSE(store->timeline().createProject(QStringLiteral("Alpha"), ThemeColorToken::focus).has_value());
    EXPECT_EQ(store->projects().direction().directions.size(), directionsBefore);
    EXPECT_EQ(store->projects().direction().selectedDirectionId, selectionBefore);
    EXPECT_EQ(store->timeline().todayFlow().themes, themesBefore);
    EXPECT_TRUE(store->projects().projectCatalog().empty());
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
}

TEST_F(ProjectStore, DeletingTheSelectedDirectionSelectsTheFirstLeft)
{
    const Theme a = create(QStringLiteral("A"));
    const Theme b = create(QStringLiteral("B"));
    auto direction = store->projects().direction();
    direction.selectedDirectionId = b.id;
    store->projects().setDirection(direction);
    ASSERT_TRUE(store->projects().deleteProject(b.id));
    EXPECT_EQ(store->projects().direction().selectedDirectionId, std::optional<QUuid>(a.id));
    ASSERT_TRUE(store->projects().deleteProject(a.id));
    EXPECT_FALSE(store->projects().direction().selectedDirectionId.has_value());
}

TEST_F(ProjectStore, AFailedDetailLoadKeepsTheLastDetailUntilAnyLoadSucceeds)
{
    const Theme a = create(QStringLiteral("A"));
    const Theme b = create(QStringLiteral("B"));
    ASSERT_TRUE(store->projects().reloadProjectDetail(a.id, std::nullopt, Review::shanghai()));
    ASSERT_TRUE(store->projects().projectDetails().contains(a.id));
    rawSQL(QStringLiteral("ALTER TABLE time_blocks RENAME TO time_blocks_gone;"));
    EXPECT_FALSE(store->projects().reloadProjectDetail(a.id, clock, Review::shanghai()));
    ASSERT_TRUE(store->projects().projectDetailIssue().has_value());
    EXPECT_EQ(store->projects().projectDetailIssue()->projectID, a.id);
    EXPECT_TRUE(store->projects().projectDetails().contains(a.id));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    rawSQL(QStringLiteral("ALTER TABLE time_blocks_gone RENAME TO time_blocks;"));
    EXPECT_TRUE(store->projects().reloadProjectDetail(b.id, clock, Review::shanghai()));
    EXPECT_FALSE(store->projects().projectDetailIssue().has_value());
    EXPECT_TRUE(store->persistenceState().isActive());
}

TEST_F(ProjectStore, WithoutStorageNothingIsAttempted)
{
    store.reset();
    repositoryOpens = false;
    start();
    EXPECT_FALSE(store->projects().persistDirection());
    EXPECT_FALSE(store->timeline().createProject(QStringLiteral("Alpha"), ThemeColorToken::focus).has_value());
    EXPECT_TRUE(store->projects().direction().directions.empty());
    EXPECT_FALSE(
        store->projects().reloadProjectDetail(Review::id(QStringLiteral("x")), std::nullopt, Review::shanghai()));
    EXPECT_TRUE(store->persistenceState().isUnavailable());
}

TEST_F(ProjectStore, ADirectionSaveReportsWhetherItSaved)
{
    create(QStringLiteral("Alpha"));
    EXPECT_TRUE(store->projects().persistDirection());
    failWrites(QStringLiteral("projects"), QStringLiteral("UPDATE"));
    auto direction = store->projects().direction();
    direction.directions.front().name = QStringLiteral("Changed");
    store->projects().setDirection(direction);
    EXPECT_FALSE(store->projects().persistDirection());
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    // Today's projects follow the edit although it is not stored.
    EXPECT_TRUE(std::any_of(store->timeline().todayFlow().themes.begin(), store->timeline().todayFlow().themes.end(),
        [](const Theme& t) { return t.name == QStringLiteral("Changed"); }));
}
