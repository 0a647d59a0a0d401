#include "timeline/BlockEvidence.h"
#include "ClassifiedFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace TimeBlockDraftGenerator;
using Fixture::at;
using Fixture::Classified;

struct DurationCase {
    double seconds;
    const char* text;
};

TEST(DurationText, CompactForms)
{
    const DurationCase cases[] = { { 0, "1s" }, { 0.4, "1s" }, { 59.4, "59s" }, { 59.5, "1m" },
        { 3599, "59m" }, { 3600, "1h" }, { 3660, "1h 1m" }, { 7199, "1h 59m" }, { 90000, "25h" },
        { 36000 + 600 + 9, "10h 10m" }, { 1e12, "277777777h 46m" }, { 9.9e9, "2750000h" } };
    for (const auto& c : cases)
        EXPECT_EQ(durationText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

ActivityGroup group(std::vector<ClassifiedEvent> events) { return { std::move(events), {} }; }

TEST(BlockEvidence, FiveLinesAtMostAndTheSwitchLineLast)
{
    const auto g = group({
        Classified("1", at(9, 0), at(9, 10)).app("Xcode").title("Plan"),
        Classified("2", at(9, 10), at(9, 15)).app("Chrome").host("github.com"),
        Classified("3", at(9, 15), at(9, 17)).app("Slack"),
    });
    Fixture::CountingIdentifiers ids;
    const auto items = evidenceItems(g, std::ref(ids));
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].title, "Xcode");
    EXPECT_EQ(items[1].title, "Chrome");
    EXPECT_EQ(items[2].title, "Slack");
    EXPECT_EQ(items[3].kind, EvidenceKind::windowTitle);
    EXPECT_EQ(items[4].kind, EvidenceKind::url);

    const auto two = group({ Classified("1", at(9, 0), at(9, 10)).app("Xcode"),
        Classified("2", at(9, 10), at(9, 15)).app("Xcode"),
        Classified("3", at(9, 15), at(9, 17)).app("Xcode"),
        Classified("4", at(9, 17), at(9, 20)).app("Xcode"),
        Classified("5", at(9, 20), at(9, 22)).app("Xcode") });
    const auto lines = evidenceItems(two, std::ref(ids));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].kind, EvidenceKind::switchFrequency);
    EXPECT_EQ(lines[1].detail, "4 次");
    EXPECT_EQ(
        evidenceItems(group({ Classified("1", at(9, 0), at(9, 10)).app("Xcode") }), std::ref(ids)).size(),
        1u);
}

TEST(BlockEvidence, ApplicationKeys)
{
    const auto g = group({
        Classified("1", at(9, 0), at(9, 1)).idle(),
        Classified("2", at(9, 1), at(9, 2)).host("example.org"),
        Classified("3", at(9, 2), at(9, 4)),
        Classified("4", at(9, 4), at(9, 4, 30)).app(""),
    });
    Fixture::CountingIdentifiers ids;
    const auto lines = topAppEvidence(g, std::ref(ids));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].title, "前台 App");
    EXPECT_EQ(lines[1].title, "离开");
    EXPECT_EQ(lines[1].kind, EvidenceKind::idle);
    EXPECT_EQ(lines[2].title, "example.org");
    EXPECT_EQ(lines[3].title, "");
}

TEST(BlockEvidence, TitleLinesAreStableAndTiesGoToTextOrder)
{
    const auto g = group({
        Classified("1", at(9, 0), at(9, 5)).app("A").title("beta"),
        Classified("2", at(9, 5), at(9, 10)).app("A").title("alpha"),
        Classified("3", at(9, 10), at(9, 11)).app("A"),
    });
    const auto first = topTitleEvidence(g);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].title, "alpha");
    EXPECT_EQ(first, topTitleEvidence(g));
    EXPECT_EQ(first[0].id, StableID::uuid("title-evidence", { "alpha", StableID::secondsText(at(9, 5)) }));
}

TEST(BlockEvidence, TopActivityAppsCapsAndRanks)
{
    std::vector<ClassifiedEvent> events;
    for (int i = 0; i < 15; ++i)
        events.push_back(Classified(
            QString::number(i), at(9, 0).addSecs(i * 100), at(9, 0).addSecs(i * 100 + 10 + (i % 5)))
                             .app(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'))));
    const auto apps = topActivityApps(group(events), 12);
    ASSERT_EQ(apps.size(), 12u);
    EXPECT_EQ(apps[0].name, "App04");
    EXPECT_EQ(apps[1].name, "App09");
    EXPECT_EQ(apps[2].name, "App14");
}

// The block shows only the first title and site line of the full rankings; the lines it
// shows must be those, with few keys and with many (revisited out of order).
TEST(BlockEvidence, ShownTitleAndSiteAreTheFirstOfTheirRankings)
{
    struct Case {
        const char* name;
        int keys;
        int events;
    };
    for (const Case& c : { Case { "one key", 1, 3 }, Case { "ties", 4, 8 },
             Case { "just past the scan", 17, 40 }, Case { "many keys", 60, 300 } }) {
        std::vector<ClassifiedEvent> events;
        for (int i = 0; i < c.events; ++i) {
            const int key = (i * 7) % c.keys;
            // Lengths repeat, so several keys end with equal totals.
            events.push_back(Classified(
                QString::number(i), at(9, 0).addSecs(i * 60), at(9, 0).addSecs(i * 60 + 10 + 10 * (i % 3)))
                                 .app(QStringLiteral("App%1").arg(key % 5))
                                 .title(QStringLiteral("title %1").arg(key))
                                 .host(QStringLiteral("site%1.example").arg(key % 9)));
        }
        const auto g = group(events);
        Fixture::CountingIdentifiers ids;
        const auto items = evidenceItems(g, std::ref(ids));
        const auto title = std::find_if(items.begin(), items.end(),
            [](const Evidence& e) { return e.kind == EvidenceKind::windowTitle; });
        const auto site = std::find_if(
            items.begin(), items.end(), [](const Evidence& e) { return e.kind == EvidenceKind::url; });
        ASSERT_NE(title, items.end()) << c.name;
        ASSERT_NE(site, items.end()) << c.name;
        EXPECT_EQ(*title, topTitleEvidence(g).front()) << c.name;
        EXPECT_EQ(*site, topURLEvidence(g).front()) << c.name;
    }
}

// The keyed totals worked out the plain way: a linear search with QString's equality, time
// added event by event. What the evidence lines and lane apps must agree with.
struct PlainTotal {
    QString key;
    double total = 0;
    const ClassifiedEvent* first = nullptr;
    std::optional<QString> bundleId;
};

std::vector<PlainTotal> plainTotals(
    const ActivityGroup& g, const std::function<std::optional<QString>(const ClassifiedEvent&)>& keyOf)
{
    std::vector<PlainTotal> totals;
    for (const ClassifiedEvent& e : g.events) {
        const auto key = keyOf(e);
        if (!key)
            continue;
        auto it = std::find_if(totals.begin(), totals.end(), [&](const PlainTotal& t) { return t.key == *key; });
        if (it == totals.end())
            it = totals.insert(totals.end(), { *key, 0, &e, std::nullopt });
        it->total += std::max(secondsBetween(e.startAt, e.endAt), 1.0);
        if (!it->bundleId && e.event.bundleId)
            it->bundleId = e.event.bundleId;
    }
    return totals;
}

std::optional<QString> plainHost(const ClassifiedEvent& e)
{
    if (!e.event.url || e.event.url->host().isEmpty())
        return std::nullopt;
    return e.event.url->host();
}

std::optional<QString> plainApplication(const ClassifiedEvent& e)
{
    if (e.event.eventType == CapturedActivityEventType::idle)
        return QStringLiteral("离开");
    if (e.event.appName)
        return e.event.appName;
    return plainHost(e).value_or(QStringLiteral("前台 App"));
}

std::optional<QString> plainTitle(const ClassifiedEvent& e)
{
    const auto& title = e.event.windowTitle ? e.event.windowTitle : e.event.browserTitle;
    return title && !title->isEmpty() ? title : std::nullopt;
}

bool byTotalThenKey(const PlainTotal& a, const PlainTotal& b)
{
    return a.total != b.total ? a.total > b.total : a.key < b.key;
}

std::vector<Evidence> plainKeyedLines(std::vector<PlainTotal> totals, const QString& ns, EvidenceKind kind)
{
    std::stable_sort(totals.begin(), totals.end(), byTotalThenKey);
    std::vector<Evidence> lines;
    for (const PlainTotal& t : totals)
        lines.push_back({ StableID::uuid(ns, { t.key, StableID::secondsText(t.first->startAt) }), kind, t.key,
            durationText(t.total), t.total });
    return lines;
}

// Every application line with its identifier, then the first three, the top title and site
// and the switch count, as the block shows them.
std::vector<Evidence> plainAppLines(const ActivityGroup& g, Fixture::CountingIdentifiers& ids)
{
    auto totals = plainTotals(g, plainApplication);
    std::stable_sort(
        totals.begin(), totals.end(), [](const PlainTotal& a, const PlainTotal& b) { return a.total > b.total; });
    std::vector<Evidence> lines;
    for (const PlainTotal& t : totals)
        lines.push_back({ ids(), t.first->classification.isIdle ? EvidenceKind::idle : EvidenceKind::app, t.key,
            durationText(t.total), t.total });
    return lines;
}

std::vector<Evidence> plainEvidenceItems(const ActivityGroup& g, Fixture::CountingIdentifiers& ids)
{
    std::vector<Evidence> items = plainAppLines(g, ids);
    items.resize(std::min<size_t>(items.size(), 3));
    for (auto lines : { plainKeyedLines(plainTotals(g, plainTitle), "title-evidence", EvidenceKind::windowTitle),
             plainKeyedLines(plainTotals(g, plainHost), "url-evidence", EvidenceKind::url) }) {
        if (!lines.empty())
            items.push_back(lines.front());
    }
    if (g.events.size() >= 2 && items.size() < 5)
        items.push_back({ ids(), EvidenceKind::switchFrequency, "切换",
            QString::number(g.events.size() - 1) + " 次", std::nullopt });
    return items;
}

// One event per letter of `keys`, each letter an application, title and site; lengths from
// `seconds`, cycled. Every text is built anew, so equal keys never share storage.
std::vector<ClassifiedEvent> lettered(const char* keys, std::initializer_list<int> seconds)
{
    std::vector<ClassifiedEvent> events;
    const std::vector<int> lengths(seconds);
    QDateTime start = at(9, 0);
    for (size_t i = 0; keys[i] != '\0'; ++i) {
        const QString k = QString(QChar::fromLatin1(keys[i]));
        const QDateTime end = start.addSecs(lengths[i % lengths.size()]);
        Classified e(QString::number(i), start, end);
        e.app(QStringLiteral("App ") + k).title(QStringLiteral("Title ") + k).host(k.toLower() + ".example");
        e.value.event.bundleId = QStringLiteral("bundle.") + k;
        events.push_back(e);
        start = end;
    }
    return events;
}

// The fast totals must give what the plain ones give: runs of one key split by others,
// equal keys in separate and in shared storage, absent and empty fields, equal totals,
// and more keys than a scan serves.
TEST(BlockEvidence, LinesAndLaneAppsEqualThePlainTotals)
{
    struct Case {
        const char* name;
        std::vector<ClassifiedEvent> events;
    };
    std::vector<Case> cases {
        { "runs split by others", lettered("AAABAACAAB", { 10, 20, 5 }) },
        { "equal totals", lettered("ABCDDCBA", { 30 }) },
        { "short events count one second", lettered("ABAB", { 0, 0, 2 }) },
    };
    {
        // One string shared by every event, against copies of it.
        const QString shared = QStringLiteral("Shared title");
        auto events = lettered("ABABAB", { 15, 25 });
        for (size_t i = 0; i < events.size(); ++i)
            events[i].event.windowTitle = i % 2 ? shared : QString(shared.constData(), shared.size());
        cases.push_back({ "one text in shared and separate storage", events });
    }
    {
        auto events = lettered("ABCDEFG", { 40, 20 });
        events[0].event.appName.reset(); // named by its site
        events[1].event.appName.reset();
        events[1].event.url.reset(); // named "前台 App"
        events[2].event.appName = QString(); // an empty name is a name
        events[3].event.windowTitle = QString(); // present but empty: no title, not the browser's
        events[3].event.browserTitle = QStringLiteral("Browser");
        events[4].event.windowTitle.reset(); // the browser's title stands in
        events[4].event.browserTitle = QStringLiteral("Browser");
        events[5].event.url = QUrl(QStringLiteral("file:///tmp/x")); // a URL without a host
        events[6] = Classified("idle", events[6].startAt, events[6].endAt).idle();
        cases.push_back({ "absent and empty fields", events });
    }
    {
        // More titles than the scan serves, revisited out of order after the hash takes over.
        // Upper and lower case letters share a site.
        const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
        std::string keys;
        for (int round = 0; round < 3; ++round)
            for (size_t i = 0; i < letters.size(); ++i)
                keys += letters[(i * 7 + static_cast<size_t>(round)) % letters.size()];
        cases.push_back({ "many keys", lettered(keys.c_str(), { 10, 20, 30, 10 }) });
    }

    for (const Case& c : cases) {
        const ActivityGroup g = group(c.events);
        Fixture::CountingIdentifiers expectedIds, ids;
        EXPECT_EQ(evidenceItems(g, std::ref(ids)), plainEvidenceItems(g, expectedIds)) << c.name;
        // The identifiers of the lines not shown are drawn all the same.
        EXPECT_EQ(ids.next, expectedIds.next) << c.name;

        Fixture::CountingIdentifiers allExpected, all;
        EXPECT_EQ(topAppEvidence(g, std::ref(all)), plainAppLines(g, allExpected)) << c.name;
        EXPECT_EQ(topTitleEvidence(g),
            plainKeyedLines(plainTotals(g, plainTitle), "title-evidence", EvidenceKind::windowTitle))
            << c.name;
        EXPECT_EQ(topURLEvidence(g), plainKeyedLines(plainTotals(g, plainHost), "url-evidence", EvidenceKind::url))
            << c.name;

        auto apps = plainTotals(g, plainApplication);
        std::stable_sort(apps.begin(), apps.end(), byTotalThenKey);
        std::vector<ActivityEventApp> expectedApps;
        for (const PlainTotal& t : apps)
            expectedApps.push_back({ t.key, t.bundleId, durationText(t.total), t.total });
        EXPECT_EQ(topActivityApps(g, 100), expectedApps) << c.name;
        expectedApps.resize(std::min<size_t>(expectedApps.size(), 3));
        EXPECT_EQ(topActivityApps(g, 3), expectedApps) << c.name;
    }
}

} // namespace
