#include "RepositoryTestSupport.h"

#include <QFile>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// A process killed at any point of a save loses at most that save: the file opens, passes
// SQLite's integrity check and holds the day either as before the save or as after it.
namespace {

const QDateTime dayStart = QDateTime(QDate(2025, 3, 1), QTime(1, 0), Qt::UTC); // 09:00 in Shanghai
const QDateTime rangeFrom = QDateTime(QDate(2025, 2, 28), QTime(19, 0), Qt::UTC);
const QDateTime rangeTo = rangeFrom.addDays(1);

TimeBlock block(int n, int startMinute, int minutes, const QString& title)
{
    TimeBlock b;
    b.id = QUuid(QStringLiteral("C0000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
    b.startAt = dayStart.addSecs(startMinute * 60);
    b.endAt = b.startAt.addSecs(minutes * 60);
    b.title = title;
    b.label = TimeBlockLabel::coding;
    b.state = TimeBlockState::needsConfirmation;
    b.confidence = ConfidenceLevel::medium;
    b.evidence.push_back({ QUuid(QStringLiteral("CE000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))),
        EvidenceKind::app, QStringLiteral("Code"), title, 60.0 * minutes });
    return b;
}

TodayZedeRiviViewState dayOf(std::vector<TimeBlock> blocks)
{
    TodayZedeRiviViewState state;
    state.date = QDateTime(QDate(2025, 3, 1), QTime(4, 0), Qt::UTC);
    state.now = dayStart.addSecs(8 * 3600);
    state.blocks = std::move(blocks);
    return state;
}

class CrashDuringSaveTest : public RepositoryTest {
protected:
    using Save = std::function<void(SQLiteZedeRiviRepository&)>;

    // The day as stored in the file at `file`, through a repository of its own.
    std::vector<TimeBlock> storedDay(const QString& file)
    {
        SQLiteZedeRiviRepository repository(file, environment());
        return repository.loadTimeBlocks(rangeFrom, rangeTo);
    }

    QString integrity(const QString& file)
    {
        LocalSQLiteDatabase db(file, SQLiteOpenMode::readWrite, nullptr);
        return texts(db, QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char(','));
    }

    // Runs `save` on a copy of `pristine` in a child that kills itself at the `k`-th look at
    // the clock (the save's moments come from it); true when the child was killed.
    bool runKilledAt(int k, const QString& pristine, const QString& file, const Save& save)
    {
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(file + QLatin1String(suffix));
        EXPECT_TRUE(QFile::copy(pristine, file));
        const QDateTime moment = clock;
        const pid_t child = fork();
        if (child == 0) {
            int calls = 0;
            SQLiteZedeRiviRepository::Environment killing { [&] {
                                                               if (++calls == k)
                                                                   raise(SIGKILL);
                                                               return moment;
                                                           },
                [this] { return Calendar(zone); }, nullptr };
            try {
                SQLiteZedeRiviRepository repository(file, killing);
                save(repository);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            return true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed at " << k;
        return false;
    }
};

TEST_F(CrashDuringSaveTest, KilledInsideASaveKeepsTheFileWholeAndTheDayBeforeOrAfter)
{
    const auto first = dayOf({ block(1, 0, 30, "one"), block(2, 30, 20, "two"), block(3, 50, 10, "three"),
        block(4, 60, 10, "four") });
    TimeBlock reviewed = block(2, 30, 25, "reviewed");
    reviewed.isUserEdited = true;
    const struct {
        const char* name;
        Save save;
    } cases[] {
        { "generated save",
            [](SQLiteZedeRiviRepository& r) {
                r.saveGeneratedDraft(dayOf({ block(1, 0, 30, "one, retitled"), block(2, 30, 25, "two"),
                    block(5, 55, 5, "five"), block(6, 60, 30, "six") }));
            } },
        { "review save",
            [&](SQLiteZedeRiviRepository& r) {
                r.save(dayOf({ block(1, 0, 30, "one"), reviewed, block(3, 55, 5, "three") }));
            } },
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString pristine = folder.filePath("pristine.sqlite");
        {
            SQLiteZedeRiviRepository repository(pristine, environment());
            repository.saveGeneratedDraft(first);
        }
        const auto before = storedDay(pristine);
        const QString finished = folder.filePath("finished.sqlite");
        ASSERT_TRUE(QFile::copy(pristine, finished));
        {
            SQLiteZedeRiviRepository repository(finished, environment());
            c.save(repository);
        }
        const auto after = storedDay(finished);
        ASSERT_NE(before, after) << c.name;

        const QString file = folder.filePath("killed.sqlite");
        int kills = 0;
        for (int k = 1; k < 500; ++k) {
            const bool killed = runKilledAt(k, pristine, file, c.save);
            ASSERT_EQ(integrity(file), QStringLiteral("ok")) << c.name << " killed at " << k;
            const auto stored = storedDay(file);
            EXPECT_TRUE(stored == before || stored == after) << c.name << " killed at " << k;
            if (!killed) {
                EXPECT_EQ(stored, after) << c.name;
                break;
            }
            ++kills;
        }
        EXPECT_GT(kills, 0) << c.name;
    }
}

} // namespace
