#include "timeline/TimeBlockOnlineSuggestionPolicy.h"
#include "timeline/TimeBlockSuggestionApplicator.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

namespace A = TimeBlockSuggestionApplicator;
using Mode = TimeBlockSuggestionApplicationMode;
using S = TimeBlockState;
using Status = TimeBlockSuggestionStatus;

QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 5), QTime(hour, minute, second), QTimeZone::utc());
}

Theme theme(const char* name, int n, bool archived = false)
{
    Theme t;
    t.id = QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
    t.name = QString::fromUtf8(name);
    t.isArchived = archived;
    return t;
}

IdentifierSource counting()
{
    auto n = std::make_shared<int>(100);
    return [n] { return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(++*n, 12, 10, QLatin1Char('0'))); };
}

TimeBlockSuggestion suggestion(std::optional<QString> route = QStringLiteral("time-block-descriptions-v2"))
{
    TimeBlockSuggestion s;
    s.source = TimeBlockSuggestionSource::onlineAI;
    s.status = Status::pending;
    s.expiresAt = at(12, 0);
    s.proposedDescription = QStringLiteral("整理周报");
    s.proposedLabel = TimeBlockLabel::writing;
    s.proposedThemeName = QStringLiteral("Beta");
    s.routeVersion = std::move(route);
    s.payloadHash = QStringLiteral("sha256:aa");
    return s;
}

TimeBlock block(S state = S::needsConfirmation, std::optional<QDateTime> end = at(10, 0))
{
    TimeBlock b;
    b.id = QUuid(QStringLiteral("00000000-0000-0000-0000-000000000001"));
    b.startAt = at(9, 0);
    b.endAt = end;
    b.title = QStringLiteral("Editor");
    b.label = TimeBlockLabel::coding;
    b.state = state;
    b.confidence = ConfidenceLevel::low;
    b.theme = theme("Alpha", 1);
    b.statusText = QStringLiteral("待确认");
    b.note = QStringLiteral("old note");
    b.confirmationOptions = { QStringLiteral("x") };
    b.confirmationResult = QStringLiteral("old result");
    b.secondaryProjectAllocation = TimeBlockProjectAllocation { theme("Gamma", 3), 0.3 };
    b.evidence = { Evidence { QUuid::createUuid(), EvidenceKind::app, QStringLiteral("Editor"), {}, 600.0 } };
    b.suggestion = suggestion();
    return b;
}

const std::vector<Theme> themes { theme("Beta", 2, true), theme("Beta", 4), theme("Beta", 5), theme(" Beta", 6),
    theme("Old", 7, true) };

std::vector<std::pair<QString, QString>> newLines(const TimeBlock& before, const TimeBlock& after)
{
    std::vector<std::pair<QString, QString>> out;
    for (std::size_t i = before.evidence.size(); i < after.evidence.size(); ++i)
        out.emplace_back(after.evidence[i].title, after.evidence[i].detail.value_or(QString()));
    return out;
}

TEST(TimeBlockSuggestionApplicator, UserAcceptanceAlignsTheBlockWithTheSuggestionAndWritesCorrectionLines)
{
    const TimeBlock before = block();
    TimeBlock b = before;
    ASSERT_TRUE(A::apply(b, themes, at(11, 0), Mode::userAcceptance, counting()));
    EXPECT_EQ(b.title, before.title); // a block's description lives on its suggestion
    EXPECT_EQ(b.label, TimeBlockLabel::writing);
    ASSERT_TRUE(b.theme.has_value());
    EXPECT_EQ(b.theme->id, themes[1].id); // the first unarchived exact match
    EXPECT_FALSE(b.secondaryProjectAllocation.has_value());
    EXPECT_EQ(b.state, S::confirmed);
    EXPECT_EQ(b.confidence, ConfidenceLevel::high);
    EXPECT_EQ(b.statusText, QStringLiteral("已确认"));
    EXPECT_FALSE(b.note.has_value());
    EXPECT_FALSE(b.confirmationResult.has_value());
    EXPECT_TRUE(b.confirmationOptions.empty());
    EXPECT_TRUE(b.isUserEdited);
    EXPECT_EQ(b.suggestion->status, Status::accepted);
    using Line = std::pair<QString, QString>;
    EXPECT_EQ(newLines(before, b),
        (std::vector<Line> { { QStringLiteral("更换 Label"), QStringLiteral("Coding -> Writing") },
            { QStringLiteral("更换方向"), QStringLiteral("Alpha -> Beta") },
            { QStringLiteral("确认"), QStringLiteral("整理描述") } }));
    for (std::size_t i = before.evidence.size(); i < b.evidence.size(); ++i) {
        EXPECT_EQ(b.evidence[i].kind, EvidenceKind::userCorrection);
        EXPECT_FALSE(b.evidence[i].duration.has_value());
    }

    // Applied again: a fresh set of lines, this time only the confirmation.
    const TimeBlock once = b;
    ASSERT_TRUE(A::apply(b, themes, at(11, 0), Mode::userAcceptance, counting()));
    EXPECT_EQ(newLines(once, b), (std::vector<Line> { { QStringLiteral("确认"), QStringLiteral("整理描述") } }));
}

TEST(TimeBlockSuggestionApplicator, ProjectResolution)
{
    struct Case {
        const char* name;
        std::optional<QString> proposed;
        std::optional<Theme> before;
        std::optional<QUuid> after;
        std::optional<QString> directionLine;
    };
    const Case cases[] {
        { "no proposal clears the project", std::nullopt, theme("Alpha", 1), std::nullopt, QStringLiteral("Alpha -> 未归类") },
        { "no proposal, no project: no line", std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { "archived only: keeps its project", QStringLiteral("Old"), theme("Alpha", 1), theme("Alpha", 1).id, std::nullopt },
        { "case differs: keeps", QStringLiteral("beta"), theme("Alpha", 1), theme("Alpha", 1).id, std::nullopt },
        { "spaces differ: the spaced one", QStringLiteral(" Beta"), std::nullopt, themes[3].id, QStringLiteral("未归类 ->  Beta") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeBlock b = block();
        b.theme = c.before;
        b.suggestion->proposedThemeName = c.proposed;
        b.suggestion->proposedLabel = TimeBlockLabel::coding;
        const TimeBlock before = b;
        ASSERT_TRUE(A::apply(b, themes, at(11, 0), Mode::userAcceptance, counting()));
        EXPECT_EQ(b.theme ? std::optional<QUuid>(b.theme->id) : std::nullopt, c.after);
        std::optional<QString> line;
        for (const auto& [title, detail] : newLines(before, b)) {
            if (title == QStringLiteral("更换方向"))
                line = detail;
        }
        EXPECT_EQ(line, c.directionLine);
    }
}

TEST(TimeBlockSuggestionApplicator, UserAcceptanceKeepsTheTextsOfAnOpenRecordingAndADeviatedBlock)
{
    TimeBlock recording = block(S::recording, std::nullopt);
    ASSERT_TRUE(A::apply(recording, themes, at(11, 0), Mode::userAcceptance));
    EXPECT_EQ(recording.state, S::recording);
    EXPECT_EQ(recording.statusText, QStringLiteral("待确认"));
    EXPECT_EQ(recording.note, QStringLiteral("已采用建议，继续记录中。"));
    EXPECT_FALSE(recording.confirmationResult.has_value());

    TimeBlock deviated = block(S::deviated);
    ASSERT_TRUE(A::apply(deviated, themes, at(11, 0), Mode::userAcceptance));
    EXPECT_EQ(deviated.state, S::deviated);
    EXPECT_EQ(deviated.statusText, QStringLiteral("待确认"));
    EXPECT_EQ(deviated.note, QStringLiteral("old note"));
    EXPECT_EQ(deviated.confirmationResult, QStringLiteral("old result"));
    EXPECT_EQ(deviated.label, TimeBlockLabel::writing);
    EXPECT_EQ(deviated.confidence, ConfidenceLevel::high);
    EXPECT_TRUE(deviated.isUserEdited);
    EXPECT_EQ(deviated.suggestion->status, Status::accepted);
}

TEST(TimeBlockSuggestionApplicator, RefusalsLeaveTheBlockExactlyAsItWas)
{
    struct Case {
        const char* name;
        Mode mode;
        std::function<void(TimeBlock&)> change;
        QDateTime now = at(12, 0);
    };
    const auto legacy = [](TimeBlock& b) { b.suggestion->routeVersion.reset(); };
    const Case cases[] {
        { "no suggestion", Mode::userAcceptance, [](TimeBlock& b) { b.suggestion.reset(); } },
        { "rejected", Mode::userAcceptance, [](TimeBlock& b) { b.suggestion->status = Status::rejected; } },
        { "other route with breakTime", Mode::userAcceptance,
            [](TimeBlock& b) { b.suggestion->routeVersion = QStringLiteral("v1"); b.suggestion->proposedLabel = TimeBlockLabel::breakTime; } },
        { "automatic: a description", Mode::automaticAcceptance, [](TimeBlock&) { } },
        { "automatic: local rule", Mode::automaticAcceptance,
            [&](TimeBlock& b) { legacy(b); b.suggestion->source = TimeBlockSuggestionSource::localRule; } },
        { "automatic: not pending", Mode::automaticAcceptance, [&](TimeBlock& b) { legacy(b); b.suggestion->status = Status::accepted; } },
        { "automatic: user-edited", Mode::automaticAcceptance, [&](TimeBlock& b) { legacy(b); b.isUserEdited = true; } },
        { "automatic: one second early", Mode::automaticAcceptance, [&](TimeBlock& b) { legacy(b); }, at(11, 59, 59) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeBlock b = block();
        c.change(b);
        const TimeBlock before = b;
        EXPECT_FALSE(A::apply(b, themes, c.now, c.mode));
        EXPECT_EQ(b, before);
    }
    for (S state : { S::idle, S::recording, S::mergeSuggested, S::skipped, S::deviated }) {
        TimeBlock b = block(state);
        legacy(b);
        const TimeBlock before = b;
        EXPECT_FALSE(A::apply(b, themes, at(12, 0), Mode::automaticAcceptance)) << Json::enumName(state).toStdString();
        EXPECT_EQ(b, before);
    }
}

TEST(TimeBlockSuggestionApplicator, AutomaticAcceptanceAtTheExpiryInstant)
{
    TimeBlock b = block();
    b.suggestion->routeVersion.reset();
    b.suggestion->proposedThemeName = QStringLiteral("Beta");
    ASSERT_TRUE(A::apply(b, themes, at(12, 0), Mode::automaticAcceptance, counting()));
    EXPECT_EQ(b.state, S::confirmed);
    EXPECT_EQ(b.confidence, ConfidenceLevel::medium);
    EXPECT_EQ(b.statusText, QStringLiteral("已整理"));
    EXPECT_EQ(b.confirmationResult, QStringLiteral("24 小时后已自动采用整理摘要"));
    EXPECT_EQ(b.note, QStringLiteral("24 小时未处理，已自动采用整理描述；仍可编辑描述、换 Label 或补方向。"));
    EXPECT_EQ(b.suggestion->status, Status::autoAccepted);
    EXPECT_TRUE(b.isUserEdited);
    ASSERT_FALSE(b.evidence.empty());
    EXPECT_EQ(b.evidence.back().kind, EvidenceKind::systemSuggestion);
    EXPECT_EQ(b.evidence.back().title, QStringLiteral("自动采用整理摘要"));
    EXPECT_EQ(b.evidence.back().detail, QStringLiteral("描述已采用；Label Coding -> Writing；方向 Alpha -> Beta"));

    TimeBlock high = block();
    high.suggestion->routeVersion.reset();
    high.confidence = ConfidenceLevel::high;
    ASSERT_TRUE(A::apply(high, themes, at(13, 0), Mode::automaticAcceptance));
    EXPECT_EQ(high.confidence, ConfidenceLevel::high);
}

TEST(TimeBlockSuggestionApplicator, ADescriptionProposingBreakTimeIsAppliedButKeepsTheLabel)
{
    TimeBlock b = block();
    b.suggestion->proposedLabel = TimeBlockLabel::breakTime;
    ASSERT_TRUE(A::apply(b, themes, at(11, 0), Mode::userAcceptance));
    EXPECT_EQ(b.label, TimeBlockLabel::coding);
}

TEST(TimeBlockSuggestionApplicator, AttachingAndSettling)
{
    TimeBlock confirmed = block(S::confirmed);
    confirmed.confidence = ConfidenceLevel::high;
    A::attach(suggestion(), confirmed, QStringLiteral("新说明"));
    EXPECT_EQ(confirmed.state, S::needsConfirmation);
    EXPECT_EQ(confirmed.statusText, QStringLiteral("待确认"));
    EXPECT_EQ(confirmed.confidence, ConfidenceLevel::medium);
    EXPECT_EQ(confirmed.note, QStringLiteral("新说明"));
    EXPECT_FALSE(confirmed.confirmationResult.has_value());

    for (auto [state, status] : { std::pair { S::recording, Status::pending }, std::pair { S::confirmed, Status::accepted } }) {
        TimeBlock b = block(state, state == S::recording ? std::nullopt : std::optional<QDateTime>(at(10, 0)));
        b.statusText = QStringLiteral("已确认");
        b.confidence = ConfidenceLevel::high;
        auto s = suggestion();
        s.status = status;
        A::attach(s, b, QStringLiteral("n"));
        EXPECT_EQ(b.state, state);
        EXPECT_EQ(b.statusText, QStringLiteral("已确认"));
        EXPECT_EQ(b.confidence, ConfidenceLevel::high);
        EXPECT_EQ(b.suggestion, s);
        EXPECT_FALSE(b.confirmationResult.has_value());
    }

    TimeBlock settled = block(S::confirmed);
    const auto evidence = settled.evidence;
    A::settleAfterMeaningfulCorrection(settled);
    EXPECT_TRUE(settled.isUserEdited);
    EXPECT_EQ(settled.suggestion->status, Status::accepted);
    EXPECT_EQ(settled.state, S::confirmed);
    EXPECT_EQ(settled.statusText, QStringLiteral("待确认"));
    EXPECT_EQ(settled.evidence, evidence);

    TimeBlock waiting = block(S::needsConfirmation);
    A::settleAfterMeaningfulCorrection(waiting);
    EXPECT_EQ(waiting.state, S::confirmed);
    EXPECT_EQ(waiting.confidence, ConfidenceLevel::high);
    EXPECT_EQ(waiting.statusText, QStringLiteral("已确认"));
    EXPECT_TRUE(waiting.confirmationOptions.empty());
    EXPECT_FALSE(waiting.confirmationResult.has_value());
}

// --- eligibility ---

TEST(TimeBlockOnlineSuggestionPolicy, AutomaticEligibility)
{
    namespace P = TimeBlockOnlineSuggestionPolicy;
    const QDateTime end = at(10, 0);
    EXPECT_TRUE(P::isAutomaticEligible(block(S::confirmed), end.addSecs(1)));
    EXPECT_TRUE(P::isAutomaticEligible(block(S::confirmed), end));
    EXPECT_FALSE(P::isAutomaticEligible(block(S::confirmed), end.addSecs(-1)));
    TimeBlock edited = block(S::needsConfirmation);
    edited.isUserEdited = true;
    EXPECT_FALSE(P::isAutomaticEligible(edited, end));
    EXPECT_FALSE(P::isAutomaticEligible(block(S::recording, std::nullopt), end));
    TimeBlock bare = block(S::confirmed);
    bare.evidence.clear();
    EXPECT_FALSE(P::isAutomaticEligible(bare, end));
    for (S state : { S::skipped, S::idle, S::mergeSuggested, S::deviated })
        EXPECT_FALSE(P::isAutomaticEligible(block(state), end));
}

TEST(TimeBlockOnlineSuggestionPolicy, UsableSuggestion)
{
    namespace P = TimeBlockOnlineSuggestionPolicy;
    auto s = suggestion();
    EXPECT_TRUE(P::hasUsableSuggestion(s, QStringLiteral("sha256:aa"), at(13, 0))); // pending after expiry
    EXPECT_FALSE(P::hasUsableSuggestion(s, QStringLiteral("sha256:ab"), at(11, 0)));
    EXPECT_FALSE(P::hasUsableSuggestion(std::nullopt, QStringLiteral("sha256:aa"), at(11, 0)));
    for (Status status : { Status::accepted, Status::autoAccepted }) {
        s.status = status;
        EXPECT_TRUE(P::hasUsableSuggestion(s, QStringLiteral("sha256:aa"), at(11, 0)));
    }
    s.status = Status::rejected;
    EXPECT_FALSE(P::hasUsableSuggestion(s, QStringLiteral("sha256:aa"), at(11, 0)));
    s.status = Status::accepted;
    s.payloadHash.reset();
    EXPECT_FALSE(P::hasUsableSuggestion(s, QString(), at(11, 0)));
}

TEST(TimeBlockOnlineSuggestionPolicy, ManualGeneration)
{
    namespace P = TimeBlockOnlineSuggestionPolicy;
    TimeBlock renamed = block(S::confirmed);
    renamed.suggestion->status = Status::rejected;
    renamed.evidence.push_back({ QUuid::createUuid(), EvidenceKind::userCorrection, QStringLiteral("改名"), {}, {} });
    EXPECT_FALSE(P::canManuallyGenerateDescription(renamed));

    for (S state : { S::mergeSuggested, S::deviated }) {
        TimeBlock b = block(state);
        b.suggestion.reset();
        EXPECT_TRUE(P::canManuallyGenerateDescription(b));
    }
    TimeBlock local = block(S::confirmed);
    local.suggestion->source = TimeBlockSuggestionSource::localRule;
    EXPECT_TRUE(P::canManuallyGenerateDescription(local));
    TimeBlock pending = block(S::confirmed);
    EXPECT_FALSE(P::canManuallyGenerateDescription(pending));
    pending.suggestion->status = Status::rejected;
    EXPECT_TRUE(P::canManuallyGenerateDescription(pending));
    for (S state : { S::idle, S::recording, S::skipped }) {
        TimeBlock b = block(state);
        b.suggestion.reset();
        EXPECT_FALSE(P::canManuallyGenerateDescription(b));
    }
}

} // namespace
