#include "timeline/ActivityLane.h"
#include "timeline/BlockEvidence.h"

#include "ClassifiedFixtures.h"

#include <gtest/gtest.h>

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
    // Two minutes without an event before the last one.
    result.emplace_back(Fixture::join(mixed(), { Classified("10", at(9, 20), at(9, 25)).app("Slack").title("general") }),
        ActivityClassification {});
    return result;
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
