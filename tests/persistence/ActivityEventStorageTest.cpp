#include "RepositoryTestSupport.h"

#include <QFileInfo>
#include <QTest>
#include <QUrl>

namespace {

const QDateTime from = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
const QDateTime to = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);

CapturedActivityEvent event(int n, QDateTime start, std::optional<QDateTime> end)
{
    CapturedActivityEvent e;
    e.id = QUuid(QStringLiteral("EE000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
    e.eventType = CapturedActivityEventType::appActive;
    e.startedAt = start;
    e.endedAt = end;
    e.appName = QStringLiteral("Terminal");
    e.metadata = { { "titleSource", "accessibility" } };
    return e;
}

std::vector<QUuid> ids(const std::vector<CapturedActivityEvent>& events)
{
    std::vector<QUuid> result;
    for (const auto& e : events)
        result.push_back(e.id);
    return result;
}

class ActivityEventStorageTest : public RepositoryTest {
protected:
    std::unique_ptr<SQLiteZedeRiviRepository> repository = open();
};

TEST_F(ActivityEventStorageTest, EveryFieldRoundTripsAtMillisecondPrecision)
{
    CapturedActivityEvent full = event(1, from.addMSecs(500), from.addSecs(65).addMSecs(7));
    full.eventType = CapturedActivityEventType::urlActive;
    full.bundleId = QStringLiteral("org.mozilla.firefox");
    full.windowTitle = QString::fromUtf8("周报 — Firefox");
    full.url = QUrl(QStringLiteral("https://example.com"));
    full.browserTitle = QStringLiteral("Example");
    full.idleSeconds = 12.5;
    full.metadata = { { "a", "1" }, { "domainSource", "none" } };
    CapturedActivityEvent bare = event(2, from.addSecs(120), std::nullopt);
    bare.appName.reset();
    bare.metadata.clear();
    repository->appendActivityEvent(full);
    repository->appendActivityEvent(bare);

    const auto loaded = repository->loadActivityEvents(from, to);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], full);
    EXPECT_EQ(loaded[1], bare);
    EXPECT_EQ(texts("SELECT metadata_json FROM activity_events WHERE id = ?", { Json::uuidText(bare.id) }),
        QStringList { "{}" });
    EXPECT_EQ(texts("SELECT started_at FROM activity_events ORDER BY started_at").first(),
        "2025-03-01T09:00:00.500Z");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM profiles"), 1);
}

TEST_F(ActivityEventStorageTest, AppendingTheSameEventAgainUpdatesItAndKeepsTheFirstCreationTime)
{
    CapturedActivityEvent e = event(1, from, from.addSecs(5));
    repository->appendActivityEvent(e);
    clock = clock.addSecs(30);
    e.endedAt = from.addSecs(10);
    e.windowTitle = QStringLiteral("later");
    repository->appendActivityEvent(e);
    EXPECT_EQ(repository->loadActivityEvents(from, to), std::vector { e });
    EXPECT_EQ(texts("SELECT created_at FROM activity_events"), QStringList { "2025-03-01T08:15:30.123Z" });
}

struct RangeCase {
    const char* name;
    QDateTime start;
    std::optional<QDateTime> end;
    bool startingIn;
    bool overlapping;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ActivityEventRangeTest : public ActivityEventStorageTest, public ::testing::WithParamInterface<RangeCase> { };

TEST_P(ActivityEventRangeTest, RangeRulesOfBothReads)
{
    const auto& c = GetParam();
    repository->appendActivityEvent(event(1, c.start, c.end));
    EXPECT_EQ(repository->loadActivityEvents(from, to).size(), c.startingIn ? 1u : 0u);
    EXPECT_EQ(repository->loadActivityEventsOverlapping(from, to).size(), c.overlapping ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActivityEventRangeTest,
    ::testing::Values(RangeCase { "openFromBefore", from.addSecs(-600), std::nullopt, false, true },
        RangeCase { "acrossTheStart", from.addSecs(-600), from.addSecs(60), false, true },
        RangeCase { "endsExactlyAtFrom", from.addSecs(-600), from, false, false },
        RangeCase { "startsExactlyAtTo", to, to.addSecs(60), false, false },
        RangeCase { "startsAtFrom", from, from.addSecs(1), true, true },
        RangeCase { "longFromBefore", from.addDays(-1), to.addDays(1), false, true },
        RangeCase { "openInside", from.addSecs(60), std::nullopt, true, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivityEventStorageTest, EventsComeBackInStartOrder)
{
    repository->appendActivityEvent(event(3, from.addSecs(300), from.addSecs(400)));
    repository->appendActivityEvent(event(1, from.addSecs(100), from.addSecs(200)));
    repository->appendActivityEvent(event(2, from.addSecs(200), from.addSecs(300)));
    const auto loaded = repository->loadActivityEventsOverlapping(from, to);
    EXPECT_EQ(ids(loaded), (std::vector { event(1, from, {}).id, event(2, from, {}).id, event(3, from, {}).id }));
}

TEST_F(ActivityEventStorageTest, MergeSetsNewPairsIntoTheStoredMetadata)
{
    CapturedActivityEvent e = event(1, from, from.addSecs(5));
    e.metadata = { { "a", "1" }, { "c", "4" } };
    repository->appendActivityEvent(e);
    const QStringList createdBefore = texts("SELECT created_at || started_at FROM activity_events");
    EXPECT_TRUE(repository->mergeActivityEventMetadata(e.id, { { "a", "2" }, { "b", "3" } }));
    const auto loaded = repository->loadActivityEvents(from, to);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].metadata, (std::map<QString, QString> { { "a", "2" }, { "b", "3" }, { "c", "4" } }));
    EXPECT_EQ(texts("SELECT created_at || started_at FROM activity_events"), createdBefore);

    EXPECT_FALSE(repository->mergeActivityEventMetadata(event(9, from, {}).id, { { "a", "2" } }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM activity_events"), 1);
}

TEST_F(ActivityEventStorageTest, RowsWithUnknownOrMissingValuesAreSkippedAndBadURLsDropped)
{
    repository->appendActivityEvent(event(1, from, from.addSecs(5)));
    repository->appendActivityEvent(event(2, from.addSecs(10), from.addSecs(15)));
    repository->appendActivityEvent(event(3, from.addSecs(20), from.addSecs(25)));
    repository->appendActivityEvent(event(4, from.addSecs(30), from.addSecs(35)));
    auto db = raw();
    db->execute("UPDATE activity_events SET event_type = 'AppActive' WHERE id LIKE '%1'");
    db->execute("UPDATE activity_events SET id = 'not-a-uuid' WHERE id LIKE '%2'");
    db->execute("UPDATE activity_events SET url = 'http://exa mple.com' WHERE id LIKE '%3'");
    const auto loaded = repository->loadActivityEventsOverlapping(from, to);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].id, event(3, from, {}).id);
    EXPECT_FALSE(loaded[0].url.has_value());
    EXPECT_EQ(loaded[0].appName, "Terminal");
}

struct UnreadableCase {
    const char* name;
    const char* column;
    const char* sqlValue;
    PersistenceError::Kind expectedKind;
    bool decodingError;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class ActivityEventUnreadableTest : public ActivityEventStorageTest,
                                    public ::testing::WithParamInterface<UnreadableCase> { };

TEST_P(ActivityEventUnreadableTest, UnreadableValuesFailTheWholeRead)
{
    const auto& c = GetParam();
    repository->appendActivityEvent(event(1, from, from.addSecs(5)));
    repository->appendActivityEvent(event(2, from.addSecs(10), from.addSecs(15)));
    raw()->execute(QStringLiteral("UPDATE activity_events SET %1 = %2 WHERE id = ?")
                       .arg(QString::fromUtf8(c.column), QString::fromUtf8(c.sqlValue)),
        { Json::uuidText(event(2, from, {}).id) });
    if (c.decodingError) {
        EXPECT_THROW(repository->loadActivityEvents(from, to), Json::DecodingError);
        return;
    }
    const auto error = expectPersistenceError([&] { repository->loadActivityEvents(from, to); });
    EXPECT_EQ(error.kind(), c.expectedKind);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActivityEventUnreadableTest,
    ::testing::Values(UnreadableCase { "endWithoutFraction", "ended_at", "'2025-03-01T09:00:15Z'",
                          PersistenceError::Kind::invalidDate, false },
        UnreadableCase { "metadataNotAnObjectOfTexts", "metadata_json", R"('{"a":1}')", {}, true },
        UnreadableCase { "metadataMalformed", "metadata_json", "'{'", {}, true },
        UnreadableCase { "metadataNotUTF8", "metadata_json", "CAST(X'7B22FF223A2261227D' AS TEXT)",
            PersistenceError::Kind::invalidMetadata, false }),
    [](const auto& info) { return std::string(info.param.name); });

// Capture's writes leave the log's sync and its move into the file to the log's own thread: the
// log stays as short as SQLite's own moves keep it, and every row is in the file.
TEST_F(ActivityEventStorageTest, TheLogOfCapturesWritesIsMovedIntoTheFileApart)
{
    constexpr int writes = 200;
    const QString title(80000, QLatin1Char('t')); // 16 MB through the log in all
    for (int n = 0; n < writes; ++n) {
        CapturedActivityEvent e = event(n, from.addSecs(5 * n), from.addSecs(5 * n + 5));
        e.windowTitle = title + QString::number(n);
        repository->appendActivityEvent(e);
        ASSERT_TRUE(QTest::qWaitFor([&] { return repository->appendedEventsOnDisk(); }, 30000)) << n;
    }
    EXPECT_LT(QFileInfo(path() + QStringLiteral("-wal")).size(), 3 * 1000 * 4096);
    EXPECT_EQ(repository->loadActivityEvents(from, from.addSecs(5 * writes)).size(), size_t(writes));
    EXPECT_EQ(texts("PRAGMA integrity_check"), QStringList { "ok" });
}

TEST_F(ActivityEventStorageTest, DeleteRemovesTheEventsThatStartInTheRange)
{
    repository->appendActivityEvent(event(1, from.addSecs(-60), from.addSecs(60)));
    repository->appendActivityEvent(event(2, from, from.addSecs(60)));
    repository->appendActivityEvent(event(3, to.addSecs(-1), to.addSecs(60)));
    repository->appendActivityEvent(event(4, to, to.addSecs(60)));
    repository->deleteActivityEvents(from, from);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM activity_events"), 4);
    repository->deleteActivityEvents(from, to);
    EXPECT_EQ(texts("SELECT substr(id, 36) FROM activity_events ORDER BY id"), (QStringList { "1", "4" }));
}

TEST_F(ActivityEventStorageTest, ReadOnlyRepositoryRefusesWritesWithSQLitesErrorAndReads)
{
    repository->appendActivityEvent(event(1, from, from.addSecs(5)));
    auto readOnly = openReadOnly();
    EXPECT_EQ(readOnly->loadActivityEvents(from, to).size(), 1u);
    const auto error = expectPersistenceError([&] { readOnly->appendActivityEvent(event(2, from, {})); });
    EXPECT_EQ(error.errorDescription(), "attempt to write a readonly database");
    EXPECT_THROW(readOnly->deleteActivityEvents(from, to), PersistenceError);
    EXPECT_EQ(readOnly->loadActivityEvents(from, to).size(), 1u);
}

} // namespace
