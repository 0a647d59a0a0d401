#include "ReplayFixture.h"
#include "../../bench/timeline/RealisticDay.h"

#include "core/Json.h"

#include <QRegularExpression>

namespace {

using namespace ReplayFixture;

const QString failed = QStringLiteral("Dogfood replay failed: ");

QStringList lines(const QString& text)
{
    QStringList result = text.split(QLatin1Char('\n'));
    if (!result.isEmpty() && result.back().isEmpty())
        result.removeLast();
    return result;
}

TEST_F(ReplayTest, ReportsAStoredDay)
{
    makeDatabase(path(), morning());
    const Snapshot before = snapshot(path());
    const Result result = run({ "--dogfood-replay", day, "--db", path() });
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.err, QString());
    const QStringList out = lines(result.out);
    ASSERT_GE(out.size(), 11);
    EXPECT_EQ(out.mid(0, 8),
        (QStringList { "Time Block Dogfood Replay", "Date: 2025-03-05", "Profile: more-continuous", "Events: 39",
            "Correction signals loaded: 0",
            "Replay uses the current TimeBlockDraftGenerator and does not persist changes.", "",
            "visible semantic pending_user short_lt5 recording" }));
    EXPECT_EQ(out[10], QStringLiteral("final_start final_end minutes label status secondary title"));
    const qsizetype gapHeader = out.indexOf(QRegularExpression(QStringLiteral("^Gap boundary diagnostics: \\d+$")));
    const qsizetype ruleHeader = out.indexOf(QRegularExpression(QStringLiteral("^Recognition rule diagnostics: \\d+$")));
    ASSERT_GT(gapHeader, 11);
    ASSERT_GT(ruleHeader, gapHeader);
    EXPECT_EQ(out[gapHeader + 1], QStringLiteral("gap_start gap_end minutes decision reason profile"));
    // The break from 10:30 to 11:10 is a gap row of 40 minutes.
    EXPECT_TRUE(out.mid(gapHeader).filter(QRegularExpression(QStringLiteral("^10:30 11:10 40\\.0 \\w+ \\w+ more-continuous$"))).size() == 1)
        << result.out.toStdString();
    // Every visible block row: start, end, minutes, label, state, secondary, title.
    const QRegularExpression row(QStringLiteral("^\\d\\d:\\d\\d \\d\\d:\\d\\d \\d+\\.\\d [A-Za-z]+ [A-Za-z]+ \\S+ .+$"));
    const int visible = out[8].split(' ').at(0).toInt();
    ASSERT_GT(visible, 0);
    for (int i = 0; i < visible; ++i)
        EXPECT_TRUE(row.match(out[11 + i]).hasMatch()) << out[11 + i].toStdString();
    EXPECT_EQ(out[11 + visible], QString());
    // The 40 minutes away between the morning's work and the chat are asked about.
    EXPECT_EQ(out.mid(11, visible).filter(QStringLiteral("10:30 11:10 40.0 Unclear idle - 离开电脑")).size(), 1)
        << result.out.toStdString();

    // A dry run changes nothing: same bytes, and no -wal or -shm left beside the file.
    EXPECT_EQ(snapshot(path()), before);
    // The same report on every run.
    EXPECT_EQ(run({ "--dogfood-replay", day, "--db", path() }).out, result.out);
}

// A day captured across 03:00 with the user away at its end (for less than the four hours
// that are still asked about): the night is no block and asks nothing; the day's work is all
// there.
TEST_F(ReplayTest, TheNightAwayAtTheDayEndIsNoBlock)
{
    using T = CapturedActivityEventType;
    Events events;
    events.list = morning();
    events.add("evening", T::appActive, local(16, 0), local(23, 30), QStringLiteral("Code"), QStringLiteral("replay.cpp"));
    events.add("night", T::idle, local(23, 30), *Calendar(zone).date(2025, 3, 6, 3, 0), QStringLiteral("离开"), {});
    makeDatabase(path(), events.list);
    const Result result = run({ "--dogfood-replay", day, "--db", path() });
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    const QStringList out = lines(result.out);
    ASSERT_GE(out.size(), 11);
    const int visible = out[8].split(' ').at(0).toInt();
    const QStringList rows = out.mid(11, visible);
    EXPECT_TRUE(rows.filter(QRegularExpression(QStringLiteral("^23:30 "))).isEmpty()) << result.out.toStdString();
    EXPECT_EQ(rows.filter(QStringLiteral("离开电脑")).size(), 1) << "only the morning's break is asked about";
    EXPECT_FALSE(rows.filter(QRegularExpression(QStringLiteral(" 23:30 "))).isEmpty()) << result.out.toStdString();
}

TEST_F(ReplayTest, TheStoredOrderOfEventsDoesNotMatter)
{
    std::vector<CapturedActivityEvent> events = morning();
    makeDatabase(path(), events);
    std::mt19937 random(11);
    std::shuffle(events.begin(), events.end(), random);
    makeDatabase(path("shuffled.sqlite"), events);
    const Result first = run({ "--dogfood-replay", day, "--db", path(), "--granularity", "finer" });
    const Result second = run({ "--dogfood-replay", day, "--db", path("shuffled.sqlite"), "--granularity", "finer" });
    ASSERT_EQ(first.exitCode, 0) << ::testing::PrintToString(first);
    EXPECT_EQ(first.out, second.out);
    EXPECT_TRUE(first.out.contains(QStringLiteral("\nProfile: finer\n")));
}

TEST_F(ReplayTest, ADayWithoutEvents)
{
    makeDatabase(path(), {});
    const Result result = run({ "--dogfood-replay", day, "--db", path(), "--repair-gap", "10:00", "11:00" });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, QString());
    EXPECT_EQ(result.out,
        QStringLiteral("Time Block Dogfood Replay\nDate: 2025-03-05\nProfile: more-continuous\nEvents: 0\n"
                       "No draft generated.\n\nRecognition rule diagnostics: 0\n"
                       "event_start event_id rule decision reason evidence specificity source support catalog\n"));
}

TEST_F(ReplayTest, WithoutDbReadsTheDefaultFile)
{
    const QString defaultFile = temp.filePath(QStringLiteral("data/Pallamo/pallamo.sqlite"));
    makeDatabase(defaultFile, morning());
    const Result result = run({ "--dogfood-replay", day });
    EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_TRUE(result.out.contains(QStringLiteral("\nEvents: 39\n")));
}

struct BadInput {
    const char* name;
    QStringList arguments; // "DB" stands for the database path
    QString message; // after "Dogfood replay failed: "; "DB" stands for the path
};

class ReplayBadInput : public ReplayTest, public ::testing::WithParamInterface<BadInput> { };

TEST_P(ReplayBadInput, FailsWithItsMessageAndLeavesTheFileAlone)
{
    const BadInput& c = GetParam();
    makeDatabase(path(), morning());
    const Snapshot before = snapshot(path());
    QStringList arguments = c.arguments;
    arguments.replaceInStrings(QStringLiteral("DB"), path());
    const Result result = run(arguments);
    EXPECT_EQ(result.exitCode, 1) << c.name;
    EXPECT_EQ(result.out, QString()) << c.name;
    QString message = c.message;
    message.replace(QStringLiteral("DB"), path());
    EXPECT_EQ(result.err, failed + message + QLatin1Char('\n')) << c.name;
    EXPECT_EQ(snapshot(path()), before) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReplayBadInput,
    ::testing::Values(BadInput { "nonexistent day", { "--dogfood-replay", "2026-02-30", "--db", "DB" },
                          "Invalid date '2026-02-30'. Use YYYY-MM-DD." },
        BadInput { "malformed time", { "--dogfood-replay", day, "--db", "DB", "--repair-gap", "9.00", "10:00" },
            "Invalid repair time '9.00'. Use HH:mm or HH:mm:ss." },
        BadInput { "end before start", { "--dogfood-replay", day, "--db", "DB", "--repair-gap", "10:00", "09:00" },
            "Repair gap end must be later than its start." },
        BadInput { "apply without db", { "--dogfood-replay", day, "--repair-gap", "10:00", "11:00", "--apply" },
            "Applying a repair requires an explicit --db PATH." },
        BadInput { "missing file", { "--dogfood-replay", day, "--db", "DB.missing" },
            "Database does not exist: DB.missing" },
        BadInput { "stray token", { "--dogfood-replay", day, "--db", "DB", "extra" }, "Unknown argument 'extra'." }),
    [](const auto& info) {
        QString name = QString::fromUtf8(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

// The heavy realistic day (8,000 events): the report and its errors, byte for byte as the
// replay gave them before its process was made cheaper (SHA-256 of standard output and
// standard error together). A change of the generator changes these on purpose; nothing
// else may.
TEST_F(ReplayTest, AHeavyDaysReportIsByteForByteWhatItWas)
{
    makeDatabase(path(), BenchDay::realisticDay(8000));
    const Snapshot before = snapshot(path());
    const struct {
        QStringList extra;
        int exitCode;
        const char* digest;
    } cases[] = {
        { {}, 0, "191b72354a3d8160497aea4b0fe5b85cb5c7c1e76e08e1a9406892f62003ab4e" },
        { { "--granularity", "finer" }, 0, "ad54a02ea577af55789ee854451b8441b1f3569d98120e064535ee8df5a5c4ed" },
        { { "--granularity", "balanced" }, 0, "1dec6748e188f80739fadcd54cf4c55a0a6658c9fc6719f44873ae43e122c845" },
        // A plan printed after the whole report, and a refusal after it.
        { { "--repair-gap", "09:00", "10:00", "--granularity", "finer" }, 0,
            "216b9514758d1420ac34160a3ecbc15e89b6233dac224d7ee2a2a319478ba462" },
        { { "--repair-gap", "02:30", "02:40" }, 1, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.join(' ').toStdString());
        const Result result = run(QStringList { "--dogfood-replay", "2025-03-06", "--db", path() } + c.extra);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
        const QByteArray digest
            = QCryptographicHash::hash((result.out + result.err).toUtf8(), QCryptographicHash::Sha256).toHex();
        if (c.digest) {
            EXPECT_EQ(digest, QByteArray(c.digest));
        } else {
            EXPECT_EQ(result.err,
                failed + QStringLiteral("The current generator has no semantic draft covering the requested gap.\n"));
        }
    }
    EXPECT_EQ(snapshot(path()), before);
}

// With the hook's switch first the hook takes the arguments, as it did when this executable
// ran it itself: it answers and the replay never runs.
TEST_F(ReplayTest, TheHookSwitchFirstBelongsToTheHook)
{
    makeDatabase(path(), morning());
    const Result result = run({ "--pallamo-codex-hook", "--dogfood-replay", day, "--db", path() });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, QStringLiteral("{}\n"));
}

TEST_F(ReplayTest, AMissingFileIsNotCreated)
{
    const Result result = run({ "--dogfood-replay", day, "--db", path("absent.sqlite") });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(path("absent.sqlite")));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList());
}

TEST_F(ReplayTest, AFileThatIsNotADatabase)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("this is not a database, only some text that is long enough to look like a header\n").repeated(20));
    file.close();
    const Snapshot before = snapshot(path());
    const Result result = run({ "--dogfood-replay", day, "--db", path() });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, QString());
    EXPECT_EQ(result.err, failed + QStringLiteral("file is not a database\n"));
    EXPECT_EQ(snapshot(path()), before);
}

// The rules are read before the events: another program's database warns of its rules,
// then fails on its events, and the warning stays written.
TEST_F(ReplayTest, AnotherProgramsDatabaseWarnsOfItsRulesThenFails)
{
    {
        LocalSQLiteDatabase raw(path(), SQLiteOpenMode::readWrite, nullptr);
        raw.execute(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"));
    }
    const Result result = run({ "--dogfood-replay", day, "--db", path() });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, QString());
    const QStringList err = lines(result.err);
    ASSERT_EQ(err.size(), 2) << result.err.toStdString();
    EXPECT_TRUE(err[0].startsWith(QStringLiteral("Recognition rules unavailable; using built-in catalog: ")));
    EXPECT_TRUE(err[1].startsWith(failed));
}

TEST_F(ReplayTest, ANewerSchemaIsRefused)
{
    makeDatabase(path(), morning());
    {
        LocalSQLiteDatabase raw(path(), SQLiteOpenMode::readWrite, nullptr);
        raw.execute(QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (99, '2030-01-01T00:00:00.000Z')"));
    }
    const Snapshot before = snapshot(path());
    const Result result = run({ "--dogfood-replay", day, "--db", path() });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, QString());
    EXPECT_TRUE(result.err.startsWith(failed)) << result.err.toStdString();
    EXPECT_EQ(lines(result.err).size(), 1);
    EXPECT_EQ(snapshot(path()), before);
}

TEST_F(ReplayTest, UnreadableRulesFallBackToTheBuiltInCatalog)
{
    makeDatabase(path(), morning());
    const Result reference = run({ "--dogfood-replay", day, "--db", path() });
    {
        LocalSQLiteDatabase raw(path(), SQLiteOpenMode::readWrite, nullptr);
        raw.execute(QStringLiteral("DROP TABLE recognition_rules"));
    }
    const Result result = run({ "--dogfood-replay", day, "--db", path() });
    EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, reference.out); // the file held no rules of its own either
    const QStringList err = lines(result.err);
    ASSERT_EQ(err.size(), 1);
    EXPECT_TRUE(err[0].startsWith(QStringLiteral("Recognition rules unavailable; using built-in catalog: ")))
        << err[0].toStdString();
}

// While the application writes, the newest events are in its log beside the file: the
// replay reads them and leaves the log to the writer.
TEST_F(ReplayTest, ReadsWhatALiveWriterHasNotCheckpointed)
{
    makeDatabase(path(), {});
    SQLiteZedeRiviRepository writer(path(), environment());
    for (const auto& event : morning())
        writer.appendActivityEvent(event);
    ASSERT_TRUE(QFileInfo::exists(path() + QStringLiteral("-wal")));
    const Result result = run({ "--dogfood-replay", day, "--db", path() });
    EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_TRUE(result.out.contains(QStringLiteral("\nEvents: 39\n")));
    CapturedActivityEvent later = morning().back();
    later.id = StableID::uuid(QStringLiteral("replay-fixture"), { QStringLiteral("later") });
    later.startedAt = later.startedAt.addSecs(3600);
    later.endedAt = later.endedAt->addSecs(3600);
    EXPECT_NO_THROW(writer.appendActivityEvent(later)); // the writer goes on unhindered
}

// The persisted day has blocks except from 10:00 to 11:00.
std::vector<TimeBlock> persistedAround(const QDateTime& gapStart, const QDateTime& gapEnd)
{
    TimeBlock before;
    before.id = StableID::uuid(QStringLiteral("replay-fixture"), { QStringLiteral("before") });
    before.startAt = local(9, 0);
    before.endAt = gapStart;
    before.title = QStringLiteral("earlier");
    before.state = TimeBlockState::confirmed;
    TimeBlock after = before;
    after.id = StableID::uuid(QStringLiteral("replay-fixture"), { QStringLiteral("after") });
    after.startAt = gapEnd;
    after.endAt = local(15, 0);
    after.title = QStringLiteral("later");
    return { before, after };
}

QStringList section(const QStringList& out, const QString& from, const QString& to)
{
    const qsizetype start = out.indexOf(from);
    const qsizetype end = out.indexOf(to, start);
    return start < 0 || end < 0 ? QStringList() : out.mid(start + 1, end - start - 1);
}

TEST_F(ReplayTest, ADryRunPrintsThePlanAndApplyWritesExactlyThatPlan)
{
    makeDatabase(path(), morning(), persistedAround(local(10, 0), local(11, 0)));
    const Snapshot before = snapshot(path());
    const QStringList arguments { "--dogfood-replay", day, "--db", path(), "--repair-gap", "10:00", "11:00" };
    const Result dry = run(arguments);
    ASSERT_EQ(dry.exitCode, 0) << ::testing::PrintToString(dry);
    EXPECT_EQ(snapshot(path()), before);
    const QStringList out = lines(dry.out);
    const qsizetype plan = out.indexOf(QStringLiteral("Historical Generated Gap Repair"));
    ASSERT_GT(plan, 0) << dry.out.toStdString();
    EXPECT_EQ(out[plan - 1], QString());
    EXPECT_EQ(out[plan + 1], QStringLiteral("Mode: DRY RUN"));
    EXPECT_EQ(out[plan + 2], QStringLiteral("Target: 2025-03-05 10:00:00 - 2025-03-05 11:00:00"));
    const QStringList replaced = section(out, QStringLiteral("Replace generated blocks:"), QStringLiteral("Insert current drafts:"));
    const qsizetype insertAt = out.indexOf(QStringLiteral("Insert current drafts:"));
    QStringList inserted;
    for (qsizetype i = insertAt + 1; i < out.size() && out[i].startsWith(QStringLiteral("- ")); ++i)
        inserted << out[i];
    ASSERT_FALSE(inserted.isEmpty());
    EXPECT_TRUE(out.last().startsWith(QStringLiteral("Added target coverage: ")));
    EXPECT_TRUE(out.last().endsWith(QStringLiteral(" minutes")));

    QStringList applyArguments = arguments;
    applyArguments << QStringLiteral("--apply");
    const Result applied = run(applyArguments);
    ASSERT_EQ(applied.exitCode, 0) << ::testing::PrintToString(applied);
    QStringList appliedOut = lines(applied.out);
    ASSERT_EQ(appliedOut.last(), QStringLiteral("Repair applied."));
    appliedOut.removeLast();
    QStringList expected = out;
    expected[plan + 1] = QStringLiteral("Mode: APPLY");
    EXPECT_EQ(appliedOut, expected);

    // The file now holds every printed draft, with the printed identifier and times, and
    // none of the printed replaced blocks.
    SQLiteZedeRiviRepository check(SQLiteZedeRiviRepository::ReadOnly { path() }, environment());
    const Calendar calendar(zone);
    for (const QString& line : inserted) {
        const QStringList parts = line.split(' ');
        const auto block = check.loadTimeBlock(*Json::parseUuidText(parts[1]));
        ASSERT_TRUE(block) << line.toStdString();
        EXPECT_EQ(calendar.format(block->startAt, QStringLiteral("yyyy-MM-dd HH:mm:ss")), parts[2] + ' ' + parts[3]);
        EXPECT_FALSE(block->isUserEdited);
    }
    for (const QString& line : replaced) {
        const QUuid id = *Json::parseUuidText(line.split(' ')[1]);
        const bool alsoInserted = std::any_of(inserted.begin(), inserted.end(), [&](const QString& i) { return i.contains(Json::uuidText(id)); });
        if (!alsoInserted)
            EXPECT_FALSE(check.loadTimeBlock(id)) << line.toStdString();
    }
    // The persisted neighbours that no draft overlapped stay.
    for (const TimeBlock& block : persistedAround(local(10, 0), local(11, 0))) {
        if (!replaced.join('\n').contains(Json::uuidText(block.id)))
            EXPECT_TRUE(check.loadTimeBlock(block.id));
    }
    // Applying again inserts nothing twice: what is left of the gap has no draft, and the
    // refusal leaves the file as it is.
    const Snapshot repaired = snapshot(path());
    const Result again = run(applyArguments);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.startsWith(failed)) << again.err.toStdString();
    EXPECT_FALSE(again.out.contains(QStringLiteral("Repair applied.")));
    EXPECT_EQ(snapshot(path()), repaired);
}

TEST_F(ReplayTest, ARefusalComesAfterTheWholeReport)
{
    makeDatabase(path(), morning(), {}, persistedAround(local(10, 0), local(11, 0)));
    const Snapshot before = snapshot(path());
    const Result result = run({ "--dogfood-replay", day, "--db", path(), "--repair-gap", "10:00", "11:00", "--apply" });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.contains(QStringLiteral("Recognition rule diagnostics: ")));
    EXPECT_FALSE(result.out.contains(QStringLiteral("Historical Generated Gap Repair")));
    EXPECT_TRUE(result.err.startsWith(
        failed + QStringLiteral("Repair refused because generated drafts overlap user-edited blocks: ")))
        << result.err.toStdString();
    EXPECT_EQ(snapshot(path()), before);
}

// A stored block of another day that carries a draft's identifier is replaced by the plan
// (or, when the user edited it, stops the plan), so the write never fails on it.
TEST_F(ReplayTest, ADraftsIdentifierStoredOnAnotherDay)
{
    const auto neighbours = persistedAround(local(10, 0), local(11, 0));
    makeDatabase(path(), morning(), neighbours);
    const QStringList arguments { "--dogfood-replay", day, "--db", path(), "--repair-gap", "10:00", "11:00" };
    const QStringList out = lines(run(arguments).out);
    const qsizetype insertAt = out.indexOf(QStringLiteral("Insert current drafts:"));
    ASSERT_GT(insertAt, 0);
    const QUuid draftID = *Json::parseUuidText(out[insertAt + 1].split(' ')[1]);

    TimeBlock elsewhere = neighbours.front();
    elsewhere.id = draftID;
    elsewhere.startAt = local(9, 0).addDays(-1);
    elsewhere.endAt = local(10, 0).addDays(-1);
    makeDatabase(path("other.sqlite"), morning(), neighbours, { elsewhere });
    QStringList other = arguments;
    other.replaceInStrings(path(), path("other.sqlite"));
    const Snapshot before = snapshot(path("other.sqlite"));
    const Result refused = run(other << QStringLiteral("--apply"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(lines(refused.err).value(0),
        failed + QStringLiteral("Repair refused because generated drafts overlap user-edited blocks: ")
            + Json::uuidText(draftID) + QLatin1Char('.'));
    EXPECT_EQ(snapshot(path("other.sqlite")), before);

    QFile::remove(path("other.sqlite"));
    makeDatabase(path("other.sqlite"), morning(), neighbours);
    {
        SQLiteZedeRiviRepository repository(path("other.sqlite"), environment());
        repository.replaceGeneratedBlocks({}, { elsewhere });
    }
    const Result applied = run(other);
    ASSERT_EQ(applied.exitCode, 0) << ::testing::PrintToString(applied);
    const QStringList appliedOut = lines(applied.out);
    const QStringList replaced = section(appliedOut, QStringLiteral("Replace generated blocks:"), QStringLiteral("Insert current drafts:"));
    EXPECT_TRUE(replaced.join('\n').contains(Json::uuidText(draftID))) << applied.out.toStdString();
    EXPECT_EQ(appliedOut.last(), QStringLiteral("Repair applied."));
    SQLiteZedeRiviRepository check(SQLiteZedeRiviRepository::ReadOnly { path("other.sqlite") }, environment());
    EXPECT_EQ(check.loadTimeBlock(draftID)->startAt.date(), local(12, 0).date());
}

} // namespace
