#include "timeline/ActivityLane.h"
#include "timeline/BlockEvidence.h"

#include "ClassifiedFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

// The one walk of a group that gives its application, title and site totals must give what
// the separate totals give: the block's evidence lines, its lane row and the identifiers
// drawn for them.
namespace {

using namespace TimeBlockDraftGenerator;
using Fixture::at;
using Fixture::Classified;

Classified bundled(Classified e, const QString& bundle)
{
    e.value.event.bundleId = bundle;
    return e;
}

Classified browserTitled(Classified e, const QString& title)
{
    e.value.event.browserTitle = title;
    return e;
}

// Every kind of key: idle, named and unnamed applications (by site, else "前台 App"), a
// bundle first met after its application, browser titles, empty titles, equal totals.
std::vector<ClassifiedEvent> mixed()
{
    return {
        Classified("1", at(9, 0), at(9, 5)).app("Xcode").title("Plan.swift"),
        bundled(Classified("2", at(9, 5), at(9, 7)).app("Xcode").title("Plan.swift"), "com.apple.dt.Xcode"),
        browserTitled(Classified("3", at(9, 7), at(9, 9)).app("Chrome").host("github.com"), "PR"),
        Classified("4", at(9, 9), at(9, 10)).idle(),
        Classified("5", at(9, 10), at(9, 12)).host("example.org").title(""),
        Classified("6", at(9, 12), at(9, 14)),
        bundled(Classified("7", at(9, 14), at(9, 16)).app("Chrome").host("docs.qt.io"), "com.google.Chrome"),
        Classified("8", at(9, 16), at(9, 16, 0)).app("Slack").title("general"),
        Classified("9", at(9, 16, 0), at(9, 18)).app("Xcode").title("PR").host("github.com"),
    };
}

// More applications, titles and sites than a scan serves, each coming back after others.
std::vector<ClassifiedEvent> many()
{
    std::vector<ClassifiedEvent> events;
    QDateTime start = at(10, 0);
    for (int i = 0; i < 90; ++i) {
        const QDateTime end = start.addSecs(20 + (i * 7) % 50);
        const QString n = QString::number((i * 13) % 29);
        events.push_back(Classified(QString::number(i), start, end)
                             .app(QStringLiteral("App ") + QString::number((i * 5) % 23))
                             .title(QStringLiteral("Title ") + n)
                             .host(QStringLiteral("site") + QString::number(i % 19) + QStringLiteral(".org")));
        start = end;
    }
    return events;
}

// Titles alike in their length and in their first, middle and last units, and names of
// one or two units: keys a lookup by a few units cannot tell apart.
std::vector<ClassifiedEvent> alike()
{
    std::vector<ClassifiedEvent> events;
    QDateTime start = at(11, 0);
    for (int i = 0; i < 120; ++i) {
        const QDateTime end = start.addSecs(10 + i % 7);
        const int n = (i * 17) % 41;
        events.push_back(Classified(QString::number(i), start, end)
                             .app(QString(QChar(u'a' + n % 3)).repeated(1 + n % 2))
                             .title(QStringLiteral("Tab %1 -------- Edit").arg(n, 2, 10, QLatin1Char('0'))));
        start = end;
    }
    return events;
}

// A group viewing part of a shared array, with the weights worked out for that array.
ActivityGroup weightedPart(std::vector<ClassifiedEvent> all, size_t begin, size_t count)
{
    auto weights = std::make_shared<std::vector<double>>();
    for (const ClassifiedEvent& e : all)
        weights->push_back(eventWeight(e));
    auto owner = std::make_shared<const std::vector<ClassifiedEvent>>(std::move(all));
    const ActivityGroup whole(owner, *owner, weights, *weights, {});
    return whole.part(begin, count);
}

std::vector<ActivityGroup> groups()
{
    std::vector<ActivityGroup> result;
    result.emplace_back(mixed(), ActivityClassification {});
    result.emplace_back(many(), ActivityClassification {});
    result.emplace_back(std::vector<ClassifiedEvent> { Classified("1", at(9, 0), at(9, 1)).app("Xcode") },
        ActivityClassification {});
    result.emplace_back(
        std::vector<ClassifiedEvent> { Classified("1", at(9, 0), at(9, 0, 0)).idle() }, ActivityClassification {});
    result.push_back(weightedPart(many(), 7, 60));
    result.emplace_back(alike(), ActivityClassification {});
    // Two minutes without an event before the last one.
    result.emplace_back(Fixture::join(mixed(), { Classified("10", at(9, 20), at(9, 25)).app("Slack").title("general") }),
        ActivityClassification {});
    return result;
}

using KeyOf = std::function<std::optional<QString>(const ClassifiedEvent&)>;

// Totals per key by a search of every key met so far.
std::vector<KeyTotal> plainTotals(const ActivityGroup& g, const KeyOf& keyOf, bool keepsBundle)
{
    std::vector<KeyTotal> totals;
    for (size_t k = 0; k < g.events.size(); ++k) {
        const ClassifiedEvent& e = g.events[k];
        const std::optional<QString> key = keyOf(e);
        if (!key)
            continue;
        auto it = std::find_if(totals.begin(), totals.end(), [&](const KeyTotal& t) { return t.key == *key; });
        if (it == totals.end())
            it = totals.insert(totals.end(), { *key, 0, &e, std::nullopt });
        it->total += g.weight(k);
        if (keepsBundle && !it->bundleId)
            it->bundleId = e.event.bundleId;
    }
    return totals;
}

std::optional<QString> hostKey(const ClassifiedEvent& e)
{
    if (!e.event.url || e.event.url->host().isEmpty())
        return std::nullopt;
    return e.event.url->host();
}

void expectSame(const std::vector<KeyTotal>& actual, const std::vector<KeyTotal>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].key, expected[i].key) << i;
        EXPECT_EQ(actual[i].total, expected[i].total) << i;
        EXPECT_EQ(actual[i].first, expected[i].first) << i;
        EXPECT_EQ(actual[i].bundleId, expected[i].bundleId) << i;
    }
}

TEST(GroupKeyTotals, TotalsPerKeyInTheOrderFirstMet)
{
    const KeyOf application = [](const ClassifiedEvent& e) -> std::optional<QString> {
        if (e.event.eventType == CapturedActivityEventType::idle)
            return QStringLiteral("离开");
        if (e.event.appName)
            return e.event.appName;
        return hostKey(e).value_or(QStringLiteral("前台 App"));
    };
    const KeyOf title = [](const ClassifiedEvent& e) -> std::optional<QString> {
        const auto& t = e.event.windowTitle ? e.event.windowTitle : e.event.browserTitle;
        return t && !t->isEmpty() ? t : std::nullopt;
    };
    for (const ActivityGroup& g : groups()) {
        SCOPED_TRACE(g.events.size());
        const GroupKeyTotals totals = keyTotals(g);
        expectSame(totals.applications, plainTotals(g, application, true));
        expectSame(totals.titles, plainTotals(g, title, false));
        expectSame(totals.hosts, plainTotals(g, hostKey, false));
    }
}

TEST(GroupKeyTotals, EvidenceLinesAsFromTheSeparateTotals)
{
    for (const ActivityGroup& g : groups()) {
        SCOPED_TRACE(g.events.size());
        Fixture::CountingIdentifiers fast;
        const std::vector<Evidence> items = evidenceItems(g, keyTotals(g), std::ref(fast));

        Fixture::CountingIdentifiers plain;
        std::vector<Evidence> expected = topAppEvidence(g, std::ref(plain));
        expected.resize(std::min<size_t>(expected.size(), 3));
        for (const auto& lines : { topTitleEvidence(g), topURLEvidence(g) }) {
            if (!lines.empty())
                expected.push_back(lines.front());
        }
        if (g.events.size() >= 2 && expected.size() < 5)
            expected.push_back({ plain(), EvidenceKind::switchFrequency, QStringLiteral("切换"),
                QString::number(g.events.size() - 1) + QStringLiteral(" 次"), std::nullopt });
        expected.resize(std::min<size_t>(expected.size(), 5));

        EXPECT_EQ(items, expected);
        EXPECT_EQ(fast.next, plain.next);
    }
}

TEST(GroupKeyTotals, LaneApplicationsAsFromTheSeparateTotals)
{
    const size_t all = std::numeric_limits<size_t>::max();
    for (const ActivityGroup& g : groups()) {
        SCOPED_TRACE(g.events.size());
        const GroupKeyTotals totals = keyTotals(g);
        for (const size_t limit : { size_t(3), size_t(12), all })
            EXPECT_EQ(topActivityApps(totals.applications, limit), topActivityApps(g, limit));

        // A group without a gap makes its one row from the totals it is given; a group with
        // one makes its rows from its parts.
        for (const double gap : { 300.0, 30.0 }) {
            std::vector<ActivityEvent> rows;
            appendActivityLaneRows(rows, g, gap, &totals.applications);
            EXPECT_EQ(rows, activityLaneEvents({ g }, gap));
        }
    }
}

} // namespace
