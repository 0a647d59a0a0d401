#include "timeline/recommendation/ProjectRecommendationTraceStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Action = ProjectRecommendationTrace::Action;

const QDateTime t0(QDate(2026, 3, 5), QTime(10, 0), QTimeZone::utc());

QUuid id(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

ProjectRecommendationTrace trace(int n, int block = 1, std::int64_t generation = 0)
{
    ProjectRecommendationTrace t;
    t.id = id(n);
    t.blockID = id(1000 + block);
    t.recordedAt = t0;
    t.modelVersion = QStringLiteral("project-direct-evidence-3.0");
    t.learningGeneration = generation;
    return t;
}

ProjectRecommendationTrace presentedWithPair(
    int n, int block, int presentedMinute, const QString& version = "v1")
{
    auto t = trace(n, block);
    ProjectEvaluationPair pair;
    pair.version = version;
    pair.blockStart = t0;
    pair.blockEnd = t0.addSecs(600);
    pair.cutoff = t0.addSecs(600);
    pair.availability = QStringLiteral("unavailable");
    t.evaluationPair = pair;
    t.evaluationPresentedAt = t0.addSecs(60 * presentedMinute);
    return t;
}

struct Folder {
    QTemporaryDir temp;
    QString path = temp.path() + QStringLiteral("/traces");

    QStringList files() const
    {
        auto list = QDir(path).entryList(QDir::Files, QDir::Name);
        return list;
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(path);
        QFile file(path + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile file(path + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QString fileOf(int n) { return id(n).toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json"); }

TEST(ProjectRecommendationTraceStoreTest, ResetEpochsPurgeTracesOnceAndKeepOtherFiles)
{
    Folder folder;
    folder.write(QStringLiteral("reset-epoch"), "2");
    folder.write(fileOf(1), "{}");
    folder.write(QStringLiteral("notes.txt"), "keep");
    ProjectRecommendationTraceStore store(folder.path);
    store.configure({ true, 3, 3 });
    EXPECT_TRUE(store.isStorageReady());
    EXPECT_EQ(folder.files(), (QStringList { "notes.txt", "reset-epoch" }));
    EXPECT_EQ(folder.read(QStringLiteral("reset-epoch")), "3");
    store.record(trace(2, 1, 3));
    store.configure({ true, 3, 3 });
    EXPECT_TRUE(folder.files().contains(fileOf(2))) << "the same configuration deletes nothing";

    store.configure({ true, 2, 9 });
    EXPECT_EQ(store.configuration(), (ProjectLearningConfiguration { true, 3, 3 }))
        << "an older generation is ignored";

    Folder fresh;
    ProjectRecommendationTraceStore untouched(fresh.path);
    untouched.configure({ true, 0, 0 });
    EXPECT_FALSE(QFileInfo::exists(fresh.path)) << "no epoch to write, nothing created";
}

TEST(ProjectRecommendationTraceStoreTest, AnEpochAheadOfTheGenerationStopsRecordingUntilItIsReached)
{
    Folder folder;
    folder.write(QStringLiteral("reset-epoch"), "5");
    ProjectRecommendationTraceStore store(folder.path);
    EXPECT_THROW(store.configure({ true, 4, 0 }), ProjectRecommendationTraceStoreError);
    EXPECT_FALSE(store.isStorageReady());
    store.record(trace(1, 1, 4));
    EXPECT_FALSE(folder.files().contains(fileOf(1)));
    EXPECT_THROW(store.evaluationSnapshot({ true, 4, 0 }), ProjectRecommendationTraceStoreError);
    store.configure({ true, 5, 0 });
    store.record(trace(1, 1, 5));
    EXPECT_TRUE(folder.files().contains(fileOf(1)));
}

TEST(ProjectRecommendationTraceStoreTest, OnlyTracesOfTheAcceptedEnabledGenerationAreWritten)
{
    Folder folder;
    ProjectRecommendationTraceStore store(folder.path);
    store.configure({ true, 2, 0 });
    store.record(trace(1, 1, 1));
    store.configure({ false, 3, 0 });
    store.record(trace(2, 1, 3));
    EXPECT_TRUE(folder.files().isEmpty());
    ProjectRecommendationTraceStore disabled(QString {});
    disabled.configure({ true, 0, 0 });
    EXPECT_TRUE(disabled.isStorageReady());
    EXPECT_TRUE(disabled.evaluationSnapshot({ true, 0, 0 }).traces.empty());
}

TEST(ProjectRecommendationTraceStoreTest, AnUpdateNeverReplacesALaterActionAndKeepsTheStoredPair)
{
    Folder folder;
    ProjectRecommendationTraceStore store(folder.path);
    store.configure({ true, 0, 0 });
    auto first = presentedWithPair(1, 1, 1);
    store.record(first);
    auto confirmed = first.recordingConfirmation(id(7), true, true, t0.addSecs(300));
    confirmed.evaluationPair.reset(); // the stored pair wins over the trace's own
    store.record(confirmed);
    auto pending = first; // no action over a confirmed one
    store.record(pending);
    auto earlier = first.recordingConfirmation(id(8), true, true, t0.addSecs(200));
    store.record(earlier);
    const auto snapshot = store.evaluationSnapshot({ true, 0, 0 });
    ASSERT_EQ(snapshot.traces.size(), 1u);
    EXPECT_EQ(snapshot.traces[0].action, Action::explicitSelection);
    EXPECT_EQ(snapshot.traces[0].finalProjectID, id(7));
    EXPECT_TRUE(snapshot.traces[0].evaluationPair.has_value());
    auto equal = first.recordingConfirmation(id(9), true, true, t0.addSecs(300));
    store.record(equal);
    EXPECT_EQ(store.evaluationSnapshot({ true, 0, 0 }).traces[0].finalProjectID, id(9))
        << "an equal time replaces";
}

TEST(ProjectRecommendationTraceStoreTest, OneBlockKeepsOnePairPerVersionOnItsEarliestPresentation)
{
    Folder folder;
    ProjectRecommendationTraceStore store(folder.path);
    store.configure({ true, 0, 0 });
    auto later = presentedWithPair(1, 1, 5);
    later.evaluationLabel = ProjectEvaluationLabel { id(50), t0.addSecs(900) };
    store.record(later);
    auto earlier = presentedWithPair(2, 1, 2);
    earlier.evaluationLabel = ProjectEvaluationLabel { id(51), t0.addSecs(800) };
    store.record(earlier);
    store.record(presentedWithPair(3, 1, 1, "v2"));
    auto unpresented = presentedWithPair(4, 2, 0);
    unpresented.evaluationPresentedAt.reset();
    store.record(unpresented);

    std::map<QUuid, ProjectRecommendationTrace> byID;
    for (const auto& t : store.evaluationSnapshot({ true, 0, 0 }).traces)
        byID[t.id] = t;
    ASSERT_EQ(byID.size(), 4u);
    EXPECT_FALSE(byID[id(1)].evaluationPair.has_value());
    EXPECT_FALSE(byID[id(1)].evaluationLabel.has_value());
    ASSERT_TRUE(byID[id(2)].evaluationPair.has_value());
    EXPECT_EQ(byID[id(2)].evaluationLabel->projectID, id(50))
        << "the earlier presented keeps the later label";
    EXPECT_TRUE(byID[id(3)].evaluationPair.has_value()) << "another pair version keeps its own";
    EXPECT_FALSE(byID[id(4)].evaluationPair.has_value()) << "never presented: no pair";

    store.recordPrimaryDecision(id(1001), id(60), t0.addSecs(90), 0);
    store.recordPrimaryDecision(id(1001), id(61), t0.addSecs(1000), 1); // another generation
    for (const auto& t : store.evaluationSnapshot({ true, 0, 0 }).traces) {
        if (t.id == id(3)) {
            EXPECT_EQ(t.evaluationLabel->projectID, id(60)) << "presented at 1 min, labelled at 1.5 min";
        }
        if (t.id == id(2)) {
            EXPECT_EQ(t.evaluationLabel->projectID, id(50))
                << "presented after the decision: unlabelled by it";
        }
    }
}

TEST(ProjectRecommendationTraceStoreTest, TheTraceJustWrittenSurvivesPruningWhateverTheOlderFilesTimes)
{
    // Two writes within one timestamp tick, or an older file stamped later: the new trace stays.
    Folder folder;
    ProjectRecommendationTraceStore store(folder.path, 1);
    store.configure({ true, 0, 0 });
    folder.write(QStringLiteral("reset-epoch"), "0");
    store.record(trace(1));
    QFile older(folder.path + QLatin1Char('/') + fileOf(1));
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600), QFileDevice::FileModificationTime));
    older.close();
    store.record(trace(2));
    EXPECT_EQ(folder.files(), (QStringList { fileOf(2), "reset-epoch" }));
}

TEST(ProjectRecommendationTraceStoreTest, PruningKeepsTheNewestAndCorruptFilesAreCountedNotRead)
{
    Folder folder;
    ProjectRecommendationTraceStore store(folder.path, 0);
    store.configure({ true, 0, 0 });
    folder.write(QStringLiteral("reset-epoch"), "0");
    store.record(trace(1));
    store.record(trace(2));
    EXPECT_EQ(folder.files(), (QStringList { fileOf(2), "reset-epoch" })) << "a maximum below 1 keeps one";

    Folder many;
    ProjectRecommendationTraceStore two(many.path, 2);
    two.configure({ true, 0, 0 });
    for (int n = 1; n <= 2; ++n) {
        two.record(trace(n));
        QFile file(many.path + QLatin1Char('/') + fileOf(n));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(t0.addSecs(n), QFileDevice::FileModificationTime));
    }
    many.write(fileOf(3), "not json");
    QFile corrupt(many.path + QLatin1Char('/') + fileOf(3));
    ASSERT_TRUE(corrupt.open(QIODevice::ReadWrite));
    ASSERT_TRUE(corrupt.setFileTime(t0.addSecs(100), QFileDevice::FileModificationTime));
    corrupt.close();
    const auto snapshot = two.evaluationSnapshot({ true, 0, 0 });
    EXPECT_EQ(snapshot.traces.size(), 2u);
    EXPECT_EQ(snapshot.unreadableTraceCount, 1);
    two.record(trace(4));
    EXPECT_EQ(many.files(), (QStringList { fileOf(3), fileOf(4) })) << "the two oldest go";
    EXPECT_EQ(QFileInfo(many.path + QLatin1Char('/') + fileOf(4)).permissions()
            & (QFile::ReadGroup | QFile::ReadOther),
        QFileDevice::Permissions {});
}

} // namespace
