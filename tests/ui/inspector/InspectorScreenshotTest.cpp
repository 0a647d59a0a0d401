#include "app/inspector/FakeInspectorStore.h"
#include "InspectorColumnRender.h"

#include "ui/inspector/FocusSessionDetailView.h"
#include "ui/inspector/TimeBlockBatchDetailView.h"
#include "ui/inspector/TimeBlockDetailView.h"
#include "ui/inspector/TimeBlockEvidenceSurface.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

// The inspector as the drawer hosts it: a fixed-width column on the panel colour, scrolled
// without visible bars. With PALLAMO_SCREENSHOT_DIR set, each scene is also written there.
class InspectorScenes : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = { QUuid::createUuid(), QStringLiteral("Pallamo 开发"), ThemeColorToken::focus, false };
        writing = { QUuid::createUuid(), QStringLiteral("写作"), ThemeColorToken::orange, false };
        store.flow.themes = { work, writing };
        store.settingsValue.visualContext.enabled = true;
        store.flow.now = QDateTime(QDate(2026, 3, 5), QTime(16, 20), Qt::UTC);
    }

    QImage render(QWidget* content, const QString& name)
    {
        const QImage image = renderInspectorColumn(content, name);
        delete content;
        return image;
    }

    // The rows of the rendered image that hold anything but the background.
    static int paintedRows(const QImage& image)
    {
        const QRgb background = AppColor::panel().rgb();
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != background) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    }

    TimeBlockEvidenceProjection dayEvidence()
    {
        TimeBlockEvidenceProjection projection;
        projection.titles = {
            { QStringLiteral("Pallamo — TimeBlockDetailView.cpp"), QStringLiteral("Code"), 1980, 40 },
            { QStringLiteral("Pull request #128 · 时间块检查器 · GitHub"), QStringLiteral("Firefox"), 780, 12 },
            { QStringLiteral("zsh — ninja ui_tests"), QStringLiteral("Terminal"), 420, 9 },
            { QStringLiteral("Qt 6 文档 — QScrollArea"), QStringLiteral("Firefox"), 300, 5 },
        };
        projection.apps = {
            { QStringLiteral("Code"), QStringLiteral("code"), 1980, 40 },
            { QStringLiteral("Firefox"), QStringLiteral("firefox"), 1080, 17 },
            { QStringLiteral("Terminal"), QStringLiteral("org.gnome.Terminal"), 420, 9 },
        };
        projection.projectAffinitySignature = ProjectAffinitySignature {};
        return projection;
    }

    std::unique_ptr<TimeBlockDetailView> detail(const TimeBlock& block, const TimeBlockEvidenceProjection& projection)
    {
        store.flow.blocks = { block };
        store.flow.selectedBlockId = block.id;
        auto view = std::make_unique<TimeBlockDetailView>(store, block);
        EXPECT_TRUE(waitUntil([&] { return !store.evidenceGates.empty(); }));
        store.evidenceGates.back()->open(projection);
        EXPECT_TRUE(waitUntil([&] { return view->findChild<TimeBlockEvidenceSurface*>(QStringLiteral("evidenceSurface")); }));
        return view;
    }

    FakeInspectorStore store;
    Theme work;
    Theme writing;
};

TEST_F(InspectorScenes, SettledBlock)
{
    TimeBlock block = makeBlock(5, TimeBlockState::confirmed);
    block.startAt = QDateTime(QDate(2026, 3, 5), QTime(14, 5), Qt::UTC);
    block.endAt = block.startAt.addSecs(58 * 60);
    block.title = QStringLiteral("实现时间块检查器的证据标签页");
    block.theme = work;
    block.label = TimeBlockLabel::coding;
    block.userNote = QStringLiteral("先把加载状态和过期结果处理好，再做界面细节。");
    block.evidence = { { QUuid::createUuid(), EvidenceKind::app, QStringLiteral("Code"), QStringLiteral("33m"), 1980.0 } };
    store.previousNeighbours[block.id] = makeBlock(4, TimeBlockState::confirmed);
    auto view = detail(block, dayEvidence());
    const QImage image = render(view.release(), QStringLiteral("inspector-settled"));
    EXPECT_GT(paintedRows(image), 300);
}

TEST_F(InspectorScenes, PendingBlockWithItsSuggestionEditor)
{
    TimeBlock block = makeBlock(6);
    block.startAt = QDateTime(QDate(2026, 3, 5), QTime(15, 10), Qt::UTC);
    block.endAt = block.startAt.addSecs(42 * 60);
    TimeBlockSuggestion suggestion;
    suggestion.id = QUuid::createUuid();
    suggestion.proposedDescription = QStringLiteral("撰写周报初稿，整理本周检查器和证据投影的进展");
    suggestion.proposedLabel = TimeBlockLabel::writing;
    block.suggestion = suggestion;
    block.note = QStringLiteral("在线整理给出了新的描述");
    auto view = detail(block, dayEvidence());
    const QImage image = render(view.release(), QStringLiteral("inspector-pending"));
    EXPECT_GT(paintedRows(image), 300);
}

// The online description road: a request running, a request that failed, and the answer
// attached for review.
TEST_F(InspectorScenes, DescriptionRequestStates)
{
    struct Scene {
        const char* name;
        std::optional<TimeBlockSuggestionRequestState::Phase> phase;
        bool attached;
    };
    const Scene scenes[] {
        { "inspector-description-loading", TimeBlockSuggestionRequestState::Phase::loading, false },
        { "inspector-description-failed", TimeBlockSuggestionRequestState::Phase::failed, false },
        { "inspector-description-attached", std::nullopt, true },
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        TimeBlock block = makeBlock(8, scene.attached ? TimeBlockState::needsConfirmation : TimeBlockState::confirmed);
        block.startAt = QDateTime(QDate(2026, 3, 5), QTime(13, 0), Qt::UTC);
        block.endAt = block.startAt.addSecs(50 * 60);
        block.title = QStringLiteral("Code");
        block.theme = work;
        block.label = TimeBlockLabel::coding;
        block.evidence = { { QUuid::createUuid(), EvidenceKind::app, QStringLiteral("Code"), QStringLiteral("50m"), 3000.0 } };
        store.requestStates.clear();
        if (scene.phase) {
            TimeBlockSuggestionRequestState state;
            state.phase = *scene.phase;
            state.payloadHash = QStringLiteral("sha256:00");
            state.isUserInitiated = true;
            if (*scene.phase == TimeBlockSuggestionRequestState::Phase::failed)
                state.failureCategory = TimeBlockSuggestionFailureCategory::unavailable;
            else
                block.note = QStringLiteral("正在生成整理摘要。");
            store.requestStates[block.id] = state;
        }
        if (scene.attached) {
            TimeBlockSuggestion suggestion;
            suggestion.id = QUuid::createUuid();
            suggestion.proposedDescription = QStringLiteral("实现检查器的在线描述请求与接受流程");
            suggestion.proposedLabel = TimeBlockLabel::coding;
            suggestion.proposedThemeName = work.name;
            suggestion.routeVersion = QStringLiteral("time-block-descriptions-v2");
            block.suggestion = suggestion;
            block.note = QStringLiteral("已生成整理摘要，可使用或忽略。");
            block.userNote = QStringLiteral("下午先把接受流程跑通，再补截图。");
        }
        auto view = detail(block, dayEvidence());
        const QImage image = render(view.release(), QString::fromLatin1(scene.name));
        EXPECT_GT(paintedRows(image), 200);
    }
}

TEST_F(InspectorScenes, IdleBlock)
{
    TimeBlock block = makeBlock(7, TimeBlockState::idle);
    block.startAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
    block.endAt = block.startAt.addSecs(47 * 60);
    block.title = QStringLiteral("离开电脑");
    block.confirmationOptions = { QStringLiteral("吃饭"), QStringLiteral("休息"), QStringLiteral("会议"), QStringLiteral("跳过") };
    TimeBlockEvidenceProjection projection;
    projection.projectAffinitySignature = ProjectAffinitySignature {};
    auto view = detail(block, projection);
    const QImage image = render(view.release(), QStringLiteral("inspector-idle"));
    EXPECT_GT(paintedRows(image), 200);
}

TEST_F(InspectorScenes, TwoBlockBatch)
{
    TimeBlock first = makeBlock(1);
    first.title = QStringLiteral("阅读 Qt 文档");
    first.theme = work;
    TimeBlock second = makeBlock(2, TimeBlockState::confirmed);
    second.title = QStringLiteral("修复证据标签页布局");
    second.theme = writing;
    store.flow.blocks = { first, second };
    store.selectedIDs = { first.id, second.id };
    store.regenerationCount = 2;
    store.regenerationActionText = QStringLiteral("重新生成描述 2");
    store.canMergeSelection = true;
    auto* view = new TimeBlockBatchDetailView(store, store.selectedTimeBlocks());
    const QImage image = render(view, QStringLiteral("inspector-batch"));
    EXPECT_GT(paintedRows(image), 120);
}

TEST_F(InspectorScenes, FocusSession)
{
    InferredFocusSession inferred;
    inferred.id = QUuid::createUuid();
    inferred.startedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 30), Qt::UTC);
    inferred.endedAt = inferred.startedAt.addSecs(95 * 60);
    ProjectedFocusSession projection { FocusTimelineSession::inferred(inferred), 0.82, 14,
        { { QUuid::createUuid(), QStringLiteral("Coding"), 4200, 0.74 },
            { QUuid::createUuid(), QStringLiteral("Research"), 1500, 0.26 } },
        { { QStringLiteral("Code"), QStringLiteral("Code"), 3900 }, { QStringLiteral("Terminal"), QStringLiteral("Terminal"), 900 },
            { QStringLiteral("Firefox"), QStringLiteral("Firefox"), 900 } },
        { { QStringLiteral("doc.qt.io"), QStringLiteral("doc.qt.io"), 600 },
            { QStringLiteral("github.com"), QStringLiteral("github.com"), 300 } } };
    auto* view = new FocusSessionDetailView(store, projection);
    const QImage image = render(view, QStringLiteral("inspector-focus"));
    EXPECT_GT(paintedRows(image), 200);
}

} // namespace
