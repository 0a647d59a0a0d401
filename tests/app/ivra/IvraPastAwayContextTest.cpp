#include "core/CapturedActivityEvent.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/ivra/RepositoryIvraContextSource.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QDateTime at(int day, int hour) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0), Qt::UTC); }

TimeBlock block(int n, const QDateTime& start, std::optional<QDateTime> end, TimeBlockState state, const QString& title)
{
    TimeBlock b;
    b.id = QUuid(QStringLiteral("C0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    b.startAt = start;
    b.endAt = std::move(end);
    b.title = title;
    b.state = state;
    return b;
}

std::vector<QString> facts(const std::optional<IvraCanonicalContextProjection>& projection)
{
    std::vector<QString> texts;
    if (projection)
        for (const auto& fact : projection->facts)
            texts.push_back(fact.text);
    return texts;
}

// The companion's day context read from a real file, as its turn thread reads it: an away that
// a past day left open (a run quit while away) ends where that day's last activity ended and so
// counts nowhere, as the day shows it and insights count it, instead of running on to now;
// today's open away still runs to now.
TEST(IvraPastAwayContext, AnAwayAPastDayLeftOpenEndsAtThatDaysLastActivity)
{
    QTemporaryDir folder;
    const Calendar utc(QStringLiteral("UTC"));
    const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
    {
        SQLiteZedeRiviRepository::Environment environment;
        environment.calendar = [utc] { return utc; };
        SQLiteZedeRiviRepository repository(path, environment);
        CapturedActivityEvent work;
        work.id = QUuid::createUuid();
        work.eventType = CapturedActivityEventType::appActive;
        work.appName = QStringLiteral("Editor");
        work.startedAt = at(4, 21);
        work.endedAt = at(4, 22);
        repository.appendActivityEvent(work);
        for (const auto& [date, blocks] : std::vector<std::pair<QDateTime, std::vector<TimeBlock>>> {
                 { at(4, 12),
                     { block(1, at(4, 21), at(4, 22), TimeBlockState::confirmed, QStringLiteral("写作")),
                         block(2, at(4, 22), std::nullopt, TimeBlockState::idle, QStringLiteral("离开电脑")) } },
                 { at(5, 12), { block(3, at(5, 14), std::nullopt, TimeBlockState::idle, QStringLiteral("离开电脑")) } },
             }) {
            TodayZedeRiviViewState day;
            day.date = date;
            day.now = date;
            day.blocks = blocks;
            repository.save(day);
        }
    }
    auto store = std::make_shared<SQLiteZedeRiviRepository>(SQLiteZedeRiviRepository::ReadOnly { path });
    RepositoryIvraContextSource source(IvraContextRepository::of(store), utc);
    const QDateTime now = at(5, 15);

    const auto past = source.projection(IvraLens::today(QStringLiteral("2026-03-04")), now);
    EXPECT_EQ(facts(past), std::vector<QString> { QStringLiteral("21:00–22:00 · 写作") });
    ASSERT_TRUE(past);
    EXPECT_TRUE(std::none_of(past->sources.begin(), past->sources.end(),
        [](const IvraCanonicalContextSource& s) { return s.reference == IvraLocalSourceReference::timeBlock(
                                                      QUuid(QStringLiteral("C0000000-0000-4000-8000-000000000002"))); }))
        << "the night is no source of the day";

    EXPECT_EQ(facts(source.projection(IvraLens::today(QStringLiteral("2026-03-05")), now)),
        std::vector<QString> { QStringLiteral("14:00–15:00 · 离开电脑") });
}

} // namespace
