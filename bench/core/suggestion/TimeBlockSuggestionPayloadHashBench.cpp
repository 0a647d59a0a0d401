#include "core/suggestion/TimeBlockSuggestionPayloadHash.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

namespace {

// The largest payload the store builds: 14 evidence lines, every label believed, and a
// long tail of applications with beliefs of their own.
TimeBlockSuggestionPayload largestPayload(int activities)
{
    TimeBlockSuggestionPayload p;
    p.blockId = QUuid(QStringLiteral("{5B0E9C4E-1D2A-4C3B-8E7F-0A1B2C3D4E5F}"));
    p.startAt = QDateTime(QDate(2025, 3, 4), QTime(1, 0), QTimeZone::utc());
    p.endAt = p.startAt.addSecs(4 * 3600);
    p.duration = 4 * 3600;
    p.localTitle = QStringLiteral("整理接口文档 / review");
    for (int i = 0; i < 14; ++i) {
        TimeBlockSuggestionPayload::EvidenceSummary line;
        line.kind = i % 2 ? EvidenceKind::windowTitle : EvidenceKind::app;
        line.title = QStringLiteral("窗口标题 %1 — project/notes").arg(14 - i);
        line.detail = QStringLiteral("Editor");
        line.duration = 60.5 * i;
        line.sampleCount = i * 12;
        p.evidence.push_back(line);
    }
    for (int i = 0; i < 40; ++i)
        p.availableThemeNames.push_back(QStringLiteral(" 项目 %1 ").arg(40 - i));
    TimeBlockSemanticContext::BeliefSummary belief;
    for (const TimeBlockLabel label : selectableTimeBlockLabels)
        belief.probabilities.push_back({ label, 1.0 / 11 });
    belief.unresolvedProbability = 0.125;
    belief.duration = 3600.25;
    belief.sources = { QStringLiteral("title"), QStringLiteral("app") };
    p.semanticContext.blockBelief = belief;
    for (int i = 0; i < activities; ++i)
        p.semanticContext.activities.push_back({ QStringLiteral("App %1").arg(i),
            QStringLiteral("org.example.app%1").arg(i), 30.0 * i, belief });
    for (int i = 0; i < 20; ++i)
        p.outboundPrivacyRules.push_back({ QStringLiteral("Target %1").arg(20 - i),
            TimeBlockSuggestionPayload::OutboundPrivacyRule::Action::noTitle });
    return p;
}

void BM_PayloadHash(benchmark::State& state)
{
    const auto payload = largestPayload(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeBlockSuggestionPayloadHash::make(payload));
}
BENCHMARK(BM_PayloadHash)->Arg(8)->Arg(60)->Unit(benchmark::kMicrosecond);

} // namespace
