#include "RepositoryTestSupport.h"

#include "core/DefaultThemes.h"

namespace {

// Asia/Shanghai: the day of 1 March runs from 28 Feb 19:00 UTC to 1 Mar 19:00 UTC.
const QDateTime dayStart = QDateTime(QDate(2025, 2, 28), QTime(19, 0), Qt::UTC);
const QDateTime dayEnd = QDateTime(QDate(2025, 3, 1), QTime(19, 0), Qt::UTC);
const QDateTime noon = QDateTime(QDate(2025, 3, 1), QTime(4, 0), Qt::UTC);

QUuid uuid(int n)
{
    return QUuid(QStringLiteral("B0000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

const Theme projectP { QUuid("{A1000000-0000-0000-0000-000000000001}"), "P", ThemeColorToken::focus, false };
const Theme projectQ { QUuid("{A1000000-0000-0000-0000-000000000002}"), "Q", ThemeColorToken::plum, false };

TimeBlock block(int n, QDateTime start, std::optional<QDateTime> end, bool edited = false)
{
    TimeBlock b;
    b.id = uuid(n);
    b.startAt = start;
    b.endAt = end;
    b.title = QStringLiteral("block %1").arg(n);
    b.label = TimeBlockLabel::coding;
    b.state = TimeBlockState::needsConfirmation;
    b.confidence = ConfidenceLevel::medium;
    b.isUserEdited = edited;
    b.statusText = QStringLiteral("待确认");
    return b;
}

// Collects what the store logs while it lives.
class LogCapture {
public:
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    static inline QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (QString::fromUtf8(context.category ? context.category : "").startsWith("com.rostelm.keltari.persistence"))
            lines << message;
    }
    QtMessageHandler previous = nullptr;
};

std::vector<QUuid> ids(const std::vector<TimeBlock>& blocks)
{
    std::vector<QUuid> result;
    for (const auto& b : blocks)
        result.push_back(b.id);
    return result;
}

class BlockStorageTest : public RepositoryTest {
protected:
    std::unique_ptr<SQLiteZedeRiviRepository> repository = open();

    TodayZedeRiviViewState day(std::vector<TimeBlock> blocks = {})
    {
        TodayZedeRiviViewState state;
        state.date = noon;
        state.now = noon;
        state.themes = { projectP, projectQ };
        state.blocks = std::move(blocks);
        return state;
    }

    std::vector<TimeBlock> storedDay() { return repository->loadTimeBlocks(dayStart.addDays(-2), dayEnd.addDays(2)); }
};

TEST_F(BlockStorageTest, FirstLoadStoresDefaultsAndReturnsTheDefaultUnchanged)
{
    TodayZedeRiviViewState state = day({ block(1, noon, noon.addSecs(60)) });
    state.themes = DefaultTodayData::themes();
    state.selectedBlockId = uuid(1);
    const auto loaded = repository->loadTodayFlow(state);
    EXPECT_EQ(loaded.blocks, state.blocks);
    EXPECT_EQ(loaded.selectedBlockId, uuid(1));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects"), static_cast<std::int64_t>(DefaultTodayData::themes().size()));
    EXPECT_EQ(texts("SELECT id FROM labels ORDER BY rowid"),
        (QStringList { "system-Coding", "system-Design", "system-Research", "system-Writing", "system-Planning",
            "system-Communication", "system-Meeting", "system-Admin", "system-Marketing", "system-Entertainment",
            "system-Personal" }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM time_blocks"), 0);
}

TEST_F(BlockStorageTest, TodayLoadsTheBlocksThatStartInTheDayInStartOrder)
{
    repository->save(day({ block(3, noon.addSecs(600), noon.addSecs(900)), block(1, dayStart, noon),
        block(2, noon, noon.addSecs(600)) }));
    // Before 03:00 belongs to the day before.
    repository->replaceGeneratedBlocks({}, { block(9, dayStart.addSecs(-60), dayStart.addSecs(60)) });
    TodayZedeRiviViewState state = day();
    state.selectedBlockId = uuid(2);
    auto loaded = repository->loadTodayFlow(state);
    EXPECT_EQ(ids(loaded.blocks), (std::vector { uuid(1), uuid(2), uuid(3) }));
    EXPECT_EQ(loaded.selectedBlockId, uuid(2));
    state.selectedBlockId = uuid(9);
    EXPECT_FALSE(repository->loadTodayFlow(state).selectedBlockId.has_value());
}

TEST_F(BlockStorageTest, EveryFieldRoundTripsAndNestedDatesLoseTheirFraction)
{
    TimeBlock full = block(1, noon.addMSecs(250), noon.addSecs(3600).addMSecs(750), true);
    full.theme = projectP;
    full.secondaryProjectAllocation = TimeBlockProjectAllocation { projectQ, 0.25 };
    full.secondaryLabel = TimeBlockLabel::meeting;
    full.state = TimeBlockState::deviated;
    full.confidence = ConfidenceLevel::high;
    full.evidence = { { uuid(50), EvidenceKind::app, "Terminal", QStringLiteral("12 min"), 720.0 } };
    full.note = QStringLiteral("note");
    full.confirmationOptions = { "a", "b" };
    full.confirmationResult = QStringLiteral("a");
    full.customLabel = TimeBlockCustomLabel { uuid(60), QStringLiteral("深度工作") };
    full.userNote = QStringLiteral("想法");
    TimeBlock merged = block(2, noon.addMSecs(5600), noon.addSecs(60));
    full.recoverableMergeBlocks = std::vector { merged };
    repository->save(day({ full }));

    const auto loaded = repository->loadTimeBlock(full.id);
    ASSERT_TRUE(loaded.has_value());
    TimeBlock expected = full;
    expected.recoverableMergeBlocks->front().startAt = noon.addSecs(5);
    EXPECT_EQ(*loaded, expected);
    EXPECT_EQ(texts("SELECT block_type || ' ' || source || ' ' || evidence_summary_json FROM time_blocks"),
        QStringList { "time_block user_edited [\"Terminal\"]" });
}

struct ShareCase {
    double fraction;
    std::optional<double> stored;
};

void PrintTo(const ShareCase& c, std::ostream* os)
{
    *os << c.fraction;
}

class BlockShareTest : public BlockStorageTest, public ::testing::WithParamInterface<ShareCase> { };

TEST_P(BlockShareTest, SecondaryShareIsStoredOnlyThroughItsNormalizedForm)
{
    TimeBlock b = block(1, noon, noon.addSecs(60));
    b.theme = projectP;
    b.secondaryProjectAllocation = TimeBlockProjectAllocation { projectQ, GetParam().fraction };
    repository->save(day({ b }));
    const auto loaded = storedDay();
    ASSERT_EQ(loaded.size(), 1u);
    if (GetParam().stored) {
        ASSERT_TRUE(loaded[0].secondaryProjectAllocation.has_value());
        EXPECT_EQ(loaded[0].secondaryProjectAllocation->fraction, *GetParam().stored);
    } else {
        EXPECT_FALSE(loaded[0].secondaryProjectAllocation.has_value());
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM time_blocks WHERE json_extract(metadata_json, '$.secondaryProjectID')"
                         " IS NOT NULL"),
            0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockShareTest,
    ::testing::Values(ShareCase { 1.0, std::nullopt }, ShareCase { 0.0, std::nullopt }, ShareCase { 0.995, 0.99 },
        ShareCase { 0.5, 0.5 }));

struct OverlapCase {
    const char* name;
    QDateTime start;
    std::optional<QDateTime> end;
    bool returned;
};

void PrintTo(const OverlapCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlockOverlapTest : public BlockStorageTest, public ::testing::WithParamInterface<OverlapCase> { };

TEST_P(BlockOverlapTest, RangeLoadReturnsBlocksThatOverlap)
{
    const QDateTime from = noon;
    const QDateTime to = noon.addSecs(3600);
    repository->replaceGeneratedBlocks({}, { block(1, GetParam().start, GetParam().end) });
    EXPECT_EQ(repository->loadTimeBlocks(from, to).size(), GetParam().returned ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockOverlapTest,
    ::testing::Values(OverlapCase { "acrossTheStart", noon.addSecs(-1), noon.addSecs(60), true },
        OverlapCase { "openFromBefore", noon.addSecs(-60), std::nullopt, false },
        OverlapCase { "openInside", noon.addSecs(60), std::nullopt, true },
        OverlapCase { "endsAtFrom", noon.addSecs(-60), noon, false },
        OverlapCase { "startsAtTo", noon.addSecs(3600), noon.addSecs(3700), false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockStorageTest, GeneratedSaveKeepsWhatTheUserChoseOnEditedBlocks)
{
    TimeBlock edited = block(1, noon, noon.addSecs(600), true);
    edited.theme = projectP;
    edited.title = QStringLiteral("mine");
    repository->save(day({ edited, block(2, noon.addSecs(600), noon.addSecs(900)) }));
    const QString updatedBefore = texts("SELECT updated_at FROM time_blocks WHERE id = ?", { Json::uuidText(uuid(1)) })[0];

    clock = clock.addSecs(90);
    TimeBlock regenerated = edited;
    regenerated.title = QStringLiteral("generated title");
    regenerated.theme = projectQ;
    regenerated.startAt = noon.addSecs(30);
    regenerated.endAt = noon.addSecs(700);
    regenerated.state = TimeBlockState::confirmed;
    regenerated.confidence = ConfidenceLevel::high;
    regenerated.note = QStringLiteral("new metadata");
    // Block 2 is gone from the draft; block 3 is new; block 4 says edited but has no row.
    repository->saveGeneratedDraft(
        day({ regenerated, block(3, noon.addSecs(900), noon.addSecs(1200)), block(4, noon.addSecs(1300), {}, true) }));

    const auto loaded = storedDay();
    ASSERT_EQ(ids(loaded), (std::vector { uuid(1), uuid(3) }));
    EXPECT_EQ(loaded[0].title, "mine");
    EXPECT_EQ(loaded[0].theme, projectP);
    EXPECT_EQ(loaded[0].startAt, noon.addSecs(30));
    EXPECT_EQ(loaded[0].endAt, noon.addSecs(700));
    EXPECT_EQ(loaded[0].state, TimeBlockState::confirmed);
    EXPECT_EQ(loaded[0].confidence, ConfidenceLevel::high);
    EXPECT_EQ(loaded[0].note, "new metadata");
    EXPECT_NE(texts("SELECT updated_at FROM time_blocks WHERE id = ?", { Json::uuidText(uuid(1)) })[0], updatedBefore);
}

TEST_F(BlockStorageTest, GeneratedSaveSurvivesIdentifiersThatAreStoredElsewhere)
{
    // An edited row and a generated row of yesterday carry identifiers the new draft reuses.
    TimeBlock edited = block(1, noon, noon.addSecs(600), true);
    edited.title = QStringLiteral("mine");
    repository->save(day({ edited }));
    repository->replaceGeneratedBlocks({}, { block(2, dayStart.addSecs(-7200), dayStart.addSecs(-3600)) });

    const auto draft
        = day({ block(1, noon, noon.addSecs(600)), block(2, noon.addSecs(600), noon.addSecs(900)),
            block(3, noon.addSecs(900), noon.addSecs(1000)), block(3, noon.addSecs(1000), noon.addSecs(1100)) });
    repository->saveGeneratedDraft(draft);
    repository->saveGeneratedDraft(draft); // and again: it keeps working

    const auto loaded = storedDay();
    ASSERT_EQ(ids(loaded), (std::vector { uuid(1), uuid(2), uuid(3) }));
    EXPECT_EQ(loaded[0].title, "mine");
    EXPECT_TRUE(loaded[0].isUserEdited);
    EXPECT_EQ(loaded[1].startAt, noon.addSecs(600)); // moved into this day, stored once
    EXPECT_EQ(loaded[2].endAt, noon.addSecs(1000));
}

TEST_F(BlockStorageTest, WritesThatMatchNoRowSucceedAndSayWhyInOneLine)
{
    repository->save(day({ block(1, noon, noon.addSecs(60), true), block(2, noon.addSecs(60), noon.addSecs(120)) }));
    LogCapture capture;
    LogCapture::lines.clear();
    repository->updateTimeBlock(block(8, noon, noon.addSecs(10)));
    repository->saveGeneratedDraft(day({ block(1, noon, noon.addSecs(90), true), block(9, noon, noon.addSecs(5), true),
        block(2, noon.addSecs(60), noon.addSecs(120)), block(2, noon.addSecs(120), noon.addSecs(180)) }));
    EXPECT_EQ(LogCapture::lines,
        (QStringList { "block_update=unchanged reason=no_row block=B0000000-0000-0000-0000-000000000008",
            "generated_save=skipped reason=duplicate_in_draft block=B0000000-0000-0000-0000-000000000002",
            "generated_save=unchanged reason=no_edited_row block=B0000000-0000-0000-0000-000000000009" }));
    EXPECT_EQ(ids(storedDay()), (std::vector { uuid(1), uuid(2) }));
}

TEST_F(BlockStorageTest, ReviewedSaveReplacesTheWholeDay)
{
    repository->save(day({ block(1, noon, noon.addSecs(60), true), block(2, noon.addSecs(60), noon.addSecs(120)) }));
    TodayZedeRiviViewState yesterday = day({ block(5, noon.addDays(-1), noon.addDays(-1).addSecs(60)) });
    yesterday.date = noon.addDays(-1);
    repository->save(yesterday);

    // Block 5 moves from yesterday into today.
    repository->save(day({ block(5, noon.addSecs(500), noon.addSecs(560)) }));
    const auto loaded = storedDay();
    ASSERT_EQ(ids(loaded), std::vector { uuid(5) });
    EXPECT_EQ(loaded[0].startAt, noon.addSecs(500));

    repository->save(day({}));
    EXPECT_TRUE(storedDay().empty());
}

TEST_F(BlockStorageTest, FailedSaveLeavesTheStoredDayIntact)
{
    repository->save(day({ block(1, noon, noon.addSecs(60)) }));
    TimeBlock unknownProject = block(2, noon, noon.addSecs(60));
    unknownProject.theme = Theme { uuid(77), "not in themes", ThemeColorToken::lime, false };
    EXPECT_THROW(repository->save(day({ block(3, noon, noon.addSecs(30)), unknownProject })), PersistenceError);
    EXPECT_EQ(ids(storedDay()), std::vector { uuid(1) });
}

TEST_F(BlockStorageTest, UpdateRewritesOneBlockAndIgnoresUnknownOnes)
{
    repository->save(day({ block(1, noon, noon.addSecs(60)) }));
    TimeBlock changed = block(1, noon, noon.addSecs(90), true);
    changed.title = QStringLiteral("renamed");
    changed.theme = Theme { uuid(70), "new project", ThemeColorToken::orange, false };
    changed.userNote = QStringLiteral("note");
    repository->updateTimeBlock(changed);
    EXPECT_EQ(storedDay(), std::vector { changed });

    repository->updateTimeBlock(block(8, noon, noon.addSecs(10)));
    EXPECT_EQ(storedDay().size(), 1u);
}

TEST_F(BlockStorageTest, NotedBlocksNewestFirstAndBlankNotesLeftOut)
{
    std::vector<TimeBlock> blocks;
    for (int i = 1; i <= 4; ++i) {
        TimeBlock b = block(i, noon.addSecs(i * 600), noon.addSecs(i * 600 + 300));
        b.userNote = i == 3 ? QStringLiteral("   \n") : QStringLiteral("note %1").arg(i);
        blocks.push_back(b);
    }
    // A noted block of zero length is found too.
    TimeBlock point = block(5, noon.addSecs(100), noon.addSecs(100));
    point.userNote = QStringLiteral("at a moment");
    blocks.push_back(point);
    repository->save(day(blocks));

    EXPECT_EQ(ids(repository->loadTimeBlocksWithUserNotes(10)), (std::vector { uuid(4), uuid(2), uuid(1), uuid(5) }));
    EXPECT_EQ(ids(repository->loadTimeBlocksWithUserNotes(2)), (std::vector { uuid(4), uuid(2) }));
    EXPECT_TRUE(repository->loadTimeBlocksWithUserNotes(0).empty());
    EXPECT_TRUE(repository->loadTimeBlocksWithUserNotes(-3).empty());
    ASSERT_TRUE(repository->loadTimeBlock(uuid(5)).has_value());
    EXPECT_FALSE(repository->loadTimeBlock(uuid(99)).has_value());
}

TEST_F(BlockStorageTest, RowReaderFallsBackOnUnknownValues)
{
    TimeBlock b = block(1, noon, noon.addSecs(60), true);
    b.secondaryLabel = TimeBlockLabel::design;
    repository->save(day({ b }));
    raw()->execute("UPDATE time_blocks SET label = 'coding', secondary_label = 'Nope', status = 'archived',"
                   " confidence = 'HIGH', is_user_edited = 2, project_id = NULL");
    const auto loaded = storedDay();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].label, TimeBlockLabel::unclear);
    EXPECT_FALSE(loaded[0].secondaryLabel.has_value());
    EXPECT_EQ(loaded[0].state, TimeBlockState::needsConfirmation);
    EXPECT_EQ(loaded[0].confidence, ConfidenceLevel::low);
    EXPECT_FALSE(loaded[0].isUserEdited);
}

TEST_F(BlockStorageTest, UnreadableMetadataFailsTheLoadUnlessTheRowIsSkippedFirst)
{
    repository->save(day({ block(1, noon, noon.addSecs(60)), block(2, noon.addSecs(60), noon.addSecs(120)) }));
    auto db = raw();
    db->execute(R"(UPDATE time_blocks SET metadata_json = '{"evidence":[],"confirmationOptions":[]}' WHERE id = ?)",
        { Json::uuidText(uuid(2)) });
    EXPECT_THROW(repository->loadTimeBlocks(dayStart, dayEnd), Json::DecodingError);
    db->execute(R"(UPDATE time_blocks SET metadata_json = '{"evidence":[],"statusText":"","confirmationOptions":[]}')");
    const auto loaded = repository->loadTimeBlocks(dayStart, dayEnd);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_FALSE(loaded[1].note.has_value());
    // A row that is skipped (its id is no UUID) is skipped before its metadata is read.
    db->execute("UPDATE time_blocks SET id = 'not-a-uuid', metadata_json = '{' WHERE id = ?",
        { Json::uuidText(uuid(1)) });
    EXPECT_EQ(repository->loadTimeBlocks(dayStart, dayEnd).size(), 1u);
    db->execute("UPDATE time_blocks SET end_at = '2025-03-01T05:00:00Z' WHERE id = ?", { Json::uuidText(uuid(2)) });
    EXPECT_EQ(expectPersistenceError([&] { repository->loadTimeBlocks(dayStart, dayEnd); }).kind(),
        PersistenceError::Kind::invalidDate);
}

TEST_F(BlockStorageTest, CustomLabelTakesTheCurrentDirectionLabelName)
{
    const QUuid codingLabel = *stableDirectionLabelID(TimeBlockLabel::coding);
    DirectionViewState directions;
    directions.labels = { DirectionLabel { codingLabel, "x", "", false, true, true, TimeBlockLabel::coding } };
    repository->saveDirectionState(directions);

    TimeBlock known = block(1, noon, noon.addSecs(60));
    known.customLabel = TimeBlockCustomLabel { codingLabel, "old name" };
    TimeBlock unknownNamed = block(2, noon.addSecs(60), noon.addSecs(120));
    unknownNamed.customLabel = TimeBlockCustomLabel { uuid(61), "stored name" };
    TimeBlock unknownUnnamed = block(3, noon.addSecs(120), noon.addSecs(180));
    unknownUnnamed.customLabel = TimeBlockCustomLabel { uuid(62), "" };
    repository->save(day({ known, unknownNamed, unknownUnnamed }));
    raw()->execute("UPDATE time_blocks SET metadata_json = json_remove(metadata_json, '$.customLabelName')"
                   " WHERE id = ?",
        { Json::uuidText(uuid(3)) });

    const auto loaded = storedDay();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].customLabel->name, QString::fromUtf8("开发"));
    EXPECT_EQ(loaded[1].customLabel->name, "stored name");
    EXPECT_EQ(loaded[2].customLabel->name, QString::fromUtf8("未命名 Label"));
}

TEST_F(BlockStorageTest, DayLoadRemovesUneditedSampleBlocksEveryTime)
{
    repository->save(day({ block(1, noon, noon.addSecs(60)), block(2, noon.addSecs(60), noon.addSecs(120), true) }));
    raw()->execute("UPDATE time_blocks SET source = 'mock'");
    repository->loadTodayFlow(day());
    EXPECT_EQ(ids(storedDay()), std::vector { uuid(2) });
    repository->loadTodayFlow(day());
    EXPECT_EQ(ids(storedDay()), std::vector { uuid(2) });
}

TEST_F(BlockStorageTest, ProjectStillReferencedByABlockCannotBeDeleted)
{
    TimeBlock b = block(1, noon, noon.addSecs(60));
    b.theme = projectP;
    repository->save(day({ b }));
    const auto error = expectPersistenceError(
        [&] { raw()->execute("DELETE FROM projects WHERE id = ?", { Json::uuidText(projectP.id) }); });
    EXPECT_EQ(error.errorDescription(), "FOREIGN KEY constraint failed");
}

TEST_F(BlockStorageTest, ProfileRowIsWrittenOnceAndRefreshedByEveryWrite)
{
    repository->save(day());
    clock = clock.addSecs(3600);
    zone = QStringLiteral("Europe/Berlin");
    repository->save(day());
    EXPECT_EQ(texts("SELECT id || ' ' || display_name || ' ' || timezone || ' ' || created_at || ' ' || updated_at"
                    " FROM profiles"),
        QStringList { "local-profile Local Profile Europe/Berlin 2025-03-01T08:15:30.123Z 2025-03-01T09:15:30.123Z" });
}

TEST_F(BlockStorageTest, ReadOnlyRepositoryCannotLoadTheDayButReadsRanges)
{
    repository->save(day({ block(1, noon, noon.addSecs(60)) }));
    auto readOnly = openReadOnly();
    EXPECT_THROW(readOnly->loadTodayFlow(day()), PersistenceError);
    EXPECT_EQ(readOnly->loadTimeBlocks(dayStart, dayEnd).size(), 1u);
    EXPECT_THROW(readOnly->save(day()), PersistenceError);
}

} // namespace
