#include "core/ivra/IvraProjectionEncoder.h"
#include "core/ivra/IvraResponseValidator.h"
#include "core/ivra/IvraTransportChecks.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>

namespace {

using Ref = IvraLocalSourceReference;

// 40 characters of mixed Chinese and Latin text, different per index so nothing repeats.
QString text(int length, int seed)
{
    const QString unit = QStringLiteral("写作 review 第%1段 计划 draft ").arg(seed);
    QString result;
    while (result.size() < length)
        result += unit;
    return result.left(length);
}

QUuid idOf(uint n)
{
    return QUuid(n, 0x1111, 0x2222, 1, 2, 3, 4, 5, 6, 7, 8);
}

// Every cap reached: 40 blocks, 40 todos, 20 projects, 7 reviews, 7 weeks and a surface of
// 16 fields each; 80 facts, 12 user texts and 20 uncertainty entries citing them.
IvraCanonicalContextProjection fullProjection()
{
    IvraCanonicalContextProjection projection;
    projection.resolvedLens = IvraLens::today(QStringLiteral("2025-03-04"));
    const auto fields = [](int seed) {
        std::vector<IvraContextField> result;
        for (int i = 0; i < 16; ++i)
            result.push_back({ IvraContextFieldKey::title, text(40, seed * 16 + i), i % 2 == 0 });
        return result;
    };
    int seed = 0;
    const auto add = [&](Ref reference, IvraContextSourceKind kind, int count) {
        for (int i = 0; i < count; ++i) {
            Ref r = reference;
            r.id = idOf(uint(++seed));
            if (kind == IvraContextSourceKind::dailyReview || kind == IvraContextSourceKind::weeklyFeedback)
                r.key = QStringLiteral("2025-03-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            projection.sources.push_back({ r, kind, IvraContextSourceState::settled, fields(seed) });
        }
    };
    add(Ref::timeBlock({}), IvraContextSourceKind::timeBlock, 40);
    add(Ref::todo({}), IvraContextSourceKind::todo, 40);
    add(Ref::project({}), IvraContextSourceKind::project, 20);
    add(Ref::dailyReview({}), IvraContextSourceKind::dailyReview, 7);
    add(Ref::weeklyFeedback({}), IvraContextSourceKind::weeklyFeedback, 7);
    add(Ref::surface(IvraSurfaceAnchor::zedeRivi), IvraContextSourceKind::surface, 1);
    for (int i = 0; i < 80; ++i)
        projection.facts.push_back({ text(80, 1000 + i), { projection.sources[i % 40].reference } });
    for (int i = 0; i < 12; ++i)
        projection.userTexts.push_back({ text(80, 2000 + i), {} });
    for (int i = 0; i < 20; ++i)
        projection.uncertainty.push_back({ text(80, 3000 + i), { projection.sources[40 + i].reference } });
    return projection;
}

} // namespace

// The context of the busiest turn: bounded, redacted, normalised, stamped.
static void BM_IvraEncodeFullProjection(benchmark::State& state)
{
    const IvraCanonicalContextProjection projection = fullProjection();
    for (auto _ : state)
        benchmark::DoNotOptimize(IvraCanonicalProjectionEncoder::encode(projection));
}
BENCHMARK(BM_IvraEncodeFullProjection)->Unit(benchmark::kMillisecond);

// The largest answer the client reads: six segments whose citation lists fill 64 KiB,
// through the shape check, the decoding and the validation against the full request.
static void BM_IvraCheckLargestAnswer(benchmark::State& state)
{
    const IvraAssembledContext context = IvraCanonicalProjectionEncoder::encode(fullProjection());
    IvraContractRequest request;
    request.requestId = idOf(9001);
    request.turnId = idOf(9002);
    request.context = context.snapshot;
    QJsonArray segments;
    for (int s = 0; s < 6; ++s) {
        QJsonArray ids;
        for (int i = 0; i < 1300; ++i)
            ids.append(QStringLiteral("b%1").arg(i % 45 + 1));
        segments.append(QJsonObject { { "kind", "fact" }, { "text", text(320, s) }, { "sourceIds", ids } });
    }
    const QJsonObject answer { { "requestId", Json::uuidText(request.requestId) },
        { "turnId", Json::uuidText(request.turnId) }, { "source", "onlineAI" }, { "segments", segments },
        { "navigation", QJsonArray { QJsonObject { { "label", "打开" }, { "sourceIds", QJsonArray { "b1" } } } } },
        { "provenance", QJsonObject { { "routeVersion", "ivra-turns-v1" }, { "modelVersion", "model-a" } } } };
    QByteArray body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    if (body.size() > 65536) {
        state.SkipWithError("fixture exceeds 64 KiB");
        return;
    }
    body += QByteArray(65536 - body.size(), ' ');
    const IvraResponseValidator validator;
    for (auto _ : state) {
        if (!IvraTransportChecks::turnShape(body))
            state.SkipWithError("shape refused");
        const auto decoded
            = IvraContractResponse::fromJson(Json::Reader(QJsonDocument::fromJson(body).object()));
        benchmark::DoNotOptimize(IvraTransportChecks::transportMetadata(decoded.provenance)
            && IvraTransportChecks::turnContract(decoded, request));
        benchmark::DoNotOptimize(validator.validate(decoded, request, context.sourceMap));
    }
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_IvraCheckLargestAnswer)->Unit(benchmark::kMillisecond);
