#include "RepositoryTestSupport.h"

#include "core/MockDirectionData.h"

#include <limits>

namespace {

QUuid uuid(int n)
{
    return QUuid(QStringLiteral("D2000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

QUuid labelID(TimeBlockLabel label)
{
    return *stableDirectionLabelID(label);
}

Direction direction(int n, const QString& name, DirectionKind kind = DirectionKind::invest)
{
    Direction d;
    d.id = uuid(n);
    d.name = name;
    d.colorToken = ThemeColorToken::research;
    d.kind = kind;
    d.desc = QStringLiteral("about %1").arg(name);
    return d;
}

std::vector<QString> names(const std::vector<Direction>& directions)
{
    std::vector<QString> result;
    for (const auto& d : directions)
        result.push_back(d.name);
    return result;
}

// What the store passes on every load: the built-in labels, no directions.
DirectionViewState loadDefault()
{
    DirectionViewState state;
    state.labels = MockDirectionData::makeLabels();
    return state;
}

class DirectionStorageTest : public RepositoryTest {
protected:
    std::unique_ptr<SQLiteZedeRiviRepository> repository = open();

    DirectionViewState saved(std::vector<Direction> directions)
    {
        DirectionViewState state = loadDefault();
        state.directions = std::move(directions);
        repository->saveDirectionState(state);
        return state;
    }
};

TEST_F(DirectionStorageTest, NewDatabaseStoresTheFixedLabelsAndNoDirection)
{
    const DirectionViewState loaded = repository->loadDirectionState(loadDefault());
    EXPECT_TRUE(loaded.directions.empty());
    EXPECT_EQ(loaded.labels, loadDefault().labels);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM labels WHERE metadata_json LIKE '%isDirectionLabel%'"), 11);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects"), 0);
}

TEST_F(DirectionStorageTest, DirectionsRoundTripWithExpectationsAndOnlyFixedLabelIDs)
{
    Direction invest = direction(1, "Pallamo");
    invest.expectation = DirectionExpectation { ExpectationKind::invest, ExpectationPeriod::daily, 2, ExpectationUnit::hour };
    invest.labelIds = { labelID(TimeBlockLabel::coding), QUuid(QStringLiteral("DA000000-0000-0000-0000-000000000007")),
        uuid(99) };
    invest.actualMinutesToday = 30;
    invest.actualMinutesWeek = 300;
    Direction boundary = direction(2, "Games", DirectionKind::boundary);
    boundary.expectation
        = DirectionExpectation { ExpectationKind::boundary, ExpectationPeriod::weekly, 90, ExpectationUnit::minute };
    Direction pending = direction(3, "Unsorted", DirectionKind::pending);
    pending.pendingCount = 4;
    saved({ invest, boundary, pending });

    EXPECT_EQ(texts("SELECT cadence || ' ' || ifnull(target_seconds, 'NULL') || ' ' || ifnull(limit_seconds, 'NULL')"
                    " FROM intentions ORDER BY cadence"),
        (QStringList { "daily 7200.0 NULL", "weekly NULL 5400.0" }));

    DirectionViewState defaults = loadDefault();
    defaults.selectedDirectionId = uuid(42); // no longer stored
    const DirectionViewState loaded = repository->loadDirectionState(defaults);
    Direction expectedInvest = invest;
    expectedInvest.labelIds = { labelID(TimeBlockLabel::coding) };
    EXPECT_EQ(loaded.directions, (std::vector { expectedInvest, boundary, pending }));
    EXPECT_EQ(loaded.selectedDirectionId, uuid(1));
    EXPECT_EQ(loaded.pendingBlockCount, 4);

    // Turning the expectation off removes its row; saving again without one still works.
    invest.expectation.reset();
    saved({ invest, boundary, pending });
    saved({ invest, boundary, pending });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM intentions"), 1);
}

TEST_F(DirectionStorageTest, OnlyFixedSelectableLabelsAreWrittenAndUnderTheirBuiltInNames)
{
    DirectionViewState state;
    DirectionLabel coding { labelID(TimeBlockLabel::coding), "Dev", "mine", true, false, true, TimeBlockLabel::coding };
    DirectionLabel custom { uuid(50), "Custom", "", false, false, false, std::nullopt };
    DirectionLabel breakLabel { uuid(51), "Break", "", false, false, false, TimeBlockLabel::breakTime };
    DirectionLabel wrongID { uuid(52), "Design copy", "", false, false, false, TimeBlockLabel::design };
    DirectionLabel communication { QUuid(QStringLiteral("DA000000-0000-0000-0000-000000000005")), "c", "", false, false,
        false, std::nullopt };
    state.labels = { coding, custom, breakLabel, wrongID, communication };
    repository->saveDirectionState(state);

    EXPECT_EQ(texts("SELECT name || '|' || system_key || '|' || is_archived || '|' || json_extract(metadata_json,"
                    " '$.description') || '|' || json_extract(metadata_json, '$.sortIndex') FROM labels"
                    " WHERE metadata_json LIKE '%isDirectionLabel%' ORDER BY json_extract(metadata_json, '$.sortIndex')"),
        (QStringList { QString::fromUtf8("开发|Coding|0|编写、审查、调试和运行代码|0"),
            QString::fromUtf8("沟通|Communication|0|消息、邮件和异步沟通|1") }));
}

TEST_F(DirectionStorageTest, LoadRestoresBuiltInLabelsButKeepsTheUsersEligibility)
{
    saved({ direction(1, "P") }); // with no direction the load hands back its default labels
    auto db = raw();
    db->execute("UPDATE labels SET name = 'Renamed', is_archived = 1,"
                " metadata_json = json_set(metadata_json, '$.isFocusEligible', json('false')) WHERE id = ?",
        { Json::uuidText(labelID(TimeBlockLabel::coding)) });
    const auto labels = repository->loadDirectionState(loadDefault()).labels;
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0].name, QString::fromUtf8("开发"));
    EXPECT_FALSE(labels[0].isArchived);
    EXPECT_FALSE(labels[0].isFocusEligible);
    EXPECT_TRUE(labels[0].isBreakDetectionEligible);
}

TEST_F(DirectionStorageTest, DefaultsAreSeededOnlyWhileNoDirectionRowExists)
{
    DirectionViewState defaults = loadDefault();
    defaults.directions = { direction(1, "Seeded") };
    EXPECT_EQ(names(repository->loadDirectionState(defaults).directions), std::vector<QString> { "Seeded" });

    // Archived rows still count: nothing is seeded again and the default comes back.
    raw()->execute("UPDATE projects SET is_archived = 1");
    defaults.directions = { direction(2, "Again") };
    const auto loaded = repository->loadDirectionState(defaults);
    EXPECT_EQ(names(loaded.directions), std::vector<QString> { "Again" }); // the default, unchanged
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects"), 1);

    raw()->executeBatch("DELETE FROM intentions; DELETE FROM projects;");
    repository->loadDirectionState(defaults);
    EXPECT_EQ(texts("SELECT name FROM projects"), QStringList { "Again" });
}

TEST_F(DirectionStorageTest, DirectionsSortByPositionThenNameIgnoringCase)
{
    saved({ direction(1, "c"), direction(2, "a"), direction(3, "B") });
    auto db = raw();
    db->execute("UPDATE projects SET metadata_json = json_set(metadata_json, '$.sortIndex', 5)");
    db->execute("UPDATE projects SET metadata_json = json_remove(metadata_json, '$.sortIndex') WHERE name = 'a'");
    EXPECT_EQ(names(repository->loadDirectionState(loadDefault()).directions), (std::vector<QString> { "B", "c", "a" }));
    db->execute("UPDATE projects SET metadata_json = json_set(metadata_json, '$.sortIndex', 1)");
    EXPECT_EQ(names(repository->loadDirectionState(loadDefault()).directions), (std::vector<QString> { "a", "B", "c" }));
}

TEST_F(DirectionStorageTest, DirectionRowsReadWithTheirFallbacks)
{
    saved({ direction(1, "Teal"), direction(2, "Marker in a value"), direction(3, "Bare") });
    auto db = raw();
    db->execute("UPDATE projects SET color_token = 'teal' WHERE name = 'Teal'");
    db->execute(R"(UPDATE projects SET metadata_json = '{"description":"directionKind"}' WHERE name = 'Marker in a value')");
    db->execute(R"(UPDATE projects SET metadata_json = '{"directionKind":"life"}' WHERE name = 'Bare')");
    const auto directions = repository->loadDirectionState(loadDefault()).directions;
    ASSERT_EQ(names(directions), (std::vector<QString> { "Teal", "Bare" }));
    EXPECT_EQ(directions[0].colorToken, ThemeColorToken::unconfirmed);
    EXPECT_EQ(directions[1].kind, DirectionKind::life);
    EXPECT_EQ(directions[1].desc, "");
    EXPECT_TRUE(directions[1].labelIds.empty());
    EXPECT_EQ(directions[1].actualMinutesWeek, 0);

    db->execute("UPDATE projects SET metadata_json = '{directionKind' WHERE name = 'Bare'");
    EXPECT_THROW(repository->loadDirectionState(loadDefault()), Json::DecodingError);
}

struct ExpectationRowCase {
    const char* name;
    const char* cadence; // nullptr: NULL
    std::optional<double> targetSeconds;
    std::optional<double> limitSeconds;
    DirectionExpectation expected;
};

void PrintTo(const ExpectationRowCase& c, std::ostream* os)
{
    *os << c.name;
}

class DirectionExpectationRowTest : public DirectionStorageTest,
                                    public ::testing::WithParamInterface<ExpectationRowCase> { };

// Without its four metadata values an expectation is rebuilt from the columns, in whole hours.
TEST_P(DirectionExpectationRowTest, ExpectationRebuiltFromColumns)
{
    Direction d = direction(1, "P");
    d.expectation = DirectionExpectation { ExpectationKind::invest, ExpectationPeriod::daily, 1, ExpectationUnit::hour };
    saved({ d });
    const auto& c = GetParam();
    raw()->execute("UPDATE intentions SET cadence = ?, target_seconds = ?, limit_seconds = ?,"
                   " metadata_json = json_remove(metadata_json, '$.unit')",
        { c.cadence ? SQLiteBinding(c.cadence) : SQLiteBinding(), c.targetSeconds, c.limitSeconds });
    const auto directions = repository->loadDirectionState(loadDefault()).directions;
    ASSERT_EQ(directions.size(), 1u);
    EXPECT_EQ(directions[0].expectation, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectionExpectationRowTest,
    ::testing::Values(ExpectationRowCase { "target", "每天", 5400.0, std::nullopt,
                          { ExpectationKind::invest, ExpectationPeriod::daily, 1, ExpectationUnit::hour } },
        ExpectationRowCase { "limit", "daily", std::nullopt, 7200.0,
            { ExpectationKind::boundary, ExpectationPeriod::daily, 2, ExpectationUnit::hour } },
        ExpectationRowCase { "neither", "weekly", std::nullopt, std::nullopt,
            { ExpectationKind::boundary, ExpectationPeriod::weekly, 0, ExpectationUnit::hour } },
        ExpectationRowCase { "otherCadence", "monthly", 3600.0, std::nullopt,
            { ExpectationKind::invest, ExpectationPeriod::weekly, 1, ExpectationUnit::hour } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectionStorageTest, IntentionRowsThatAreNoEnabledExpectationAreIgnoredAndBadOnesFail)
{
    Direction d = direction(1, "P");
    d.expectation = DirectionExpectation { ExpectationKind::invest, ExpectationPeriod::daily, 1, ExpectationUnit::hour };
    saved({ d });
    auto db = raw();
    db->execute("UPDATE intentions SET is_enabled = 0");
    EXPECT_FALSE(repository->loadDirectionState(loadDefault()).directions[0].expectation.has_value());
    db->execute(R"(UPDATE intentions SET is_enabled = 1, metadata_json = '{"kind":"invest","period":"daily","value":1,"unit":"h","isDirectionExpectation":true}')");
    EXPECT_THROW(repository->loadDirectionState(loadDefault()), Json::DecodingError);
}

TEST_F(DirectionStorageTest, LabelRowsReadWithTheirFallbacks)
{
    saved({ direction(1, "P") });
    auto db = raw();
    // No flags: the defaults of the identifier; a false marker still marks the row.
    db->execute(R"(UPDATE labels SET metadata_json = '{"isDirectionLabel":false}', is_archived = 2)");
    db->execute("UPDATE labels SET is_archived = 1 WHERE id = ?", { Json::uuidText(labelID(TimeBlockLabel::writing)) });
    const DirectionViewState noLabels; // nothing to restore
    const auto labels = repository->loadDirectionState(noLabels).labels;
    std::map<QUuid, DirectionLabel> byID;
    for (const auto& label : labels)
        byID[label.id] = label;
    ASSERT_EQ(byID.size(), 11u);
    EXPECT_TRUE(byID[labelID(TimeBlockLabel::coding)].isFocusEligible);
    EXPECT_TRUE(byID[labelID(TimeBlockLabel::research)].isBreakDetectionEligible);
    EXPECT_FALSE(byID[labelID(TimeBlockLabel::design)].isFocusEligible);
    EXPECT_EQ(byID[labelID(TimeBlockLabel::design)].systemLabel, TimeBlockLabel::design);
    EXPECT_FALSE(byID[labelID(TimeBlockLabel::coding)].isArchived);
    EXPECT_TRUE(byID[labelID(TimeBlockLabel::writing)].isArchived);
    // Without a position they sort by name.
    EXPECT_TRUE(std::is_sorted(
        labels.begin(), labels.end(), [](const DirectionLabel& a, const DirectionLabel& b) { return a.name < b.name; }));
}

TEST_F(DirectionStorageTest, FailedSaveKeepsThePreviousState)
{
    saved({ direction(1, "Kept") });
    // The second direction's row is refused after the first one's rename was written.
    raw()->executeBatch("CREATE TRIGGER refuse_refused BEFORE INSERT ON projects WHEN NEW.name = 'Refused'"
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    Direction renamed = direction(1, "Renamed");
    DirectionViewState state = loadDefault();
    state.directions = { renamed, direction(2, "Refused") };
    EXPECT_THROW(repository->saveDirectionState(state), PersistenceError);
    EXPECT_EQ(texts("SELECT name FROM projects"), QStringList { "Kept" });
}

} // namespace

namespace {

TEST_F(DirectionStorageTest, ReadOnlyRepositoryRefusesBothOperationsWithSQLitesError)
{
    saved({ direction(1, "P") });
    auto readOnly = openReadOnly();
    EXPECT_EQ(expectPersistenceError([&] { readOnly->saveDirectionState(loadDefault()); }).errorDescription(),
        "attempt to write a readonly database");
    // Loading writes the defaults first, so it is refused too.
    EXPECT_EQ(expectPersistenceError([&] { readOnly->loadDirectionState(loadDefault()); }).errorDescription(),
        "attempt to write a readonly database");
}

} // namespace
