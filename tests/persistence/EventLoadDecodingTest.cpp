#include "RepositoryTestSupport.h"

#include "core/Json.h"
#include "core/StoredTimestamp.h"
#include "persistence/FlatStringDictionaryJSON.h"

#include <QRegularExpression>
#include <QUrl>

// The event loader reads metadata with a quick reader, timestamps with a direct parser and
// remembers repeated column values; each must give exactly what the general readers give.
namespace {

using StringMap = std::map<QString, QString>;

// What the general path yields: the decoded map, or the error's kind and message.
struct Outcome {
    std::optional<StringMap> map;
    QString error;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    if (!outcome.map)
        return out << "error " << outcome.error.toStdString();
    out << "{";
    for (const auto& [key, value] : *outcome.map)
        out << key.toStdString() << "=" << value.toStdString() << ";";
    return out << "}";
}

template <typename F>
Outcome outcomeOf(F&& read)
{
    try {
        return { read(), {} };
    } catch (const PersistenceError& error) {
        return { std::nullopt, QStringLiteral("persistence: ") + error.errorDescription() };
    } catch (const Json::DecodingError& error) {
        return { std::nullopt, QStringLiteral("decoding: ") + error.message() };
    }
}

Outcome generalReader(const QByteArray& bytes)
{
    return outcomeOf([&] {
        if (!bytes.isValidUtf8())
            throw PersistenceError::invalidMetadata(QStringLiteral("Metadata is not UTF-8."));
        return Json::decode<StringMap>(Json::parse(bytes));
    });
}

struct MetadataCase {
    const char* name;
    QByteArray json;
    bool quickReaderHandles; // false: left to the general reader
};

const std::vector<MetadataCase> metadataCases = {
    { "empty", "{}", true },
    { "canonical", R"({"domainSource":"tab","titleSource":"accessibility"})", true },
    { "emptyKeyAndValue", R"({"":""})", true },
    { "unicode", "{\"标题\":\"周报 – 飞书文档 😀\"}", true },
    { "simpleEscapes", R"({"q":"a\"b\\c\/d\b\f\n\r\t"})", true },
    { "whitespace", " \t\r\n{ \"a\" : \"1\" ,\n\"b\":\"2\" } \n", true },
    { "unsortedKeys", R"({"b":"2","a":"1"})", true },
    { "keysDifferingOnlyInCase", R"({"a":"1","A":"2"})", true },
    { "nonCharacter", "{\"a\":\"\xEF\xBF\xBF\"}", true },
    { "unicodeEscape", R"({"a":"\u00e9\u5468"})", false },
    { "surrogatePairEscape", R"({"a":"\ud83d\ude00"})", false },
    { "loneSurrogateEscape", R"({"a":"\ud83d"})", false },
    { "escapedNul", R"({"a":"x\u0000y"})", false },
    { "duplicateKey", R"({"a":"1","a":"2"})", false },
    { "numberValue", R"({"a":1})", false },
    { "nullValue", R"({"a":null})", false },
    { "boolValue", R"({"a":true})", false },
    { "nestedObject", R"({"a":{"b":"c"}})", false },
    { "arrayValue", R"({"a":["b"]})", false },
    { "topLevelArray", R"(["a"])", false },
    { "topLevelString", R"("a")", false },
    { "emptyText", "", false },
    { "unclosed", R"({"a":"1")", false },
    { "unterminatedString", R"({"a":"1)", false },
    { "trailingComma", R"({"a":"1",})", false },
    { "missingColon", R"({"a" "1"})", false },
    { "garbageAfter", R"({"a":"1"}x)", false },
    { "twoObjects", R"({}{})", false },
    { "unknownEscape", R"({"a":"\x"})", false },
    { "rawControlCharacter", "{\"a\":\"x\ty\"}", false },
    { "rawNewlineInKey", "{\"a\nb\":\"1\"}", false },
    { "formFeedAsSpace", "{\f\"a\":\"1\"}", false },
    { "byteOrderMark", "\xEF\xBB\xBF{\"a\":\"1\"}", false },
    { "invalidUTF8", "{\"\xFF\":\"a\"}", false },
    { "truncatedUTF8", "{\"a\":\"\xE5\x91\"}", false },
    { "overlongUTF8", "{\"a\":\"\xC0\xAF\"}", false },
    { "encodedSurrogate", "{\"a\":\"\xED\xA0\x80\"}", false },
    { "singleQuotes", "{'a':'1'}", false },
};

class MetadataReaderTest : public ::testing::TestWithParam<MetadataCase> { };

TEST_P(MetadataReaderTest, QuickReaderAgreesWithTheGeneralReader)
{
    const auto& c = GetParam();
    const auto quick = FlatStringDictionaryJSON::decode(c.json);
    const Outcome general = generalReader(c.json);
    EXPECT_EQ(quick.has_value(), c.quickReaderHandles);
    // Shared texts change nothing, also when the table already holds some of them.
    SharedUtf8Texts texts;
    EXPECT_EQ(FlatStringDictionaryJSON::decode(c.json, &texts), quick);
    EXPECT_EQ(FlatStringDictionaryJSON::decode(c.json, &texts), quick);
    if (quick) {
        EXPECT_EQ((Outcome { quick, {} }), general);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MetadataReaderTest, ::testing::ValuesIn(metadataCases),
    [](const auto& info) { return std::string(info.param.name); });

const QDateTime from = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
const QDateTime to = from.addSecs(3600);

QUuid numbered(int n)
{
    return QUuid(QStringLiteral("EE000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

class EventLoadTest : public RepositoryTest {
protected:
    std::unique_ptr<SQLiteZedeRiviRepository> repository = open();

    // One row as the loader sees it, its metadata_json given as raw bytes.
    void insertRow(LocalSQLiteDatabase& db, int n, const QByteArray& metadata, const QString& windowTitle = {},
        const std::optional<QString>& url = {})
    {
        db.execute(QStringLiteral("INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at,"
                                  " app_name, window_title, url, metadata_json, created_at)"
                                  " VALUES (?, 'local-profile', 'appActive', ?, ?, 'Code', ?, ?, CAST(X'%1' AS TEXT), ?)")
                       .arg(QString::fromLatin1(metadata.toHex())),
            { Json::uuidText(numbered(n)), StoredTimestamp::format(from.addMSecs(n)),
                StoredTimestamp::format(from.addMSecs(n + 500)), windowTitle, url, StoredTimestamp::format(from) });
    }

    void ensureProfile()
    {
        CapturedActivityEvent seed;
        seed.id = numbered(999999);
        seed.startedAt = from.addDays(-10);
        repository->appendActivityEvent(seed);
    }
};

TEST_F(EventLoadTest, LoadedMetadataIsWhatTheGeneralReaderGivesOrItsError)
{
    ensureProfile();
    for (const auto& c : metadataCases) {
        SCOPED_TRACE(c.name);
        raw()->execute(QStringLiteral("DELETE FROM activity_events WHERE started_at >= ?"), { StoredTimestamp::format(from) });
        {
            auto db = raw();
            // A good row first and a second copy after it: the failure must not leave a partial
            // list, and a remembered value must not hide a later row's own.
            insertRow(*db, 1, R"({"a":"1"})");
            insertRow(*db, 2, c.json);
            insertRow(*db, 3, c.json);
        }
        const Outcome loaded = outcomeOf([&] {
            const auto events = repository->loadActivityEvents(from, to);
            EXPECT_EQ(events.size(), 3u);
            EXPECT_EQ(events.front().metadata, (StringMap { { "a", "1" } }));
            EXPECT_EQ(events.at(1).metadata, events.at(2).metadata);
            return events.at(1).metadata;
        });
        EXPECT_EQ(loaded, generalReader(c.json));
    }
}

TEST_F(EventLoadTest, RepeatedAndDistinctValuesReadBackAsStored)
{
    ensureProfile();
    // More distinct titles than the loader remembers, with repeats on both sides of that point.
    constexpr int rows = 5000;
    {
        auto db = raw();
        db->transaction([&] {
            for (int n = 0; n < rows; ++n) {
                const QString title = n % 2 ? QStringLiteral("title %1").arg(n) : QStringLiteral("same");
                const std::optional<QString> url = n % 3 == 0 ? std::optional<QString>(QStringLiteral("https://a.example"))
                    : n % 3 == 1                              ? std::optional<QString>(QStringLiteral("http://exa mple.com"))
                                                              : std::nullopt;
                const QByteArray metadata = n % 5 ? QByteArray(R"({"k":"v"})")
                                                  : QStringLiteral(R"({"n":"%1"})").arg(n).toUtf8();
                insertRow(*db, n, metadata, title, url);
            }
        });
    }
    const auto events = repository->loadActivityEvents(from, to);
    ASSERT_EQ(events.size(), size_t(rows));
    for (int n = 0; n < rows; ++n) {
        SCOPED_TRACE(n);
        const auto& e = events[size_t(n)];
        EXPECT_EQ(e.id, numbered(n));
        EXPECT_EQ(e.startedAt, from.addMSecs(n));
        EXPECT_EQ(e.endedAt, from.addMSecs(n + 500));
        EXPECT_EQ(e.appName, "Code");
        EXPECT_EQ(e.windowTitle, n % 2 ? QStringLiteral("title %1").arg(n) : QStringLiteral("same"));
        EXPECT_EQ(e.url, n % 3 == 0 ? std::optional<QUrl>(QUrl(QStringLiteral("https://a.example"))) : std::nullopt);
        const StringMap metadata = n % 5 ? StringMap { { "k", "v" } } : StringMap { { "n", QString::number(n) } };
        EXPECT_EQ(e.metadata, metadata);
        if (HasFailure())
            break;
    }
}

// Each column's value is compared with the row before's before it is looked up or parsed:
// a value of the same length that differs, one that comes back after another and a NULL
// between equal ones must each read as their own row's.
TEST_F(EventLoadTest, ValuesBesideTheRowBeforesReadAsTheirOwn)
{
    ensureProfile();
    struct Row {
        const char* started;
        std::optional<const char*> ended;
        std::optional<QString> app;
        std::optional<QString> title;
        QByteArray metadata;
    };
    const std::vector<Row> rows = {
        { "2025-03-01T09:00:00.000Z", "2025-03-01T09:00:01.000Z", "Code", "abc1", R"({"k":"1"})" },
        // starts where the row before ended
        { "2025-03-01T09:00:01.000Z", "2025-03-01T09:00:01.001Z", "Code", "abc2", R"({"k":"2"})" },
        // starts one millisecond after the end before it: the same length, another moment
        { "2025-03-01T09:00:01.002Z", "2025-03-01T09:00:01.002Z", "Codf", "abc2", R"({"k":"2"})" },
        // starts and ends as the row before ended; the first values come back
        { "2025-03-01T09:00:01.002Z", std::nullopt, "Code", "abc1", R"({"k":"1"})" },
        { "2025-03-01T09:00:02.000Z", "2025-03-01T09:00:03.000Z", std::nullopt, std::nullopt, R"({"k":"1"})" },
        { "2025-03-01T09:00:03.000Z", "2025-03-01T09:00:02.000Z", QString::fromUtf8("Codé"), "abc1", R"({"j":"1"})" },
        { "2025-03-01T09:00:03.000Z", "2025-03-01T09:00:04.000Z", "Code", "abc1", R"({"j":"1"})" },
    };
    {
        auto db = raw();
        for (size_t k = 0; k < rows.size(); ++k) {
            const Row& row = rows[k];
            db->execute(QStringLiteral("INSERT INTO activity_events (id, profile_id, event_type, started_at,"
                                       " ended_at, app_name, window_title, metadata_json, created_at)"
                                       " VALUES (?, 'local-profile', 'appActive', ?, ?, ?, ?, ?, ?)"),
                { Json::uuidText(numbered(int(k))), QString::fromLatin1(row.started),
                    row.ended ? SQLiteBinding(*row.ended) : SQLiteBinding::null(),
                    row.app, row.title, QString::fromUtf8(row.metadata), StoredTimestamp::format(from) });
        }
    }
    const auto events = repository->loadActivityEvents(from, to);
    ASSERT_EQ(events.size(), rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        const Row& row = rows[k];
        const CapturedActivityEvent& event = events[k];
        EXPECT_EQ(event.id, numbered(int(k)));
        EXPECT_EQ(event.startedAt, *StoredTimestamp::parse(QString::fromLatin1(row.started)));
        EXPECT_EQ(event.endedAt,
            row.ended ? StoredTimestamp::parse(QString::fromLatin1(*row.ended)) : std::optional<QDateTime>());
        EXPECT_EQ(event.appName, row.app);
        EXPECT_EQ(event.windowTitle, row.title);
        EXPECT_EQ(event.metadata, *generalReader(row.metadata).map);
    }
}

// A load that keeps no metadata gives the same events with the metadata left empty, and
// still fails where the whole load fails on a value that does not decode.
TEST_F(EventLoadTest, ALoadWithoutMetadataStillReadsIt)
{
    ensureProfile();
    const auto withoutMetadata = [&] {
        SQLiteRepositoryEnvironment once = environment();
        once.reusesWork = false;
        once.keepsEventMetadata = false;
        return std::make_unique<SQLiteZedeRiviRepository>(SQLiteZedeRiviRepository::ReadOnly { path() }, once);
    };
    {
        auto db = raw();
        insertRow(*db, 1, R"({"a":"1"})", QStringLiteral("one"));
        insertRow(*db, 2, R"({"a":"1"})", QStringLiteral("two"), QStringLiteral("https://a.example"));
        insertRow(*db, 3, R"({"b":"2"})", QStringLiteral("two"));
    }
    std::vector<CapturedActivityEvent> expected = repository->loadActivityEvents(from, to);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_FALSE(expected.back().metadata.empty());
    for (auto& event : expected)
        event.metadata.clear();
    EXPECT_EQ(withoutMetadata()->loadActivityEvents(from, to), expected);

    insertRow(*raw(), 4, R"({"b":)");
    const auto whole = outcomeOf([&] { return repository->loadActivityEvents(from, to).back().metadata; });
    const auto bare = outcomeOf([&] { return withoutMetadata()->loadActivityEvents(from, to).back().metadata; });
    ASSERT_FALSE(whole.map);
    EXPECT_EQ(bare, whole);
}

// A row's identifier is read as Json::parseUuidText reads it; a row without one is skipped.
TEST_F(EventLoadTest, IdentifiersReadAsTheGeneralReaderReadsThem)
{
    ensureProfile();
    const std::vector<QByteArray> texts = {
        "ee000000-0000-4000-8000-00000000002a",
        "EE000000-0000-4000-8000-0000000000AB",
        "eE0f9a8B-cDeF-4000-8000-0123456789aF",
        "00000000-0000-0000-0000-000000000000",
        "{e0000000-0000-4000-8000-00000000000}",
        "{e0000000-0000-4000-8000-000000000001}",
        "e0000000-0000-4000-8000-00000000000g",
        "e0000000-0000-4000-8000-0000000000-1",
        "e00000000-000-4000-8000-000000000001",
        "e0000000 0000-4000-8000-000000000001",
        "e0000000-0000-4000-8000-00000000001",
        "e0000000-0000-4000-8000-0000000000011",
        " e0000000-0000-4000-8000-00000000001",
        "e0000000-0000-4000-8000-0000000000\xc3\xa9",
        "e0000000-0000-4000-8000-0000000000+1",
        "",
    };
    {
        auto db = raw();
        for (size_t k = 0; k < texts.size(); ++k) {
            db->execute(QStringLiteral("INSERT INTO activity_events (id, profile_id, event_type, started_at,"
                                       " metadata_json, created_at) VALUES (CAST(X'%1' AS TEXT), 'local-profile',"
                                       " 'appActive', ?, '{}', ?)")
                            .arg(QString::fromLatin1(texts[k].toHex())),
                { StoredTimestamp::format(from.addSecs(qint64(k))), StoredTimestamp::format(from) });
        }
    }
    std::vector<QUuid> expected;
    for (const QByteArray& text : texts) {
        if (const auto id = Json::parseUuidText(QString::fromUtf8(text)))
            expected.push_back(*id);
    }
    ASSERT_EQ(expected.size(), 4u);
    std::vector<QUuid> loaded;
    for (const auto& event : repository->loadActivityEvents(from, to))
        loaded.push_back(event.id);
    EXPECT_EQ(loaded, expected);
}

TEST_F(EventLoadTest, AnUnreadableTimestampFailsWithTheStoredText)
{
    ensureProfile();
    struct Case {
        const char* column;
        QString text;
    };
    const std::vector<Case> cases = {
        { "started_at", QStringLiteral("2025-03-01T09:00:00.000Z ") }, // sorts in the range, one too long
        { "ended_at", QStringLiteral("2025-03-01T09:00:01Z") },
        { "ended_at", QString::fromUtf8("２０２５-03-01T09:00:01.000Z") },
        { "ended_at", QStringLiteral("2025-02-29T09:00:01.000Z") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        raw()->execute(QStringLiteral("DELETE FROM activity_events WHERE started_at >= ?"), { StoredTimestamp::format(from) });
        {
            auto db = raw();
            insertRow(*db, 1, "{}");
            insertRow(*db, 2, "{}");
            db->execute(QStringLiteral("UPDATE activity_events SET %1 = ? WHERE id = ?").arg(QString::fromLatin1(c.column)),
                { c.text, Json::uuidText(numbered(2)) });
        }
        const auto error = expectPersistenceError([&] { repository->loadActivityEvents(from, to); });
        EXPECT_EQ(error.kind(), PersistenceError::Kind::invalidDate);
        EXPECT_EQ(error.payload(), c.text);
    }
}

// The stored form read the slow way, through QDate and QTime.
std::optional<QDateTime> referenceParse(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d\\d)-(\\d\\d)T(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d{3})Z$"),
        QRegularExpression::UseUnicodePropertiesOption);
    if (text.size() != 24)
        return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto n = [&](int i) { return match.captured(i).toInt(); };
    const QDate date(n(1), n(2), n(3));
    const QTime time(n(4), n(5), n(6), n(7));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

void expectSameParse(const QString& text)
{
    SCOPED_TRACE(text.toStdString());
    const auto expected = referenceParse(text);
    const auto parsed = StoredTimestamp::parse(text);
    const QByteArray utf8 = text.toUtf8();
    const auto parsedBytes = StoredTimestamp::parse(QLatin1StringView(utf8.constData(), utf8.size()));
    ASSERT_EQ(parsed.has_value(), expected.has_value());
    ASSERT_EQ(parsedBytes.has_value(), expected.has_value());
    const auto millis = StoredTimestamp::parseMilliseconds(QLatin1StringView(utf8.constData(), utf8.size()));
    ASSERT_EQ(millis.has_value(), expected.has_value());
    if (!expected)
        return;
    EXPECT_EQ(*millis, expected->toMSecsSinceEpoch());
    EXPECT_EQ(*parsed, *expected);
    EXPECT_EQ(*parsedBytes, *expected);
    EXPECT_EQ(parsed->timeSpec(), Qt::UTC);
    EXPECT_EQ(parsed->toMSecsSinceEpoch(), expected->toMSecsSinceEpoch());
    EXPECT_EQ(StoredTimestamp::format(*parsed), text);
}

TEST(StoredTimestampParserTest, DirectParserAgreesWithCalendarArithmetic)
{
    const char* texts[] = { "2025-03-01T08:15:30.123Z", "1970-01-01T00:00:00.000Z", "1969-12-31T23:59:59.999Z",
        "0001-01-01T00:00:00.000Z", "9999-12-31T23:59:59.999Z", "0000-01-01T00:00:00.000Z", "2024-02-29T12:00:00.000Z",
        "2023-02-29T12:00:00.000Z", "1900-02-29T12:00:00.000Z", "2000-02-29T12:00:00.000Z", "2025-04-31T00:00:00.000Z",
        "2025-13-01T00:00:00.000Z", "2025-00-01T00:00:00.000Z", "2025-01-00T00:00:00.000Z", "2025-01-01T24:00:00.000Z",
        "2025-01-01T23:60:00.000Z", "2025-01-01T23:59:60.000Z", "2025-01-01 00:00:00.000Z", "2025-01-01T00:00:00.000z",
        "2025-01-01T00:00:00,000Z", "+025-01-01T00:00:00.000Z", "2025-01-01T00:00:00.00Z", "2025-01-01T00:00:00.0000Z",
        "2025-01-01T00:00:0a.000Z", "", "２０２５-01-01T00:00:00.000Z" };
    for (const char* text : texts)
        expectSameParse(QString::fromUtf8(text));
    // Every day of years around the leap rules, at a few times of day.
    for (const int year : { 1, 4, 100, 400, 1600, 1899, 1900, 1970, 2000, 2024, 2100, 9999 }) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                for (const char* time : { "00:00:00.000", "13:07:59.042" })
                    expectSameParse(QStringLiteral("%1-%2-%3T%4Z")
                                        .arg(year, 4, 10, QLatin1Char('0'))
                                        .arg(month, 2, 10, QLatin1Char('0'))
                                        .arg(day, 2, 10, QLatin1Char('0'))
                                        .arg(QString::fromLatin1(time)));
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

} // namespace
