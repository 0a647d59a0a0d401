#include "FocusTestSupport.h"

#include "core/focus/AutomaticBreakDetection.h"
#include "core/focus/AutomaticFocusInference.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace FocusTest;

namespace {

const QUuid research = labelOf(TimeBlockLabel::research);
const std::map<QUuid, QString> names { { coding, QStringLiteral("编程") }, { research, QStringLiteral("调研") },
    { browsing, QStringLiteral("娱乐") } };

// A day that keeps changing the way one shape of change does, step by step.
struct Day {
    std::mt19937 random;
    std::vector<FocusActivitySpan> spans;
    std::vector<FocusSession> manual;
    std::set<QUuid> eligible { coding };
    FocusInferenceConfiguration configuration;
    AutomaticBreakDetectionConfiguration breaks;
    QDateTime now;
    int nextEvent = 1;

    explicit Day(unsigned seed)
        : random(seed)
    {
        configuration.minimumObservationMinutes = between(5, 15);
        QDateTime cursor = at(8, 0);
        for (int i = 0; i < 40; ++i)
            cursor = append(cursor);
        now = spans.back().endedAt;
    }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool chance(int percent) { return between(1, 100) <= percent; }

    // One activity after `from` (sometimes after a gap of nothing captured); its end.
    QDateTime append(QDateTime from, bool idle = false)
    {
        if (chance(10))
            from = from.addSecs(between(1, 900));
        else if (chance(10))
            from = from.addMSecs(between(1, 1500)); // about the joining gap of idle stretches
        const QDateTime to = from.addMSecs(static_cast<qint64>(between(5, idle ? 1'200 : 1'500)) * 1000 + between(0, 999));
        const int kind = idle ? 9 : between(0, 9);
        std::optional<QUuid> label = kind < 5 ? std::optional(coding)
            : kind < 6                        ? std::optional(research)
            : kind < 8                        ? std::optional(browsing)
                                              : std::nullopt;
        const bool isIdle = kind == 9;
        FocusActivitySpan s = span(nextEvent++, isIdle ? std::nullopt : label, from, to, isIdle,
            chance(50) ? QStringLiteral("Editor") : QStringLiteral("Browser"));
        if (isIdle && chance(20))
            s.isBreakEligibleIdle = false; // asleep or locked
        if (!isIdle && chance(30))
            s.domain = QStringLiteral("example.org");
        spans.push_back(std::move(s));
        return to;
    }

    // The open activity grows, then ends and the next begins, as a minute of capture does.
    void grow(bool idle = false)
    {
        if (chance(80))
            spans.back().endedAt = spans.back().endedAt.addSecs(between(1, 120));
        if (chance(50))
            append(spans.back().endedAt, idle);
        now = spans.back().endedAt.addMSecs(chance(20) ? -between(1, 60'000) : 0);
    }

    std::size_t middle() { return static_cast<std::size_t>(between(1, static_cast<int>(spans.size()) - 1)); }

    void relabel(std::size_t i)
    {
        FocusActivitySpan& s = spans[i];
        if (s.isIdle)
            return;
        s.labelID = s.labelID == coding ? std::optional(browsing) : std::optional(coding);
    }

    // Earlier, into the uncaptured gap before it.
    void moveAStart(std::size_t i)
    {
        FocusActivitySpan& s = spans[i];
        const QDateTime previousEnd = spans[i - 1].endedAt;
        if (previousEnd < s.startedAt)
            s.startedAt = previousEnd.addMSecs(previousEnd.msecsTo(s.startedAt) / 2);
    }

    // The latest activity seen again as another one (or as idleness), a moment later.
    void replaceLatest()
    {
        const QDateTime from = spans.back().startedAt;
        spans.pop_back();
        append(from.addMSecs(between(0, 1500)), chance(40));
    }

    // The first non-idle activity from `i` on counts as `label`.
    void relabelTo(std::size_t i, const QUuid& label)
    {
        for (; i < spans.size(); ++i) {
            if (!spans[i].isIdle) {
                spans[i].labelID = label;
                return;
            }
        }
    }

    // An activity at or after `from`, or any when none is.
    std::size_t after(const QDateTime& from)
    {
        std::size_t first = 0;
        while (first < spans.size() && spans[first].startedAt < from)
            ++first;
        if (first + 1 >= spans.size())
            return middle();
        return static_cast<std::size_t>(between(static_cast<int>(first), static_cast<int>(spans.size()) - 1));
    }

    void moveAnEnd(std::size_t i)
    {
        // Shorter, so the spans stay apart.
        FocusActivitySpan& s = spans[i];
        const qint64 length = s.startedAt.msecsTo(s.endedAt);
        if (length > 2000)
            s.endedAt = s.startedAt.addMSecs(length / 2);
    }
};

enum class Shape {
    appends,
    middleEdits,
    ruleChanges,
    idleAtTheEnd,
    editsInsideSessions,
    editsAfterSessions,
    gapsFilled,
    latestReplaced,
    manualSessions,
    cuts,
    editsAfterTheLatestSession,
    manualSessionsComeAndGo,
    deepCuts,
    daysWithoutSessions
};

struct ShapeCase {
    const char* name;
    Shape shape;
};

void change(Day& day, Shape shape, const std::vector<InferredFocusSession>& sessions, int step)
{
    switch (shape) {
    case Shape::appends:
        day.grow();
        break;
    case Shape::middleEdits:
        if (step % 3 == 0)
            day.relabel(day.middle());
        else if (step % 3 == 1)
            day.moveAnEnd(day.middle());
        day.grow();
        break;
    case Shape::ruleChanges:
        if (step % 4 == 0)
            day.configuration.minimumObservationMinutes = day.between(5, 25);
        else if (step % 4 == 1)
            day.configuration.minimumEligibleShare = day.between(50, 95) / 100.0;
        else if (step % 4 == 2)
            day.eligible = day.eligible.contains(research) ? std::set<QUuid> { coding } : std::set { coding, research };
        day.grow();
        break;
    case Shape::idleAtTheEnd:
        day.grow(day.chance(60));
        if (day.chance(30))
            day.append(day.spans.back().endedAt.addMSecs(day.between(0, 1500)), true);
        break;
    case Shape::editsInsideSessions:
        if (!sessions.empty()) {
            const InferredFocusSession& s = sessions[static_cast<std::size_t>(day.between(0, static_cast<int>(sessions.size()) - 1))];
            const QDateTime inside = s.startedAt.addMSecs(s.startedAt.msecsTo(s.endedAt) / 2);
            for (std::size_t i = 0; i < day.spans.size(); ++i) {
                if (day.spans[i].startedAt <= inside && day.spans[i].endedAt > inside)
                    day.relabel(i);
            }
        }
        day.grow();
        break;
    case Shape::editsAfterSessions:
        // The activity just after a session's end (often the uncaptured or ineligible
        // stretch that ended it) changes.
        if (!sessions.empty()) {
            const InferredFocusSession& s = sessions[static_cast<std::size_t>(day.between(0, static_cast<int>(sessions.size()) - 1))];
            for (std::size_t i = 1; i < day.spans.size(); ++i) {
                if (day.spans[i].startedAt >= s.endedAt) {
                    if (day.chance(50))
                        day.moveAStart(i);
                    else
                        day.relabel(i);
                    break;
                }
            }
        }
        day.grow();
        break;
    case Shape::gapsFilled:
        day.moveAStart(day.middle());
        day.grow();
        break;
    case Shape::latestReplaced:
        day.replaceLatest();
        if (day.chance(30))
            day.grow(true);
        break;
    case Shape::manualSessions:
        if (step % 5 == 0 && (day.manual.empty() || day.manual.back().endedAt)) {
            day.manual.push_back(session(step, day.spans[day.middle()].startedAt, std::nullopt));
        } else if (step % 5 == 3 && !day.manual.empty() && !day.manual.back().endedAt) {
            FocusSession& open = day.manual.back();
            open = FocusSession(open.id, open.startedAt, day.now, open.scene, open.sound, open.plannedDuration,
                std::nullopt, 0, false, std::nullopt, std::nullopt);
        }
        day.grow();
        break;
    case Shape::cuts:
        if (step % 3 == 0 && day.spans.size() > 10)
            day.spans.resize(day.spans.size() - static_cast<std::size_t>(day.between(1, 3)));
        day.grow();
        break;
    case Shape::editsAfterTheLatestSession: {
        // The stretch searched in vain after the latest session changes.
        const std::size_t i = day.after(sessions.empty() ? day.spans.front().startedAt : sessions.back().endedAt);
        if (step % 3 == 0)
            day.relabelTo(i, coding);
        else if (step % 3 == 1)
            day.relabel(i);
        else if (i > 0)
            day.moveAStart(i);
        else
            day.moveAnEnd(i);
        day.grow();
        break;
    }
    case Shape::manualSessionsComeAndGo:
        if (step % 4 == 0) {
            const FocusActivitySpan& s = day.spans[day.after(day.spans[day.spans.size() / 2].startedAt)];
            day.manual.push_back(session(100 + step, s.startedAt, s.endedAt.addSecs(day.between(60, 1200))));
        } else if (step % 4 == 2 && !day.manual.empty()) {
            day.manual.erase(day.manual.begin() + day.between(0, static_cast<int>(day.manual.size()) - 1));
        }
        day.grow();
        break;
    case Shape::deepCuts:
        if (step % 4 == 1 && day.spans.size() > 20)
            day.spans.resize(day.spans.size() - static_cast<std::size_t>(day.between(4, 15)));
        day.grow();
        break;
    case Shape::daysWithoutSessions:
        // Research is rare, so sessions are too, and the searches run to the end of the day.
        if (step == 0)
            day.eligible = { research };
        else if (step % 2 == 0)
            day.relabelTo(day.middle(), day.chance(50) ? research : browsing);
        day.grow();
        break;
    }
}

const std::vector<ShapeCase> shapes {
    { "one activity after another", Shape::appends },
    { "edits in the middle of the day", Shape::middleEdits },
    { "changed rules and eligible labels", Shape::ruleChanges },
    { "idleness and uncaptured gaps at the end", Shape::idleAtTheEnd },
    { "edits inside an inferred session", Shape::editsInsideSessions },
    { "edits just after an inferred session", Shape::editsAfterSessions },
    { "uncaptured gaps filled", Shape::gapsFilled },
    { "the latest activity seen again as another", Shape::latestReplaced },
    { "manual sessions starting, running and ending", Shape::manualSessions },
    { "the latest activity taken away", Shape::cuts },
    { "edits after the latest session", Shape::editsAfterTheLatestSession },
    { "manual sessions added and taken away", Shape::manualSessionsComeAndGo },
    { "many of the latest activities taken away", Shape::deepCuts },
    { "days with hardly any session", Shape::daysWithoutSessions },
};

QString text(const QDateTime& moment) { return moment.toString(QStringLiteral("HH:mm:ss.zzz")); }

std::string describe(const std::vector<InferredFocusSession>& sessions)
{
    QString out;
    for (const auto& s : sessions) {
        out += QStringLiteral("[%1, %2 %3 share %4] ")
                   .arg(text(s.startedAt), text(s.endedAt), s.id.toString())
                   .arg(s.evidence ? s.evidence->eligibleShare : -1);
    }
    return out.toStdString();
}

std::string describe(const std::vector<BreakSession>& breaks)
{
    QString out;
    for (const auto& b : breaks)
        out += QStringLiteral("[%1 %2] ").arg(text(b.startedAt), b.id.toString());
    return out.toStdString();
}

} // namespace

TEST(IncrementalFocusTimeline, EqualsTheWholeComputationOnEveryStepOfChangingDays)
{
    for (const ShapeCase& c : shapes) {
        SCOPED_TRACE(c.name);
        bool resumedInference = false;
        bool resumedBreaks = false;
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(seed);
            Day day(seed * 7919 + static_cast<unsigned>(c.shape));
            AutomaticFocusInference::Incremental inference;
            AutomaticBreakDetection::Incremental breaks;
            std::vector<InferredFocusSession> whole;
            for (int step = 0; step < 30; ++step) {
                SCOPED_TRACE(step);
                whole = AutomaticFocusInference::infer(
                    day.spans, day.manual, day.eligible, names, day.configuration, day.now);
                const auto& kept
                    = inference.infer(day.spans, day.manual, day.eligible, names, day.configuration, day.now);
                ASSERT_TRUE(kept == whole) << describe(kept) << "\nwhole: " << describe(whole);
                resumedInference |= inference.lastPath() == AutomaticFocusInference::Incremental::Path::resumed;
                const auto wholeBreaks
                    = AutomaticBreakDetection::detect(day.spans, day.eligible, day.breaks, std::nullopt, day.now);
                const auto& keptBreaks = breaks.detect(day.spans, day.eligible, day.breaks, std::nullopt, day.now);
                ASSERT_TRUE(keptBreaks == wholeBreaks) << describe(keptBreaks) << "\nwhole: " << describe(wholeBreaks);
                resumedBreaks |= breaks.lastPath() == AutomaticBreakDetection::Incremental::Path::resumed;
                change(day, c.shape, whole, step);
            }
        }
        // The comparison means something only if the kept work was used.
        EXPECT_TRUE(resumedInference);
        EXPECT_TRUE(resumedBreaks);
    }
}

TEST(IncrementalFocusTimeline, NothingIsRecomputedWhenNothingItReadsChanged)
{
    Day day(42);
    AutomaticFocusInference::Incremental inference;
    AutomaticBreakDetection::Incremental breaks;
    using InferencePath = AutomaticFocusInference::Incremental::Path;
    using BreakPath = AutomaticBreakDetection::Incremental::Path;
    const auto infer = [&] { return inference.infer(day.spans, day.manual, day.eligible, names, day.configuration, day.now); };
    const auto detect = [&] { return breaks.detect(day.spans, day.eligible, day.breaks, std::nullopt, day.now); };

    const auto first = infer();
    const auto firstBreaks = detect();
    EXPECT_EQ(inference.lastPath(), InferencePath::whole);
    EXPECT_EQ(breaks.lastPath(), BreakPath::whole);
    EXPECT_EQ(infer(), first);
    EXPECT_EQ(detect(), firstBreaks);
    EXPECT_EQ(inference.lastPath(), InferencePath::unchanged);
    EXPECT_EQ(breaks.lastPath(), BreakPath::unchanged);

    // A later `now` moves no manual interval and cuts no activity: still nothing to do.
    day.now = day.now.addSecs(60);
    EXPECT_EQ(infer(), first);
    EXPECT_EQ(inference.lastPath(), InferencePath::unchanged);

    struct Change {
        const char* name;
        std::function<void(Day&)> apply;
    };
    const std::vector<Change> changes {
        { "the rules", [](Day& d) { d.configuration.minimumObservationMinutes += 5; } },
        { "the eligible labels", [](Day& d) { d.eligible.insert(research); } },
        { "a manual session", [](Day& d) { d.manual.push_back(session(1, at(9, 0), at(9, 30))); } },
        { "the first activity", [](Day& d) { d.relabel(0); } },
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply(day);
        EXPECT_EQ(infer(),
            AutomaticFocusInference::infer(day.spans, day.manual, day.eligible, names, day.configuration, day.now));
        EXPECT_NE(inference.lastPath(), InferencePath::unchanged);
        EXPECT_EQ(infer(), AutomaticFocusInference::infer(day.spans, day.manual, day.eligible, names, day.configuration, day.now));
        EXPECT_EQ(inference.lastPath(), InferencePath::unchanged);
    }
}

// Break detection looks again only when something it reads of a span changed: a span's
// identifier, application or domain alone leave its breaks as they were.
TEST(IncrementalFocusTimeline, BreakDetectionLooksAgainOnlyWhenWhatItReadsChanged)
{
    struct Change {
        const char* name;
        std::function<void(FocusActivitySpan&)> apply;
        bool read;
        bool ofIdleness = false;
    };
    const std::vector<Change> changes {
        { "the application", [](FocusActivitySpan& s) { s.appName = QStringLiteral("Terminal"); }, false },
        { "the domain", [](FocusActivitySpan& s) { s.domain = QStringLiteral("example.com"); }, false },
        { "the identifier", [](FocusActivitySpan& s) { s.id = id(9999); }, false },
        { "the label", [](FocusActivitySpan& s) { s.labelID = s.labelID == coding ? browsing : coding; }, true },
        { "the source event", [](FocusActivitySpan& s) { s.sourceEventID = id(8888); }, true },
        { "the idleness", [](FocusActivitySpan& s) { s.isIdle = !s.isIdle; }, true, true },
        { "whether idleness may count toward a break",
            [](FocusActivitySpan& s) { s.isBreakEligibleIdle = !s.isBreakEligibleIdle; }, true, true },
        { "the end by a millisecond", [](FocusActivitySpan& s) { s.endedAt = s.endedAt.addMSecs(-1); }, true },
        { "the start by a millisecond", [](FocusActivitySpan& s) { s.startedAt = s.startedAt.addMSecs(1); }, true },
    };
    using BreakPath = AutomaticBreakDetection::Incremental::Path;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(seed);
            Day day(seed * 104729);
            AutomaticBreakDetection::Incremental breaks;
            breaks.detect(day.spans, day.eligible, day.breaks, std::nullopt, day.now);
            // An idle stretch that may count toward a break for the changes of idleness, the
            // activity before it (which may govern its break) for the others.
            std::size_t i = day.middle();
            for (std::size_t j = 1; j < day.spans.size(); ++j) {
                if (day.spans[j].isBreakEligibleIdle && !day.spans[j - 1].isIdle) {
                    i = c.ofIdleness ? j : j - 1;
                    break;
                }
            }
            c.apply(day.spans[i]);
            const auto whole = AutomaticBreakDetection::detect(day.spans, day.eligible, day.breaks, std::nullopt, day.now);
            const auto& kept = breaks.detect(day.spans, day.eligible, day.breaks, std::nullopt, day.now);
            EXPECT_TRUE(kept == whole) << describe(kept) << "\nwhole: " << describe(whole);
            EXPECT_EQ(breaks.lastPath() == BreakPath::unchanged, !c.read);
        }
    }
}

// Changes right at the edges of what a kept session or idle stretch looked at.
TEST(IncrementalFocusTimeline, ChangesAtTheEdgesEqualTheWholeComputation)
{
    struct State {
        std::vector<FocusActivitySpan> spans;
        QDateTime now;
        std::vector<FocusSession> manual = {};
    };
    struct Case {
        const char* name;
        State before;
        State after;
    };
    const auto idle = [](int n, QDateTime from, QDateTime to) { return span(n, std::nullopt, from, to, true); };
    const auto work = span(1, coding, at(9, 0), at(10, 0));
    const auto shortIdle = idle(2, at(10, 0), at(10, 4));
    const std::vector<Case> cases {
        { "idleness half a second after a short idle stretch joins it",
            { { work, shortIdle, span(3, browsing, at(10, 4, 0, 500), at(10, 5)) }, at(10, 5) },
            { { work, shortIdle, idle(4, at(10, 4, 0, 500), at(10, 20)) }, at(10, 20) } },
        { "idleness exactly a second after it joins it too",
            { { work, shortIdle, span(3, browsing, at(10, 4, 1), at(10, 5)) }, at(10, 5) },
            { { work, shortIdle, idle(4, at(10, 4, 1), at(10, 20)) }, at(10, 20) } },
        { "idleness just over a second after it stays apart",
            { { work, shortIdle, span(3, browsing, at(10, 4, 1, 1), at(10, 5)) }, at(10, 5) },
            { { work, shortIdle, idle(4, at(10, 4, 1, 1), at(10, 20)) }, at(10, 20) } },
        { "an idle stretch cut at now grows past five minutes",
            { { work, idle(2, at(10, 0), at(10, 30)) }, at(10, 3) },
            { { work, idle(2, at(10, 0), at(10, 30)) }, at(10, 6) } },
        { "an edit inside a session",
            { { span(1, coding, at(9, 0), at(9, 20)), span(2, coding, at(9, 20), at(9, 40)) }, at(9, 40) },
            { { span(1, coding, at(9, 0), at(9, 20)), span(2, browsing, at(9, 20), at(9, 40)) }, at(9, 40) } },
        { "a gap after a session filled",
            { { span(1, coding, at(9, 0), at(9, 20)), span(2, browsing, at(9, 30), at(9, 50)),
                  span(3, coding, at(9, 50), at(10, 30)) },
                at(10, 30) },
            { { span(1, coding, at(9, 0), at(9, 20)), span(2, browsing, at(9, 21), at(9, 50)),
                  span(3, coding, at(9, 50), at(10, 30)) },
                at(10, 30) } },
        { "a session that reached the end of the activity grows",
            { { span(1, browsing, at(8, 0), at(9, 0)), span(2, coding, at(9, 0), at(9, 20)) }, at(9, 20) },
            { { span(1, browsing, at(8, 0), at(9, 0)), span(2, coding, at(9, 0), at(9, 50)) }, at(9, 50) } },
        { "the latest activity taken away",
            { { span(1, coding, at(9, 0), at(9, 40)), span(2, coding, at(9, 50), at(10, 30)) }, at(10, 30) },
            { { span(1, coding, at(9, 0), at(9, 40)) }, at(10, 30) } },
        { "a manual session begins inside the latest session",
            { { span(1, coding, at(9, 0), at(9, 40)), span(2, browsing, at(9, 40), at(10, 0)),
                  span(3, coding, at(10, 0), at(10, 40)) },
                at(10, 40) },
            { { span(1, coding, at(9, 0), at(9, 40)), span(2, browsing, at(9, 40), at(10, 0)),
                  span(3, coding, at(10, 0), at(10, 41)) },
                at(10, 41), { session(1, at(10, 20), std::nullopt) } } },
        { "a running manual session reaches later",
            { { span(1, coding, at(9, 0), at(9, 40)), span(2, coding, at(9, 40), at(10, 40)) }, at(10, 40),
                { session(1, at(10, 0), std::nullopt) } },
            { { span(1, coding, at(9, 0), at(9, 40)), span(2, coding, at(9, 40), at(11, 0)) }, at(11, 0),
                { session(1, at(10, 0), std::nullopt) } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomaticFocusInference::Incremental inference;
        AutomaticBreakDetection::Incremental breaks;
        const std::set<QUuid> eligible { coding };
        const FocusInferenceConfiguration rules;
        inference.infer(c.before.spans, c.before.manual, eligible, names, rules, c.before.now);
        breaks.detect(c.before.spans, eligible, {}, std::nullopt, c.before.now);
        const auto whole = AutomaticFocusInference::infer(c.after.spans, c.after.manual, eligible, names, rules, c.after.now);
        const auto& kept = inference.infer(c.after.spans, c.after.manual, eligible, names, rules, c.after.now);
        EXPECT_TRUE(kept == whole) << describe(kept) << "\nwhole: " << describe(whole);
        const auto wholeBreaks = AutomaticBreakDetection::detect(c.after.spans, eligible, {}, std::nullopt, c.after.now);
        const auto& keptBreaks = breaks.detect(c.after.spans, eligible, {}, std::nullopt, c.after.now);
        EXPECT_TRUE(keptBreaks == wholeBreaks) << describe(keptBreaks) << "\nwhole: " << describe(wholeBreaks);
    }
}

// A stretch searched in vain, changed at each of its activities in turn: what a kept search
// read from the change on is read again, whether or not a session came before it.
TEST(IncrementalFocusTimeline, EveryChangeAlongAStretchSearchedInVainEqualsTheWholeComputation)
{
    using Spans = std::vector<FocusActivitySpan>;
    using Manual = std::vector<FocusSession>;
    // Coding every other activity never holds three quarters of a window.
    const auto dayOf = [](bool sessionFirst) {
        Spans spans;
        QDateTime cursor = at(8, 0);
        int n = 1;
        if (sessionFirst) {
            spans.push_back(span(n++, coding, cursor, cursor.addSecs(1800)));
            cursor = cursor.addSecs(1800);
        }
        for (int i = 0; i < 70; ++i) {
            const QDateTime to = cursor.addSecs(50 + (i * 37) % 90);
            spans.push_back(span(n++, i % 2 == 0 ? coding : browsing, cursor, to));
            cursor = to;
        }
        return spans;
    };
    struct Edit {
        const char* name;
        std::function<void(Spans&, Manual&, std::size_t)> apply;
    };
    const std::vector<Edit> edits {
        { "a run of coding from it",
            [](Spans& spans, Manual&, std::size_t i) {
                for (std::size_t k = i; k < std::min(i + 12, spans.size()); ++k)
                    spans[k].labelID = coding;
            } },
        { "it turns to browsing", [](Spans& spans, Manual&, std::size_t i) { spans[i].labelID = browsing; } },
        { "it ends earlier",
            [](Spans& spans, Manual&, std::size_t i) {
                spans[i].endedAt = spans[i].startedAt.addMSecs(spans[i].startedAt.msecsTo(spans[i].endedAt) / 2);
            } },
        { "it starts later",
            [](Spans& spans, Manual&, std::size_t i) {
                spans[i].startedAt = spans[i].startedAt.addMSecs(spans[i].startedAt.msecsTo(spans[i].endedAt) / 2);
            } },
        { "the day ends before it", [](Spans& spans, Manual&, std::size_t i) { spans.resize(i); } },
        { "a manual session over it",
            [](Spans& spans, Manual& manual, std::size_t i) {
                manual.push_back(session(1, spans[i].startedAt, spans[i].endedAt));
            } },
    };
    const std::set<QUuid> eligible { coding };
    const FocusInferenceConfiguration rules;
    for (const bool sessionFirst : { false, true }) {
        SCOPED_TRACE(sessionFirst ? "after a session" : "from the day's start");
        const Spans base = dayOf(sessionFirst);
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.name);
            bool resumed = false;
            for (std::size_t i = 1; i < base.size(); ++i) {
                SCOPED_TRACE(i);
                AutomaticFocusInference::Incremental inference;
                Spans spans = base;
                Manual manual;
                inference.infer(spans, manual, eligible, names, rules, spans.back().endedAt);
                // A minute later, so the kept searches include one that went on.
                spans.back().endedAt = spans.back().endedAt.addSecs(60);
                inference.infer(spans, manual, eligible, names, rules, spans.back().endedAt);
                edit.apply(spans, manual, i);
                const QDateTime now = spans.back().endedAt;
                const auto whole = AutomaticFocusInference::infer(spans, manual, eligible, names, rules, now);
                const auto& kept = inference.infer(spans, manual, eligible, names, rules, now);
                ASSERT_TRUE(kept == whole) << describe(kept) << "\nwhole: " << describe(whole);
                resumed |= inference.lastPath() == AutomaticFocusInference::Incremental::Path::resumed;
            }
            EXPECT_TRUE(resumed);
        }
    }
}
