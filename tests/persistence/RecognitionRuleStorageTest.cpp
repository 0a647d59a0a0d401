#include "RawRowSupport.h"

#include "core/recognition/EventLabelRecognitionRuleCatalog.h"

#include <algorithm>

namespace {

const AppCategoryIdentity editor { EventLabelRecognitionRuleMatchKind::bundle, QStringLiteral("org.example.editor") };

class RecognitionRuleStorageTest : public RawRowTest {
protected:
    std::vector<EventLabelRecognitionRule> sortedCatalog()
    {
        auto rules = EventLabelRecognitionRuleCatalog::rules();
        std::stable_sort(rules.begin(), rules.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        return rules;
    }

    void insertRule(const QString& id, const QString& scope, const QString& specificity,
        const QString& distribution = QStringLiteral("{\"probabilities\":[{\"label\":\"Coding\",\"probability\":1}]}"),
        const QString& patterns = QStringLiteral("[\"x\"]"), const QString& source = QStringLiteral("personalMemory"))
    {
        db->execute("INSERT INTO recognition_rules (id, profile_id, source, match_scope, match_value_json,"
                    " label_probabilities_json, specificity, confidence, support_count, catalog_version, is_enabled,"
                    " created_at, updated_at) VALUES (?, 'local-profile', ?, ?, ?, ?, ?, 0.5, 1, 2, 1, 'c', 'u')",
            { id, source, scope, patterns, distribution, specificity });
    }

    std::vector<QString> loadedIDs()
    {
        std::vector<QString> ids;
        for (const auto& rule : repository->loadRecognitionRules())
            ids.push_back(rule.id);
        return ids;
    }
};

TEST_F(RecognitionRuleStorageTest, FirstLoadStoresTheWholeCatalogAndASecondLoadChangesNothing)
{
    const auto loaded = repository->loadRecognitionRules();
    EXPECT_EQ(loaded, sortedCatalog());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM recognition_rules WHERE profile_id IS NULL"),
        static_cast<std::int64_t>(EventLabelRecognitionRuleCatalog::rules().size()));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM recognition_rules WHERE profile_id IS NOT NULL"), 0);

    const QStringList before = texts("SELECT id || created_at || updated_at FROM recognition_rules ORDER BY id");
    clock = clock.addSecs(3600);
    EXPECT_EQ(repository->loadRecognitionRules(), loaded);
    EXPECT_EQ(texts("SELECT id || created_at || updated_at FROM recognition_rules ORDER BY id"), before);
}

TEST_F(RecognitionRuleStorageTest, ANewerCatalogReplacesPatternsButKeepsWhatTheUserSwitchedOff)
{
    const auto catalog = sortedCatalog();
    ASSERT_GE(catalog.size(), 2u);
    repository->loadRecognitionRules();
    const QString older = catalog[0].id;
    const QString newer = catalog[1].id;
    db->execute("UPDATE recognition_rules SET is_enabled = 0, catalog_version = 0, match_value_json = '[\"old\"]',"
                " support_count = 42, confidence = 0.01 WHERE id = ?",
        { older });
    db->execute("UPDATE recognition_rules SET catalog_version = 99, match_value_json = '[\"mine\"]' WHERE id = ?",
        { newer });

    const auto loaded = repository->loadRecognitionRules();
    EventLabelRecognitionRule expectedOlder = catalog[0];
    expectedOlder.isEnabled = false;
    expectedOlder.supportCount = 42;
    EXPECT_EQ(loaded[0], expectedOlder);
    EXPECT_EQ(loaded[1].matcher.patterns, QStringList { "mine" });
    EXPECT_EQ(loaded[1].catalogVersion, 99);
}

TEST_F(RecognitionRuleStorageTest, RowsThatDoNotFormARuleAreSkipped)
{
    insertRule("z.ok", "app", "app");
    insertRule("z.kind-mismatch", "app", "title");
    insertRule("z.empty-distribution", "app", "app", "{\"probabilities\":[]}");
    insertRule("z.only-unselectable", "app", "app", "{\"probabilities\":[{\"label\":\"Unclear\",\"probability\":1}]}");
    insertRule("z.unknown-scope", "window", "app");
    insertRule("z.unknown-specificity", "app", "fuzzy");
    insertRule("z.unknown-source", "app", "app", "{\"probabilities\":[{\"label\":\"Coding\",\"probability\":1}]}",
        "[\"x\"]", "oracle");
    insertRule("   ", "app", "app");

    auto ids = loadedIDs();
    std::erase_if(ids, [](const QString& id) { return !id.startsWith("z."); });
    EXPECT_EQ(ids, std::vector<QString> { "z.ok" });
}

TEST_F(RecognitionRuleStorageTest, UnreadableRuleJSONFailsTheWholeLoad)
{
    insertRule("z.bad-patterns", "app", "app", "{\"probabilities\":[]}", "[\"x\",");
    EXPECT_THROW(repository->loadRecognitionRules(), Json::DecodingError);
    db->execute("UPDATE recognition_rules SET match_value_json = '[1]' WHERE id = 'z.bad-patterns'");
    EXPECT_THROW(repository->loadRecognitionRules(), Json::DecodingError);
    db->execute("UPDATE recognition_rules SET match_value_json = '[\"x\"]',"
                " label_probabilities_json = '{\"probabilities\":[{\"label\":\"Knitting\",\"probability\":1}]}'"
                " WHERE id = 'z.bad-patterns'");
    EXPECT_THROW(repository->loadRecognitionRules(), Json::DecodingError);
}

TEST_F(RecognitionRuleStorageTest, RuleJSONThatIsNotUTF8FailsAsMetadata)
{
    insertRule("z.bad-bytes", "app", "app", "{\"probabilities\":[]}", "[\"x\"]");
    for (const char* column : { "match_value_json", "label_probabilities_json" }) {
        SCOPED_TRACE(column);
        db->execute(QStringLiteral("UPDATE recognition_rules SET %1 = CAST(X'7B22FF227D' AS TEXT) WHERE id = 'z.bad-bytes'")
                        .arg(QLatin1String(column)));
        EXPECT_EQ(expectPersistenceError([&] { repository->loadRecognitionRules(); }),
            PersistenceError::invalidMetadata("Metadata is not UTF-8."));
        db->execute("UPDATE recognition_rules SET match_value_json = '[\"x\"]', label_probabilities_json ="
                    " '{\"probabilities\":[]}' WHERE id = 'z.bad-bytes'");
    }
}

TEST_F(RecognitionRuleStorageTest, PersonalCategoryIsOneRowPerIdentityThatCanBeChangedAndCleared)
{
    const QString id = editor.personalRuleID();
    repository->savePersonalAppCategory(TimeBlockLabel::coding, editor);
    const QString created = at(clock);
    db->execute("UPDATE recognition_rules SET is_enabled = 0, last_used_at = 'used' WHERE id = ?", { id });
    clock = clock.addSecs(60);
    repository->savePersonalAppCategory(TimeBlockLabel::writing, editor);

    EXPECT_EQ(texts("SELECT profile_id || '|' || source || '|' || match_scope || '|' || match_value_json || '|'"
                    " || specificity || '|' || is_enabled || '|' || last_used_at || '|' || created_at || '|' || updated_at"
                    " FROM recognition_rules WHERE profile_id IS NOT NULL"),
        QStringList { "local-profile|personalMemory|bundle|[\"org.example.editor\"]|bundle|1|used|" + created + "|"
            + at(clock) });
    const auto rules = repository->loadRecognitionRules();
    const auto personal = std::find_if(rules.begin(), rules.end(), [&](const auto& rule) { return rule.id == id; });
    ASSERT_NE(personal, rules.end());
    EXPECT_EQ(*personal, *editor.personalRule(TimeBlockLabel::writing));

    repository->savePersonalAppCategory(std::nullopt, editor);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM recognition_rules WHERE id = ?", { id }), 0);
    EXPECT_NO_THROW(repository->savePersonalAppCategory(std::nullopt, editor));
}

TEST_F(RecognitionRuleStorageTest, CategoriesThatCannotBeStoredAreRefusedBeforeAnythingIsWritten)
{
    for (const TimeBlockLabel label : { TimeBlockLabel::unclear, TimeBlockLabel::breakTime }) {
        EXPECT_EQ(expectPersistenceError([&] { repository->savePersonalAppCategory(label, editor); }),
            PersistenceError::invalidMetadata("App category must use a selectable Label."));
    }
    const QStringList profile = texts("SELECT updated_at FROM profiles");
    clock = clock.addSecs(60);
    const AppCategoryIdentity blank { EventLabelRecognitionRuleMatchKind::app, QStringLiteral("   ") };
    EXPECT_EQ(expectPersistenceError([&] { repository->savePersonalAppCategory(TimeBlockLabel::coding, blank); }),
        PersistenceError::invalidMetadata("App category requires a stable App identity."));
    EXPECT_EQ(texts("SELECT updated_at FROM profiles"), profile);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM recognition_rules"), 0);
}

TEST_F(RecognitionRuleStorageTest, ReadOnlyRepositoryReadsWithoutSeedingAndRefusesCategories)
{
    insertRule("z.ok", "app", "app");
    const auto readOnly = openReadOnly();
    EXPECT_EQ(readOnly->loadRecognitionRules().size(), 1u);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM recognition_rules"), 1);
    EXPECT_EQ(expectPersistenceError([&] { readOnly->savePersonalAppCategory(TimeBlockLabel::coding, editor); }),
        PersistenceError::sqlite("Read-only repository cannot save an App category."));
}

// --- correction found ---------------------------------------------------------------

class CorrectionSignalStorageTest : public RawRowTest {
protected:
    const QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(2, 0), Qt::UTC);
    const QString rename = QString::fromUtf8("改名");
    const QString confirm = QString::fromUtf8("确认");

    void SetUp() override
    {
        RawRowTest::SetUp();
        insertProject(uuid('A', 1), QString::fromUtf8("写作"), "{}");
    }

    BlockRow edited(int n, int minutesUpdated, QJsonArray evidence)
    {
        return { .id = uuid('B', n), .project = uuid('A', 1), .start = start.addSecs(n * 3600),
            .end = start.addSecs(n * 3600 + 1800), .edited = true, .evidence = std::move(evidence),
            .updatedAt = at(start.addSecs(minutesUpdated * 60)), .title = QStringLiteral("block %1").arg(n) };
    }

    std::vector<TimeBlockCorrectionSignal> load(std::int64_t limit = 100, QDateTime since = {})
    {
        return repository->loadCorrectionSignals(since.isValid() ? since : start.addDays(-14), limit);
    }
};

TEST_F(CorrectionSignalStorageTest, EachCorrectionLineOfAnEditedBlockIsASignalAtTheBlocksUpdateTime)
{
    QJsonArray evidence { correction(1, rename, QStringLiteral("old -> new")),
        QJsonObject { { "id", text(uuid('E', 9)) }, { "kind", "app" }, { "title", rename } },
        correction(2, QStringLiteral("not a correction"), std::nullopt), correction(3, confirm, std::nullopt) };
    insertBlock(edited(1, 90, evidence));
    BlockRow generated = edited(2, 120, evidence);
    generated.edited = false;
    insertBlock(generated);

    const auto found = load();
    ASSERT_EQ(found.size(), 2u);
    const TimeBlockCorrectionSignal expected { uuid('E', 1), start.addSecs(90 * 60), uuid('B', 1),
        TimeBlockCorrectionKind::rename, "block 1", QStringLiteral("old"), QStringLiteral("new"),
        QString::fromUtf8("写作"), TimeBlockLabel::coding, start.addSecs(3600), start.addSecs(3600 + 1800) };
    EXPECT_EQ(found[0], expected);
    EXPECT_EQ(found[1].id, uuid('E', 3));
    EXPECT_EQ(found[1].kind, TimeBlockCorrectionKind::confirm);
    EXPECT_EQ(found[1].happenedAt, expected.happenedAt);
    EXPECT_FALSE(found[1].beforeValue.has_value());
    EXPECT_FALSE(found[1].afterValue.has_value());
}

TEST_F(CorrectionSignalStorageTest, DetailSplitsIntoBeforeAndAfterOnlyAroundExactlyOneSeparator)
{
    struct Case {
        std::optional<QString> detail;
        std::optional<QString> before;
        std::optional<QString> after;
    };
    const std::vector<Case> cases {
        { "Coding -> Writing", "Coding", "Writing" },
        { " a  ->  b ", " a ", " b " },
        { "a -> ", "a", "" },
        { "Writing", std::nullopt, "Writing" },
        { "a -> b -> c", std::nullopt, "a -> b -> c" },
        { "a->b", std::nullopt, "a->b" },
        { "", std::nullopt, std::nullopt },
        { std::nullopt, std::nullopt, std::nullopt },
    };
    QJsonArray evidence;
    for (size_t i = 0; i < cases.size(); ++i)
        evidence.append(correction(static_cast<int>(i), rename, cases[i].detail));
    insertBlock(edited(1, 10, evidence));

    const auto found = load();
    ASSERT_EQ(found.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(found[i].beforeValue, cases[i].before) << i;
        EXPECT_EQ(found[i].afterValue, cases[i].after) << i;
    }
}

TEST_F(CorrectionSignalStorageTest, SignalsAreNewestFirstFromSinceOnAndCutToTheLimit)
{
    insertBlock(edited(1, 10, { correction(1, rename, "a"), correction(2, confirm, std::nullopt) }));
    insertBlock(edited(2, 30, { correction(3, rename, "b") }));
    insertBlock(edited(3, 5, { correction(4, rename, "c") }));
    // Without a project, and with a label the labeller no longer knows.
    BlockRow orphan = edited(4, 20, { correction(5, rename, "d") });
    orphan.project.reset();
    orphan.label = "Knitting";
    insertBlock(orphan);

    auto ids = [](const std::vector<TimeBlockCorrectionSignal>& found) {
        std::vector<QUuid> result;
        for (const auto& s : found)
            result.push_back(s.id);
        return result;
    };
    EXPECT_EQ(ids(load()), (std::vector { uuid('E', 3), uuid('E', 5), uuid('E', 1), uuid('E', 2), uuid('E', 4) }));
    EXPECT_EQ(ids(load(3)), (std::vector { uuid('E', 3), uuid('E', 5), uuid('E', 1) }));
    EXPECT_TRUE(load(0).empty());
    EXPECT_TRUE(load(-5).empty());
    // `since` is inclusive.
    EXPECT_EQ(ids(load(100, start.addSecs(20 * 60))), (std::vector { uuid('E', 3), uuid('E', 5) }));

    const auto found = load();
    EXPECT_FALSE(found[1].themeName.has_value());
    EXPECT_FALSE(found[1].label.has_value());
}

TEST_F(CorrectionSignalStorageTest, UnreadableMetadataOrTimesFailTheWholeLoad)
{
    insertBlock(edited(1, 10, { correction(1, rename, "a") }));
    BlockRow broken = edited(2, 20, {});
    broken.metadataText = QStringLiteral("{\"evidence\":[{\"id\":\"x\"}]}");
    insertBlock(broken);
    EXPECT_THROW(load(), Json::DecodingError);

    db->execute("UPDATE time_blocks SET metadata_json = ? WHERE id = ?",
        { QString::fromUtf8("{\"evidence\":[],\"statusText\":\"\",\"confirmationOptions\":[]}"), text(uuid('B', 2)) });
    db->execute("UPDATE time_blocks SET end_at = '2025-03-01' WHERE id = ?", { text(uuid('B', 2)) });
    EXPECT_EQ(expectPersistenceError([&] { load(); }), PersistenceError::invalidDate("2025-03-01"));

    // Rows that are not edited are never read.
    db->execute("UPDATE time_blocks SET is_user_edited = 0, metadata_json = 'x' WHERE id = ?", { text(uuid('B', 2)) });
    EXPECT_EQ(load().size(), 1u);
}

} // namespace
