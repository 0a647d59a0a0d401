#include "app/focus/FocusStoreFixture.h"

#include "core/TimeBlockLabel.h"
#include "persistence/SQLiteRow.h"

#include <QSignalSpy>

namespace {

// A store with one direction of each kind, saved once, and writes that can be broken: a
// save that happens shows as saveFailed, one that does not leaves the state active.
class DirectionOperations : public FocusStoreTest {
protected:
    QUuid invest, boundary, life, pending;

    void SetUp() override
    {
        start();
        invest = *store->projects().addDirection(QStringLiteral("Pallamo"), ThemeColorToken::focus, DirectionKind::invest);
        boundary = *store->projects().addDirection(QStringLiteral("娱乐"), ThemeColorToken::deviate, DirectionKind::boundary);
        life = *store->projects().addDirection(QStringLiteral("生活"), ThemeColorToken::rest, DirectionKind::life);
        pending = *store->projects().addDirection(QStringLiteral("未归类"), ThemeColorToken::unconfirmed, DirectionKind::pending);
        ASSERT_TRUE(store->persistenceState().isActive());
    }

    const Direction& direction(const QUuid& id) const
    {
        for (const Direction& d : store->projects().direction().directions) {
            if (d.id == id)
                return d;
        }
        throw std::runtime_error("no such direction");
    }
    static QUuid label(TimeBlockLabel l) { return *stableDirectionLabelID(l); }
    bool saved() const { return !store->persistenceState().isSaveFailed(); }

    std::optional<double> storedIntentionSeconds(const QUuid& directionID, const char* column)
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        std::optional<double> value;
        db.query(QStringLiteral("SELECT %1 FROM intentions WHERE project_id = ?").arg(QLatin1String(column)),
            { Json::uuidText(directionID) }, [&](const SQLiteRow& row) { value = row.real(0); });
        return value;
    }
};

} // namespace

TEST_F(DirectionOperations, OperationsThatDoNotApplyChangeAndSaveNothing)
{
    const QUuid unknown = QUuid::createUuid();
    // A label the user made: listed in the state, but never selectable.
    const QUuid userLabel = QUuid::createUuid();
    auto withUserLabel = store->projects().direction();
    withUserLabel.labels.push_back(DirectionLabel { userLabel, QStringLiteral("我的"), {}, false, true, true, std::nullopt });
    store->projects().setDirection(withUserLabel);
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        { "blank name", [&] { store->projects().renameDirection(invest, QStringLiteral(" \n\t ")); } },
        { "rename unknown", [&] { store->projects().renameDirection(unknown, QStringLiteral("X")); } },
        { "expectation on twice", [&] { store->projects().setDirectionExpectationEnabled(invest, true); } },
        { "expectation off without one", [&] { store->projects().setDirectionExpectationEnabled(life, false); } },
        { "edit a missing expectation",
            [&] { store->projects().updateDirectionExpectation(life, ExpectationPeriod::weekly, 3, ExpectationUnit::minute); } },
        { "edit unknown", [&] { store->projects().updateDirectionExpectation(unknown, ExpectationPeriod::weekly, 3, ExpectationUnit::hour); } },
        { "toggle a user label", [&] { store->projects().toggleDirectionLabel(invest, userLabel); } },
        { "toggle a label id no label has", [&] { store->projects().toggleDirectionLabel(invest, unknown); } },
        { "toggle on unknown direction", [&] { store->projects().toggleDirectionLabel(unknown, label(TimeBlockLabel::coding)); } },
        { "focus switch of a user label", [&] { store->projects().setLabelFocusEligibility(userLabel, false); } },
        { "break switch of an unknown label", [&] { store->projects().setLabelBreakDetectionEligibility(unknown, true); } },
    };
    breakWrites(QStringLiteral("labels"));
    for (const auto& [name, operation] : cases) {
        const auto before = store->projects().direction().toJson();
        operation();
        EXPECT_EQ(store->projects().direction().toJson(), before) << name;
        EXPECT_TRUE(saved()) << name;
    }
    EXPECT_EQ(store->projects().addDirection(QStringLiteral("  "), ThemeColorToken::focus, DirectionKind::invest), std::nullopt);
    EXPECT_TRUE(saved());
}

TEST_F(DirectionOperations, RenameTrimsAndAllowsSharedNames)
{
    store->projects().renameDirection(invest, QStringLiteral("  深度 工作\n"));
    EXPECT_EQ(direction(invest).name, QStringLiteral("深度 工作"));
    store->projects().renameDirection(life, QStringLiteral("深度 工作"));
    EXPECT_EQ(direction(life).name, QStringLiteral("深度 工作"));
    start();
    EXPECT_EQ(direction(invest).name, QStringLiteral("深度 工作"));
}

TEST_F(DirectionOperations, NewDirectionsTakeTheDefaultOfTheirKindAndAreSelectedLast)
{
    ASSERT_TRUE(direction(invest).expectation);
    EXPECT_EQ(*direction(invest).expectation,
        (DirectionExpectation { ExpectationKind::invest, ExpectationPeriod::daily, 1, ExpectationUnit::hour }));
    EXPECT_EQ(direction(boundary).expectation->kind, ExpectationKind::boundary);
    EXPECT_FALSE(direction(life).expectation);
    EXPECT_FALSE(direction(pending).expectation);

    QSignalSpy published(&store->projects(), &ProjectsStore::directionChanged);
    const auto id = store->projects().addDirection(QStringLiteral(" 阅读 "), ThemeColorToken::plum, DirectionKind::invest,
        [] { return QUuid(QStringLiteral("{00000000-0000-4000-8000-0000000000aa}")); });
    ASSERT_EQ(id, QUuid(QStringLiteral("{00000000-0000-4000-8000-0000000000aa}")));
    EXPECT_EQ(published.count(), 3); // list, segment, selection
    EXPECT_EQ(store->projects().direction().directions.back().id, *id);
    EXPECT_EQ(store->projects().direction().directions.back().name, QStringLiteral("阅读"));
    EXPECT_EQ(store->projects().direction().segment, DirectionSegment::directions);
    EXPECT_EQ(store->projects().direction().selectedDirectionId, id);
    EXPECT_EQ(storedIntentionSeconds(*id, "target_seconds"), 3600.0);
}

TEST_F(DirectionOperations, TheExpectationSwitchGivesTheKindsDefaultAndForgetsEdits)
{
    const std::vector<std::pair<QUuid, ExpectationKind>> cases
        = { { boundary, ExpectationKind::boundary }, { life, ExpectationKind::invest }, { pending, ExpectationKind::invest } };
    for (const auto& [id, kind] : cases) {
        store->projects().setDirectionExpectationEnabled(id, false);
        store->projects().setDirectionExpectationEnabled(id, true);
        EXPECT_EQ(*direction(id).expectation,
            (DirectionExpectation { kind, ExpectationPeriod::daily, 1, ExpectationUnit::hour }));
    }
    store->projects().updateDirectionExpectation(invest, ExpectationPeriod::weekly, 30, ExpectationUnit::minute);
    store->projects().setDirectionExpectationEnabled(invest, false);
    EXPECT_FALSE(storedIntentionSeconds(invest, "target_seconds"));
    store->projects().setDirectionExpectationEnabled(invest, true);
    EXPECT_EQ(direction(invest).expectation->value, 1);
    EXPECT_EQ(direction(invest).expectation->period, ExpectationPeriod::daily);
}

TEST_F(DirectionOperations, AnEditKeepsTheKindRaisesNegativesAndStoresSeconds)
{
    store->projects().updateDirectionExpectation(boundary, ExpectationPeriod::weekly, -5, ExpectationUnit::minute);
    EXPECT_EQ(*direction(boundary).expectation,
        (DirectionExpectation { ExpectationKind::boundary, ExpectationPeriod::weekly, 0, ExpectationUnit::minute }));
    store->projects().updateDirectionExpectation(boundary, ExpectationPeriod::weekly, 30, ExpectationUnit::minute);
    EXPECT_EQ(storedIntentionSeconds(boundary, "limit_seconds"), 1800.0);
    EXPECT_FALSE(storedIntentionSeconds(boundary, "target_seconds"));
}

// One huge amount used to make every later save of the direction state fail.
TEST_F(DirectionOperations, AHugeAmountIsStoredAndLaterEditsStillSave)
{
    const std::int64_t huge = 99'999'999'999'999'999;
    store->projects().updateDirectionExpectation(invest, ExpectationPeriod::daily, huge, ExpectationUnit::hour);
    EXPECT_TRUE(saved()) << store->persistenceState().message.toStdString();
    store->projects().renameDirection(life, QStringLiteral("家"));
    EXPECT_TRUE(saved());
    EXPECT_DOUBLE_EQ(*storedIntentionSeconds(invest, "target_seconds"), static_cast<double>(huge) * 3600.0);
    start();
    EXPECT_EQ(direction(invest).expectation->value, huge);
    EXPECT_EQ(direction(life).name, QStringLiteral("家"));
}

// A project change reads the directions back from the file. A new direction whose save failed
// is written before that read, once writing works again, or the change waits: it is never
// dropped from memory while the failure says it is kept.
TEST_F(DirectionOperations, AProjectChangeNeverDropsADirectionWhoseSaveFailed)
{
    const std::vector<std::pair<const char*, std::function<bool()>>> changes = {
        { "colour", [&] { return store->projects().setProjectColor(life, ThemeColorToken::plum); } },
        { "name", [&] { return store->projects().setProjectName(life, QStringLiteral("家务")); } },
        { "status", [&] { return store->projects().setProjectStatus(boundary, ProjectLifecycleStatus::ended); } },
    };
    for (const bool healed : { false, true }) {
        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(testing::Message() << name << (healed ? ", writes work again" : ", writes still fail"));
            start();
            ASSERT_TRUE(store->projects().reloadProjectCatalog());
            breakWrites(QStringLiteral("labels"));
            const auto added
                = store->projects().addDirection(QStringLiteral("写作"), ThemeColorToken::focus, DirectionKind::invest);
            ASSERT_TRUE(added);
            ASSERT_TRUE(store->persistenceState().isSaveFailed());
            if (healed)
                healWrites(QStringLiteral("labels"));
            EXPECT_EQ(change(), healed);
            ASSERT_NO_THROW(direction(*added)) << "dropped from memory";
            EXPECT_EQ(store->hasUnsavedUserEdit(), !healed);
            healWrites(QStringLiteral("labels"));
            if (!healed)
                continue;
            start();
            ASSERT_NO_THROW(direction(*added)) << "never written";
            EXPECT_EQ(direction(*added).name, QStringLiteral("写作"));
            store->projects().renameDirection(*added, QStringLiteral("写作 2"));
            start();
            EXPECT_EQ(std::count_if(store->projects().direction().directions.begin(),
                          store->projects().direction().directions.end(),
                          [&](const Direction& d) { return d.id == *added; }),
                1)
                << "written twice is still one direction";
        }
    }
}

TEST_F(DirectionOperations, ToggleAppendsOrRemovesTheFirstOccurrence)
{
    const QUuid coding = label(TimeBlockLabel::coding), design = label(TimeBlockLabel::design),
                research = label(TimeBlockLabel::research);
    for (const QUuid& id : { coding, design, research })
        store->projects().toggleDirectionLabel(invest, id);
    EXPECT_EQ(direction(invest).labelIds, (std::vector<QUuid> { coding, design, research }));
    store->projects().toggleDirectionLabel(invest, design);
    EXPECT_EQ(direction(invest).labelIds, (std::vector<QUuid> { coding, research }));
    store->projects().toggleDirectionLabel(invest, design);
    EXPECT_EQ(direction(invest).labelIds, (std::vector<QUuid> { coding, research, design }));
    start();
    EXPECT_EQ(direction(invest).labelIds, (std::vector<QUuid> { coding, research, design }));
}

TEST_F(DirectionOperations, AFailedSaveKeepsTheEditUntilALaterSaveSucceeds)
{
    breakWrites(QStringLiteral("labels"));
    store->projects().renameDirection(invest, QStringLiteral("改名"));
    EXPECT_EQ(direction(invest).name, QStringLiteral("改名"));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_FALSE(store->persistenceState().message.isEmpty());
    healWrites(QStringLiteral("labels"));
    store->projects().toggleDirectionLabel(invest, label(TimeBlockLabel::writing));
    EXPECT_TRUE(store->persistenceState().isActive());
    start();
    EXPECT_EQ(direction(invest).name, QStringLiteral("改名"));
}

// As every direction edit: a new direction whose save fails is made, selected and kept in
// memory with the failure published, and the next save of the state writes it to the file.
TEST_F(DirectionOperations, ANewDirectionWhoseSaveFailsIsKeptUntilALaterSaveWritesIt)
{
    const auto before = store->projects().direction();
    breakWrites(QStringLiteral("labels"));
    const auto added = store->projects().addDirection(QStringLiteral("阅读"), ThemeColorToken::plum, DirectionKind::invest);
    ASSERT_TRUE(added);
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_TRUE(store->hasUnsavedUserEdit()) << "quitting now asks";
    EXPECT_EQ(store->projects().direction().directions.size(), before.directions.size() + 1);
    EXPECT_EQ(store->projects().direction().selectedDirectionId, *added);
    EXPECT_EQ(store->projects().direction().segment, DirectionSegment::directions);
    EXPECT_EQ(direction(*added).name, QStringLiteral("阅读"));
    healWrites(QStringLiteral("labels"));
    store->projects().renameDirection(life, QStringLiteral("家"));
    EXPECT_TRUE(store->persistenceState().isActive());
    EXPECT_FALSE(store->hasUnsavedUserEdit());
    start();
    EXPECT_EQ(direction(*added).name, QStringLiteral("阅读"));
    EXPECT_EQ(direction(*added).expectation,
        (DirectionExpectation { ExpectationKind::invest, ExpectationPeriod::daily, 1, ExpectationUnit::hour }));
    EXPECT_EQ(store->projects().direction().directions.size(), before.directions.size() + 1);
}

TEST_F(DirectionOperations, ALabelSwitchSetToItsValueStillSaves)
{
    const QUuid coding = label(TimeBlockLabel::coding);
    const auto current = [&] {
        for (const auto& l : store->projects().direction().labels) {
            if (l.id == coding)
                return l;
        }
        throw std::runtime_error("no label");
    };
    breakWrites(QStringLiteral("labels"));
    store->projects().setLabelFocusEligibility(coding, current().isFocusEligible);
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    healWrites(QStringLiteral("labels"));
    store->projects().setLabelBreakDetectionEligibility(coding, !current().isBreakDetectionEligible);
    EXPECT_TRUE(store->persistenceState().isActive());
    const bool breaks = current().isBreakDetectionEligible;
    start();
    EXPECT_EQ(current().isBreakDetectionEligible, breaks);
}

TEST_F(DirectionOperations, SelectionIsNotStored)
{
    store->projects().selectDirection(life);
    EXPECT_EQ(store->projects().direction().selectedDirectionId, life);
    const QUuid nowhere = QUuid::createUuid();
    store->projects().selectDirection(nowhere);
    EXPECT_EQ(store->projects().direction().selectedDirectionId, nowhere);
}
