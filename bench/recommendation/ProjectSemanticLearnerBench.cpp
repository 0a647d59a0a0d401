#include "timeline/recommendation/HashedProjectSemanticEmbedding.h"
#include "timeline/recommendation/ProjectSemanticDiskCache.h"
#include "timeline/recommendation/ProjectSemanticLearner.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc());
const QStringList apps { "editor", "browser", "terminal", "mail", "chat", "docs", "design", "sheets" };
const QStringList words { "release", "notes", "budget", "review", "design", "sprint", "roadmap", "invoice",
    "draft", "meeting", "plan", "report", "launch", "backlog", "contract", "research", "summary", "survey" };

QUuid id(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// `count` distinct subjects of three or four words, equally weighted; the seed picks the words.
ProjectAffinitySignature signature(int seed, int count)
{
    ProjectAffinitySignature s;
    for (int i = 0; i < count; ++i) {
        const int k = seed * 131 + i * 17;
        QString subject = words[k % words.size()] + QLatin1Char(' ') + words[(k / 3 + i) % words.size()]
            + QLatin1Char(' ') + words[(k / 7 + 2 * i) % words.size()];
        if (i % 2)
            subject += QStringLiteral(" q%1").arg((seed + i) % 4 + 1);
        s.titleSubjects.push_back({ apps[(seed + i) % apps.size()] + QStringLiteral(" | ") + subject
                + QStringLiteral(" %1").arg(seed % 50),
            1.0 / count });
    }
    s.evidenceVersion = ProjectAffinitySignature::currentEvidenceVersion;
    s.observedDuration = 1800;
    s.blockDuration = 1800;
    return s;
}

std::vector<Theme> projects()
{
    std::vector<Theme> result;
    for (int p = 0; p < 12; ++p) {
        Theme t;
        t.id = id(p + 1);
        t.name = QStringLiteral("Project %1").arg(p + 1);
        result.push_back(t);
    }
    return result;
}

// 500 earlier choices (one in six a rejection) of 16 subjects each.
std::vector<ProjectAffinityObservation> history()
{
    std::vector<ProjectAffinityObservation> result;
    for (int i = 0; i < 500; ++i) {
        ProjectAffinityObservation o;
        o.id = id(1000 + i);
        o.blockID = id(5000 + i);
        o.projectID = id(i % 12 + 1);
        o.source = i % 6 == 5 ? ProjectAffinityObservationSource::recommendationRejection
                              : ProjectAffinityObservationSource::manualSelection;
        o.signature = signature(i, 16);
        o.createdAt = now.addSecs(-60 * (i + 1));
        result.push_back(o);
    }
    return result;
}

// One block of 64 subjects (16 of them kept as sources) against 500 prepared cases.
void assessAgainstPreparedCases(benchmark::State& state)
{
    const auto themes = projects();
    const auto cases = history();
    HashedProjectSemanticEmbedding embedding;
    ProjectSemanticLearner learner(embedding);
    learner.prepare(cases, themes, learner.configuration(), now);
    const ProjectAffinitySignature block = signature(9999, 64);
    learner.assess(block, id(9999), themes, cases, now);
    for (auto _ : state) {
        auto result = learner.assess(block, id(9999), themes, cases, now);
        benchmark::DoNotOptimize(result);
    }
    state.counters["cases"] = double(cases.size());
}

// Preparing 500 cases with nothing embedded yet: in memory only, and with an empty disk cache.
void coldPrepare(benchmark::State& state)
{
    const bool onDisk = state.range(0) != 0;
    const auto themes = projects();
    const auto cases = history();
    for (auto _ : state) {
        // The folder is made and, with its 8,000 entries, deleted outside the timing: the
        // preparation never deletes it.
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        state.ResumeTiming();
        ProjectSemanticDiskCache disk(onDisk ? dir->path() : QString());
        HashedProjectSemanticEmbedding embedding(&disk);
        ProjectSemanticLearner learner(embedding);
        learner.configure({ true, 0, 0 });
        learner.prepare(cases, themes, learner.configuration(), now);
        state.counters["encoded"] = double(embedding.encodingCount());
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(assessAgainstPreparedCases)->Unit(benchmark::kMillisecond);
BENCHMARK(coldPrepare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
