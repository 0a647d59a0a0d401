#include "timeline/replay/DogfoodReplayCommand.h"

#include <gtest/gtest.h>

namespace {

using namespace DogfoodReplayCommand;
using Kind = CommandError::Kind;

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

struct Refusal {
    QStringList arguments;
    Kind kind;
    QString value;
    const char* message;
};

class ParseRefusal : public ::testing::TestWithParam<Refusal> { };

TEST_P(ParseRefusal, GivesItsErrorAndMessage)
{
    const Refusal& c = GetParam();
    try {
        parse(c.arguments, shanghai);
        FAIL() << c.arguments.join(' ').toStdString();
    } catch (const CommandError& error) {
        EXPECT_EQ(error.kind(), c.kind) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(error.value(), c.value);
        EXPECT_EQ(error.description(), QString::fromUtf8(c.message));
    }
}

const QString day = QStringLiteral("2025-03-05");
const char* const usage = "Missing date. Usage: Keltari --dogfood-replay YYYY-MM-DD [--db PATH] [--granularity "
                          "finer|balanced|more-continuous] [--repair-gap HH:mm HH:mm] [--apply]";

INSTANTIATE_TEST_SUITE_P(Arguments, ParseRefusal,
    ::testing::Values(Refusal { { "--dogfood-replay" }, Kind::missingDate, {}, usage },
        Refusal { {}, Kind::missingDate, {}, usage },
        Refusal { { "--dogfood-replay", "2026-02-30" }, Kind::invalidDate, "2026-02-30",
            "Invalid date '2026-02-30'. Use YYYY-MM-DD." },
        Refusal { { "--dogfood-replay", "today" }, Kind::invalidDate, "today", "Invalid date 'today'. Use YYYY-MM-DD." },
        Refusal { { "--dogfood-replay", "2025-3-5" }, Kind::invalidDate, "2025-3-5",
            "Invalid date '2025-3-5'. Use YYYY-MM-DD." },
        Refusal { { "--dogfood-replay", "2025-03-05\n" }, Kind::invalidDate, "2025-03-05\n",
            "Invalid date '2025-03-05\n'. Use YYYY-MM-DD." },
        Refusal { { "--dogfood-replay", day, "--granularity", "Balanced" }, Kind::invalidGranularity, "Balanced",
            "Invalid granularity 'Balanced'. Use finer, balanced, or more-continuous." },
        Refusal { { "--dogfood-replay", day, "--granularity" }, Kind::unknownArgument, "--granularity",
            "Unknown argument '--granularity'." },
        Refusal { { "--dogfood-replay", day, "--db" }, Kind::unknownArgument, "--db", "Unknown argument '--db'." },
        Refusal { { "--dogfood-replay", day, "--repair-gap", "10:00" }, Kind::unknownArgument, "--repair-gap",
            "Unknown argument '--repair-gap'." },
        Refusal { { "--dogfood-replay", day, "2025-03-06" }, Kind::unknownArgument, "2025-03-06",
            "Unknown argument '2025-03-06'." },
        Refusal { { "--dogfood-replay", day, "--apply" }, Kind::applyRequiresRepairGap, {},
            "--apply requires --repair-gap START END." },
        Refusal { { "--dogfood-replay", day, "--apply", "--repair-gap", "10:00", "11:00" },
            Kind::applyRequiresDatabasePath, {}, "Applying a repair requires an explicit --db PATH." },
        Refusal { { "--dogfood-replay", day, "--repair-gap", "noon", "11:00" }, Kind::invalidRepairTime, "noon",
            "Invalid repair time 'noon'. Use HH:mm or HH:mm:ss." },
        Refusal { { "--dogfood-replay", day, "--repair-gap", "10:00", "24:00" }, Kind::invalidRepairTime, "24:00",
            "Invalid repair time '24:00'. Use HH:mm or HH:mm:ss." },
        Refusal { { "--dogfood-replay", day, "--repair-gap", "10:00\n", "11:00" }, Kind::invalidRepairTime,
            "10:00\n", "Invalid repair time '10:00\n'. Use HH:mm or HH:mm:ss." },
        Refusal { { "--dogfood-replay", day, "--repair-gap", "10:00", "10:00" }, Kind::invalidRepairRange, {},
            "Repair gap end must be later than its start." },
        Refusal { { "--dogfood-replay", day, "--repair-gap", "11:00", "10:00" }, Kind::invalidRepairRange, {},
            "Repair gap end must be later than its start." }));

TEST(DogfoodReplayParse, ReadsEverySwitch)
{
    Options expected;
    expected.dateText = day;
    EXPECT_EQ(parse({ "--dogfood-replay", day }, shanghai), expected); // more-continuous by default

    const Options options = parse({ "--granularity", "finer", "--repair-gap", "10:00", "10:00:30", "--db", "a.sqlite",
                                      "--dogfood-replay", day, "--apply", "--granularity", "balanced" },
        shanghai);
    EXPECT_EQ(options.granularity, TimeBlockGranularityProfile::balanced); // the later switch wins
    EXPECT_EQ(options.databasePath, QStringLiteral("a.sqlite"));
    EXPECT_EQ(options.repairStartText, QStringLiteral("10:00"));
    EXPECT_EQ(options.repairEndText, QStringLiteral("10:00:30"));
    EXPECT_TRUE(options.apply);

    // A value is taken as it stands, even when it looks like a switch.
    const Options literal = parse({ "--dogfood-replay", day, "--db", "--apply" }, shanghai);
    EXPECT_EQ(literal.databasePath, QStringLiteral("--apply"));
    EXPECT_FALSE(literal.apply);
}

TEST(DogfoodReplayParse, DaysAndTimesAreLocal)
{
    EXPECT_EQ(date(day, shanghai), QDateTime(QDate(2025, 3, 4), QTime(16, 0), Qt::UTC));
    EXPECT_EQ(repairTime(day, "10:00:30", shanghai), QDateTime(QDate(2025, 3, 5), QTime(2, 0, 30), Qt::UTC));
    EXPECT_EQ(repairTime(day, "23:59:59", shanghai), QDateTime(QDate(2025, 3, 5), QTime(15, 59, 59), Qt::UTC));
    // 02:30 does not exist in New York on 9 March 2025.
    const Calendar newYork(QStringLiteral("America/New_York"));
    EXPECT_FALSE(repairTime("2025-03-09", "02:30", newYork));
    EXPECT_EQ(date("2025-03-09", newYork), QDateTime(QDate(2025, 3, 9), QTime(5, 0), Qt::UTC));
    // Midnight does not exist in São Paulo on 4 November 2018: the day starts at 01:00.
    const Calendar saoPaulo(QStringLiteral("America/Sao_Paulo"));
    EXPECT_EQ(date("2018-11-04", saoPaulo), QDateTime(QDate(2018, 11, 4), QTime(3, 0), Qt::UTC));
    EXPECT_EQ(repairTime("2018-11-04", "01:00", saoPaulo), QDateTime(QDate(2018, 11, 4), QTime(3, 0), Qt::UTC));
    // Read as a strict date formatter reads the forms: an hour of one digit is an hour, and
    // digits of another script are digits.
    EXPECT_EQ(repairTime(day, "9:00", shanghai), repairTime(day, "09:00", shanghai));
    EXPECT_EQ(date(QStringLiteral("٢٠٢٥-٠٣-٠٥"), shanghai), date(day, shanghai));
    EXPECT_EQ(repairTime(day, QStringLiteral("١٠:٠٠"), shanghai), repairTime(day, "10:00", shanghai));
}

TEST(DogfoodReplayParse, OnlyTheReplaySwitchIsTaken)
{
    std::vector<QString> lines;
    const Environment environment { QDateTime::currentDateTimeUtc(), shanghai, [] { return QString(); },
        [&](const QString& line) { lines.push_back(line); }, [&](const QString& line) { lines.push_back(line); } };
    EXPECT_EQ(runIfRequested({ "--db", "x.sqlite" }, environment), std::nullopt);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(runIfRequested({ "--dogfood-replay" }, environment), 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].startsWith("Dogfood replay failed: Missing date. Usage: "));
}

} // namespace
