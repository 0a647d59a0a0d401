#include "app/online/suggestions/DescriptionGenerationTraces.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

using Trace = DescriptionGenerationTrace;
using Outcome = Trace::Outcome;

const QUuid requestId(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
const QUuid blockId(QStringLiteral("{5B0E9C4E-1D2A-4C3B-8E7F-0A1B2C3D4E5F}"));

OnlineTimeBlockDescriptionResponse response(std::optional<QString> description)
{
    OnlineTimeBlockDescriptionResponse r;
    r.payloadHash = QStringLiteral("sha256:0f");
    r.createdAt = QDateTime(QDate(2026, 3, 5), QTime(10, 1, 16, 250), Qt::UTC);
    r.description = std::move(description);
    r.provenance.routeVersion = QStringLiteral("time-block-descriptions-v2");
    return r;
}

class TraceFiles : public ::testing::Test {
protected:
    QTemporaryDir home;
    // Two folders below the temporary one, neither there yet.
    DescriptionGenerationTraceStore store { home.filePath(QStringLiteral("Pallamo/DescriptionGenerationTraces")) };

    QJsonObject file() const
    {
        QFile f(store.fileOf(requestId));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }
};

TEST_F(TraceFiles, ATraceIsWrittenInItsFolderWithoutAbsentKeys)
{
    const auto trace = Trace::of(response(QStringLiteral("  整理周报 ")), {}, blockId, QStringLiteral("sha256:0f"), requestId);
    EXPECT_EQ(trace.presentedDescription, QStringLiteral("整理周报"));
    EXPECT_EQ(trace.outcome, Outcome::pending);
    store.record(trace);
    EXPECT_TRUE(store.fileOf(requestId).endsWith(QStringLiteral("11111111-2222-3333-4444-555555555555.json")));
    const QJsonObject o = file();
    EXPECT_EQ(o.value(QStringLiteral("generatedAt")).toString(), QStringLiteral("2026-03-05T10:01:16Z"));
    EXPECT_TRUE(o.value(QStringLiteral("providerAttempts")).isArray());
    EXPECT_FALSE(o.contains(QStringLiteral("finalDescription")));
    EXPECT_FALSE(o.contains(QStringLiteral("actionAt")));
    EXPECT_EQ(Trace::fromJson(o), Trace::fromJson(trace.toJson()));

    const auto blank = Trace::of(response(QStringLiteral("  ")), {}, blockId, QStringLiteral("sha256:0f"), requestId);
    EXPECT_EQ(blank.outcome, Outcome::noSuggestion);
    EXPECT_FALSE(blank.parsedDescription.has_value());
}

TEST_F(TraceFiles, OutcomesOverwriteEachOtherAndAcceptanceComparesTheShownText)
{
    const QDateTime at(QDate(2026, 3, 5), QTime(11, 0), Qt::UTC);
    struct Case {
        std::optional<QString> presented;
        QString accepted;
        Outcome outcome;
    };
    const Case cases[] {
        { QStringLiteral("整理周报"), QStringLiteral("整理周报"), Outcome::acceptedUnchanged },
        { QStringLiteral("整理周报"), QStringLiteral("整理周报 "), Outcome::acceptedAfterEdit },
        { std::nullopt, QStringLiteral("整理周报"), Outcome::acceptedAfterEdit },
    };
    for (const Case& c : cases) {
        store.record(Trace::of(response(c.presented), {}, blockId, QStringLiteral("sha256:0f"), requestId));
        store.recordAccepted(requestId, c.accepted, at);
        EXPECT_EQ(file().value(QStringLiteral("outcome")).toString(), Json::enumName(c.outcome));
    }
    store.recordOutcome(requestId, Outcome::rejected, at.addSecs(60));
    const QJsonObject o = file();
    EXPECT_EQ(o.value(QStringLiteral("outcome")).toString(), QStringLiteral("rejected"));
    EXPECT_EQ(o.value(QStringLiteral("finalDescription")).toString(), QStringLiteral("整理周报"));
    EXPECT_EQ(o.value(QStringLiteral("actionAt")).toString(), QStringLiteral("2026-03-05T11:01:00Z"));
}

TEST_F(TraceFiles, UpdatesWithoutAFileDoNothingAndAnUnreadableFileStaysAsItWas)
{
    store.recordOutcome(requestId, Outcome::regenerated, QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(QDir(store.directory()).exists());

    store.record(Trace::of(response(QStringLiteral("x")), {}, blockId, QStringLiteral("sha256:0f"), requestId));
    QJsonObject damaged = file();
    damaged.insert(QStringLiteral("outcome"), QStringLiteral("forgotten"));
    {
        QFile f(store.fileOf(requestId));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(damaged).toJson());
    }
    EXPECT_THROW(store.recordOutcome(requestId, Outcome::rejected, QDateTime::currentDateTimeUtc()), std::runtime_error);
    EXPECT_EQ(file(), damaged);
}

} // namespace
