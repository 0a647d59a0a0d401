#include "capture/visual/VisualEvidencePreviewStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QDateTime ref(double seconds)
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(static_cast<qint64>(seconds * 1000));
}

QImage image(int width, int height)
{
    QImage result(width, height, QImage::Format_ARGB32);
    result.fill(Qt::white);
    return result;
}

TEST(VisualEvidencePreviewStore, KeepsEightNewestAndAtMostThreePerEvent)
{
    VisualEvidencePreviewStore store(8, 1 << 30, std::nullopt);
    const QDateTime now = ref(0);
    for (int i = 0; i < 9; ++i)
        store.record(QUuid::createUuid(), QStringLiteral("Code"), std::nullopt, VisualEvidenceDecision::noCandidate, now,
            now, image(4, 4));
    EXPECT_EQ(store.previews().size(), 8u);

    VisualEvidencePreviewStore perEvent(8, 1 << 30, std::nullopt);
    const QUuid event = QUuid::createUuid();
    using D = VisualEvidenceDecision;
    for (D decision : {D::noCandidate, D::awaitingConfirmation, D::awaitingConfirmation})
        perEvent.record(event, QStringLiteral("Code"), std::nullopt, decision, now, now, image(2, 2));
    perEvent.record(event, QStringLiteral("Code"), std::nullopt, D::noCandidate, now, now, image(2, 2));
    EXPECT_EQ(perEvent.previews().size(), 3u);
    perEvent.record(event, QStringLiteral("Code"), std::nullopt, D::confirmed, now, now, image(2, 2));
    ASSERT_EQ(perEvent.previews().size(), 3u);
    EXPECT_EQ(perEvent.previews()[0].decision, D::awaitingConfirmation);
    EXPECT_EQ(perEvent.previews()[2].decision, D::confirmed);
}

TEST(VisualEvidencePreviewStore, AnOversizedScreenshotLeavesNothingAndCapacitiesAreAtLeastOne)
{
    VisualEvidencePreviewStore store(0, 100, std::nullopt);
    EXPECT_EQ(store.capacity(), 1);
    store.record(QUuid::createUuid(), QStringLiteral("Code"), std::nullopt, VisualEvidenceDecision::noCandidate, ref(0),
        ref(0), image(2, 2));
    EXPECT_EQ(store.previews().size(), 1u);
    store.record(QUuid::createUuid(), QStringLiteral("Code"), std::nullopt, VisualEvidenceDecision::noCandidate, ref(0),
        ref(0), image(100, 100));
    EXPECT_TRUE(store.previews().empty());
}

TEST(VisualEvidencePreviewStore, RemovesTheLegacyFolderWithoutFollowingLinks)
{
    QTemporaryDir home;
    QDir root(home.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("Pallamo/VisualDiagnostics/day")));
    QFile(root.filePath(QStringLiteral("Pallamo/VisualDiagnostics/day/shot.png"))).open(QIODevice::WriteOnly);
    // A link inside the folder points at a folder whose file must survive.
    ASSERT_TRUE(root.mkpath(QStringLiteral("elsewhere")));
    QFile keep(root.filePath(QStringLiteral("elsewhere/keep.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_EQ(::symlink(QFile::encodeName(root.filePath(QStringLiteral("elsewhere"))).constData(),
                  QFile::encodeName(root.filePath(QStringLiteral("Pallamo/VisualDiagnostics/link"))).constData()),
        0);

    VisualEvidencePreviewStore removed(8, 1 << 20, root.filePath(QStringLiteral("Pallamo/VisualDiagnostics")));
    EXPECT_EQ(removed.cleanupStatus(), VisualDiagnosticCleanupStatus::removed);
    EXPECT_FALSE(root.exists(QStringLiteral("Pallamo/VisualDiagnostics")));
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("elsewhere/keep.txt"))));

    VisualEvidencePreviewStore missing(8, 1 << 20, root.filePath(QStringLiteral("Pallamo/VisualDiagnostics")));
    EXPECT_EQ(missing.cleanupStatus(), VisualDiagnosticCleanupStatus::notRequired);

    // The legacy folder itself is a link: only the link goes.
    ASSERT_EQ(::symlink(QFile::encodeName(root.filePath(QStringLiteral("elsewhere"))).constData(),
                  QFile::encodeName(root.filePath(QStringLiteral("Pallamo/VisualDiagnostics"))).constData()),
        0);
    VisualEvidencePreviewStore linked(8, 1 << 20, root.filePath(QStringLiteral("Pallamo/VisualDiagnostics")));
    EXPECT_EQ(linked.cleanupStatus(), VisualDiagnosticCleanupStatus::removed);
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("elsewhere/keep.txt"))));

    // The containing folder is a link: nothing is removed.
    ASSERT_TRUE(root.mkpath(QStringLiteral("real/VisualDiagnostics")));
    ASSERT_EQ(::symlink(QFile::encodeName(root.filePath(QStringLiteral("real"))).constData(),
                  QFile::encodeName(root.filePath(QStringLiteral("LinkedPallamo"))).constData()),
        0);
    VisualEvidencePreviewStore refused(8, 1 << 20, root.filePath(QStringLiteral("LinkedPallamo/VisualDiagnostics")));
    EXPECT_EQ(refused.cleanupStatus(), VisualDiagnosticCleanupStatus::failed);
    EXPECT_TRUE(root.exists(QStringLiteral("real/VisualDiagnostics")));

    VisualEvidencePreviewStore wrongName(8, 1 << 20, root.filePath(QStringLiteral("elsewhere")));
    EXPECT_EQ(wrongName.cleanupStatus(), VisualDiagnosticCleanupStatus::failed);
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("elsewhere/keep.txt"))));
}

} // namespace
