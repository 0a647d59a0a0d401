#include "core/Json.h"
#include "core/StoredTimestamp.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

enum class Shade { light, dark };

} // namespace

template <>
struct Json::EnumNames<Shade> {
    static constexpr std::array entries { std::pair { Shade::light, "light" }, std::pair { Shade::dark, "dark" } };
};

namespace {

struct Sample {
    QString name;
    std::optional<int> count;
    Shade shade = Shade::light;
    QDateTime at;
    std::vector<QUuid> ids;
    friend bool operator==(const Sample&, const Sample&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer().set("name", name).set("count", count).set("shade", shade).set("at", at).set("ids", ids);
    }
    static Sample fromJson(const Json::Reader& r)
    {
        return { r.required<QString>("name"), r.optional<int>("count"), r.required<Shade>("shade"),
            r.required<QDateTime>("at"), r.required<std::vector<QUuid>>("ids") };
    }
};

struct Outer {
    std::vector<Sample> samples;
    QJsonObject toJson() const { return Json::Writer().set("samples", samples); }
    static Outer fromJson(const Json::Reader& r) { return { r.required<std::vector<Sample>>("samples") }; }
};

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

TEST(Json, RoundTripAndOptionalOmitted)
{
    const Sample s { QStringLiteral("写作"), std::nullopt, Shade::dark, utc(2025, 3, 1, 8, 15, 30),
        { QUuid::fromString(QStringLiteral("517c3068-3ff6-5c13-aceb-3eecf7dfb1fd")) } };
    const QJsonObject json = s.toJson();
    EXPECT_FALSE(json.contains(QStringLiteral("count")));
    EXPECT_EQ(json.value(QStringLiteral("at")).toString(), QStringLiteral("2025-03-01T08:15:30Z"));
    EXPECT_EQ(json.value(QStringLiteral("ids")).toArray().at(0).toString(),
        QStringLiteral("517C3068-3FF6-5C13-ACEB-3EECF7DFB1FD"));
    EXPECT_EQ(Json::decodeText<Sample>(Json::encodeText(s)), s);
}

TEST(Json, NullReadsAsAbsent)
{
    const auto s = Json::decodeText<Sample>(
        QStringLiteral(R"({"name":"a","count":null,"shade":"light","at":"2025-03-01T08:15:30Z","ids":[]})"));
    EXPECT_FALSE(s.count.has_value());
}

struct Failure {
    const char* json;
    Json::DecodingErrorKind kind;
    const char* path;
};

void PrintTo(const Failure& f, std::ostream* os)
{
    *os << f.json;
}

class JsonFailures : public ::testing::TestWithParam<Failure> { };

TEST_P(JsonFailures, FailWithTypedErrorNamingTheKey)
{
    const Failure f = GetParam();
    try {
        Json::decodeText<Outer>(QString::fromUtf8(f.json));
        FAIL() << "decoded " << f.json;
    } catch (const Json::DecodingError& e) {
        EXPECT_EQ(e.kind(), f.kind) << e.what();
        EXPECT_EQ(e.codingPath(), QString::fromUtf8(f.path)) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonFailures,
    ::testing::Values(Failure { R"({})", Json::DecodingErrorKind::keyNotFound, "samples" },
        Failure { R"({"samples":[{"shade":"light","at":"2025-03-01T08:15:30Z","ids":[]}]})",
            Json::DecodingErrorKind::keyNotFound, "samples[0].name" },
        Failure { R"({"samples":[{"name":1,"shade":"light","at":"2025-03-01T08:15:30Z","ids":[]}]})",
            Json::DecodingErrorKind::typeMismatch, "samples[0].name" },
        Failure { R"({"samples":[{"name":"a","shade":"dim","at":"2025-03-01T08:15:30Z","ids":[]}]})",
            Json::DecodingErrorKind::unknownValue, "samples[0].shade" },
        Failure { R"({"samples":[{"name":"a","count":1.5,"shade":"light","at":"2025-03-01T08:15:30Z","ids":[]}]})",
            Json::DecodingErrorKind::dataCorrupted, "samples[0].count" },
        Failure { R"({"samples":[{"name":"a","shade":"light","at":"2025-03-01T08:15:30.500Z","ids":[]}]})",
            Json::DecodingErrorKind::dataCorrupted, "samples[0].at" },
        Failure { R"({"samples":[{"name":"a","shade":"light","at":"2025-03-01T08:15:30Z","ids":["x"]}]})",
            Json::DecodingErrorKind::dataCorrupted, "samples[0].ids[0]" },
        Failure { R"({"samples":)", Json::DecodingErrorKind::dataCorrupted, "" }),
    [](const ::testing::TestParamInfo<Failure>& info) { return "case" + std::to_string(info.index); });

TEST(Json, DatesInsideJsonDropTheFraction)
{
    EXPECT_EQ(Json::dateText(utc(2025, 3, 1, 0, 0, 0, 500)), QStringLiteral("2025-03-01T00:00:00Z"));
    EXPECT_EQ(Json::dateText(QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC)),
        QStringLiteral("1969-12-31T23:59:58Z"));
}

TEST(StoredTimestamp, FixedTwentyFourCharacterForm)
{
    EXPECT_EQ(StoredTimestamp::format(utc(2025, 3, 1, 0, 0, 0, 500)), QStringLiteral("2025-03-01T00:00:00.500Z"));
    const QDateTime berlin(QDate(2025, 3, 1), QTime(9, 15, 30, 123), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(StoredTimestamp::format(berlin), QStringLiteral("2025-03-01T08:15:30.123Z"));
    EXPECT_EQ(StoredTimestamp::parse(QStringLiteral("2025-03-01T08:15:30.123Z")), utc(2025, 3, 1, 8, 15, 30, 123));
    for (const char* bad : { "2025-03-01T08:15:30Z", "2025-03-01 08:15:30", "2025-03-01T08:15:30.123+00:00",
             "2025-02-30T08:15:30.123Z", "2025-03-01T08:15:30.123Z\n", "" })
        EXPECT_FALSE(StoredTimestamp::parse(QString::fromUtf8(bad)).has_value()) << bad;
}

// The stored form is written without Qt's date formatting: it must give Qt's text for
// every moment, before 1970 and across leap days and centuries included.
TEST(StoredTimestamp, WritesWhatQtsFormattingWrites)
{
    const auto qtText = [](const QDateTime& moment) {
        return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'"));
    };
    std::vector<QDateTime> moments {
        QDateTime::fromMSecsSinceEpoch(0, Qt::UTC),
        QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC),
        QDateTime::fromMSecsSinceEpoch(-86400000, Qt::UTC),
        utc(2024, 2, 29, 23, 59, 59, 999),
        utc(2000, 2, 29, 0, 0, 0, 0),
        utc(1900, 3, 1, 12, 0, 0, 1),
        utc(1000, 1, 1, 0, 0, 0, 0),
        utc(9999, 12, 31, 23, 59, 59, 999),
        utc(999, 12, 31, 23, 59, 59, 999), // years outside four digits: Qt's own form
        utc(10000, 1, 1, 0, 0, 0, 0),
        QDateTime(QDate(2025, 3, 30), QTime(3, 30), QTimeZone("Europe/Helsinki")),
        QDateTime(),
    };
    // Moments spread from 1600 to 2400, each at another time of day.
    for (qint64 ms = -11676096000000; ms < 13569465600000; ms += 86400000LL * 997 + 3600123)
        moments.push_back(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    for (const QDateTime& moment : moments)
        EXPECT_EQ(StoredTimestamp::format(moment), qtText(moment)) << moment.toMSecsSinceEpoch();
}

} // namespace
