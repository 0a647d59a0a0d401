// Every surface state of the top panel drawn offscreen with fixed moments, in both
// compositions (around a camera housing and the pill of a plain top bar): each is painted, and
// an opened surface stands taller than the compact one. With PALLAMO_SCREENSHOT_DIR set, each
// render is saved there (scripts/screenshot-notch).
#include "NotchSurfaceFixture.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/focus/FocusStore.h"
#include "core/notch/NotchSurfaceRules.h"
#include "ui/notch/NotchPanels.h"
#include "ui/drawer/DrawerScreenshotSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

struct Scene {
    const char* name;
    std::function<void(NotchSurfaceFixture&)> prepare;
    bool hover;
    // Opened in the top bar's placement: where the panel's top lies below the surface's, and
    // whether a header (the instrument) stands over it.
    std::optional<int> pillPanelTop = std::nullopt;
    bool pillHeader = false;
};

void fixMoments(NativeNotchView::Options& o, const QDateTime& now)
{
    o.presentationDate = now;
    o.expandedInstrumentDate = now;
    o.compactGlintElapsedTime = 1.9;
    o.reminderLightElapsedTime = 1.1;
}

std::vector<Scene> scenes()
{
    const auto todos = [](NotchSurfaceFixture& f) {
        const QUuid core = f.addTodo(QStringLiteral("写完季度复盘"), DayPlanDestination::core);
        Q_UNUSED(core);
        f.addTodo(QStringLiteral("回复设计评审意见"), DayPlanDestination::task);
        const QUuid done = f.addTodo(QStringLiteral("更新发布说明"), DayPlanDestination::task);
        f.addTodo(QStringLiteral("整理会议纪要并同步给团队的每一位同事，顺便预约下周的回顾"), DayPlanDestination::task);
        f.addTodo(QStringLiteral("检查备份"), DayPlanDestination::task);
        f.store->dayPlan().setActionTodoState(done, ActionTodoState::completed, f.now);
    };
    return {
        { "compact-recording", [](NotchSurfaceFixture&) {}, false },
        { "compact-focus", [](NotchSurfaceFixture& f) { f.startPlainFocus(); }, false },
        { "compact-break", [](NotchSurfaceFixture& f) { f.store->focus().startManualBreak(f.now.addSecs(-70)); }, false },
        { "recording", todos, true, 64, true },
        { "recording-empty", [](NotchSurfaceFixture&) {}, true, 64, true },
        { "question", [](NotchSurfaceFixture& f) { f.addIdleBlock(f.now.addSecs(-47 * 60), f.now.addSecs(-5 * 60)); }, false,
            12 },
        { "receipt",
            [](NotchSurfaceFixture& f) {
                f.store->focus().startFocusFromMenuBar();
                f.settle();
            },
            false, 12 },
        { "focus", [](NotchSurfaceFixture& f) { f.startPlainFocus(); }, true, 64, true },
        { "focus-paused",
            [](NotchSurfaceFixture& f) {
                f.startPlainFocus();
                f.store->focus().pauseFocus(f.now);
            },
            true, 12 },
        { "break", [](NotchSurfaceFixture& f) { f.store->focus().startManualBreak(f.now.addSecs(-70)); }, true, 64, true },
        { "tracking-paused", [](NotchSurfaceFixture& f) { f.store->timeline().toggleTrackingFromMenuBar(); }, true, 12 },
        { "attention",
            [](NotchSurfaceFixture& f) {
                f.startPlainFocus();
                f.remind();
            },
            false, 24 },
        { "receipt-projects",
            [](NotchSurfaceFixture& f) {
                TodayZedeRiviViewState day = f.store->timeline().todayFlow();
                const std::pair<const char*, ThemeColorToken> projects[] = { { "Pallamo 桌面版", ThemeColorToken::focus },
                    { "研究", ThemeColorToken::research }, { "沟通", ThemeColorToken::communication },
                    { "已归档的项目", ThemeColorToken::plum } };
                for (const auto& [name, token] : projects) {
                    Theme theme;
                    theme.id = QUuid::createUuid();
                    theme.name = QString::fromUtf8(name);
                    theme.colorToken = token;
                    theme.isArchived = theme.name == QStringLiteral("已归档的项目");
                    day.themes.push_back(theme);
                }
                f.store->timeline().setTodayFlow(day);
                f.store->focus().startFocusFromMenuBar();
                f.settle();
                f.view->pickReceiptProject(day.themes.front().id);
                f.view->toggleProjectDropdown();
            },
            false, 12 },
        { "review",
            [](NotchSurfaceFixture& f) {
                const QDateTime start = f.now.addSecs(-26 * 60);
                TodayZedeRiviViewState day = f.store->timeline().todayFlow();
                TimeBlock block;
                block.id = QUuid::createUuid();
                block.startAt = start;
                block.endAt = f.now;
                block.title = QStringLiteral("写周报");
                block.state = TimeBlockState::confirmed;
                block.isUserEdited = true;
                block.theme = Theme { QUuid::createUuid(), QStringLiteral("Pallamo 桌面版"), ThemeColorToken::focus, false };
                day.blocks.push_back(block);
                const auto event = [&](int from, int to, const char* app) {
                    ActivityEvent e;
                    e.id = QUuid::createUuid();
                    e.startAt = start.addSecs(from * 60);
                    e.endAt = start.addSecs(to * 60);
                    e.apps = { ActivityEventApp { QString::fromUtf8(app), std::nullopt, std::nullopt, std::nullopt } };
                    return e;
                };
                day.activityEvents = { event(0, 14, "Visual Studio Code"), event(14, 21, "飞书"), event(21, 26, "Safari") };
                f.store->timeline().setTodayFlow(day);
                f.store->focus().startFocus(start, FocusLaunchContext { QStringLiteral("写周报"), std::nullopt });
                f.store->focus().endFocus(f.now);
            },
            false, 12 },
        { "codex",
            [](NotchSurfaceFixture& f) {
                f.receiveCodex(CodexCompletionEvent::Kind::completion, 1);
                f.receiveCodex(CodexCompletionEvent::Kind::permission, 2);
            },
            false },
    };
}

// The opened surface in the top bar's placement: its panel starts `panelTop` below the
// surface's top; above it only the instrument header draws, a header no other state has (the
// compact row's title, once painted across every state's top, is not there).
void expectPillTop(NotchSurfaceFixture& f, int panelTop, bool header, const std::string& label)
{
    ASSERT_NE(f.view->presentation(), NotchPresentationMode::compact) << label;
    ASSERT_NE(f.widget->panel(), nullptr) << label;
    const QRect surface = f.widget->surfaceRect().toAlignedRect();
    const int top = f.widget->panel()->geometry().top() + NotchPanelView::ringMargin - surface.top();
    EXPECT_EQ(top, panelTop) << label << ": the panel's top";
    EXPECT_EQ(f.view->headerInteractionHeight(), header ? 24 : 0) << label;
    // The band above the panel (and its ring's margin), inside the outline's stroke.
    QImage image(f.widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    f.widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect band(surface.left() + 2, surface.top() + 2, surface.width() - 4,
        std::min(panelTop, int(NotchSurfaceLayout::instrumentHeaderHeight)) - NotchPanelView::ringMargin - 2);
    int drawn = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            drawn += QColor(image.pixel(x, y)).lightness() > 60;
    if (header)
        EXPECT_GT(drawn, 40) << label << ": the instrument header's title, scale and time";
    else
        EXPECT_EQ(drawn, 0) << label << ": nothing heads the panel";
}

} // namespace

TEST(NotchSurfaceScreenshotsTest, EveryStateDrawsInBothCompositions)
{
    const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    for (const bool hardware : { true, false }) {
        int compactHeight = 0;
        for (const Scene& scene : scenes()) {
            // The fixture's still clock: 5 March 2025, 10:42 in Shanghai.
            const QDateTime moment = *Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 10, 42);
            auto f = std::make_unique<NotchSurfaceFixture>(
                hardware, [moment](NativeNotchView::Options& o) { fixMoments(o, moment); });
            scene.prepare(*f);
            f->settle();
            if (scene.hover)
                f->hover();
            f->settle(500);
            const QImage image = f->render();
            const std::string label = std::string(hardware ? "housing-" : "pill-") + scene.name;
            ASSERT_FALSE(image.isNull()) << label;
            EXPECT_GT(image.height(), 10) << label;
            EXPECT_GT(DrawerScreenshotSupport::colours(image), 1) << label << ": nothing painted";
            if (std::string(scene.name) == "compact-recording")
                compactHeight = image.height();
            if (scene.hover) {
                EXPECT_GT(image.height(), compactHeight) << label << ": opened no taller than compact";
            }
            if (!hardware && scene.pillPanelTop)
                expectPillTop(*f, *scene.pillPanelTop, scene.pillHeader, label);
            if (!folder.isEmpty())
                image.save(QDir(folder).filePath(QStringLiteral("notch-%1.png").arg(QString::fromStdString(label))));
        }
    }
}

namespace {

// The lowest row of the surface's fill down the centre column of the whole widget.
int outlineBottom(const QImage& image)
{
    const int x = image.width() / 2;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() < 12 && c.green() < 12 && c.blue() < 12)
            bottom = y;
    }
    return bottom;
}

QImage wholeWidget(NotchSurfaceFixture& f)
{
    QImage image(f.widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x3b, 0x42, 0x4a));
    f.widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(NotchSurfaceScreenshotsTest, TheOpeningPassesBetweenCompactAndExpandedAndCastsItsShadow)
{
    const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
    for (const bool hardware : { true, false }) {
        SCOPED_TRACE(hardware ? "housing" : "pill");
        const QDateTime moment = *Calendar(QStringLiteral("Asia/Shanghai")).date(2025, 3, 5, 10, 42);
        NotchSurfaceFixture f(hardware, [moment](NativeNotchView::Options& o) { fixMoments(o, moment); });
        f.addTodo(QStringLiteral("写完季度复盘"), DayPlanDestination::core);
        f.addTodo(QStringLiteral("回复设计评审意见"), DayPlanDestination::task);
        f.settle(500);
        const int compact = outlineBottom(wholeWidget(f));
        f.profile.updateHoveringSurface(true);
        for (int ms = 0; ms < 2000 && !f.view->motion().isRunning(); ++ms)
            f.settle(1);
        std::vector<int> bottoms;
        int elapsed = 0;
        for (const int at : { 32, 80, 144 }) {
            f.settle(at - elapsed);
            elapsed = at;
            const QImage frame = wholeWidget(f);
            bottoms.push_back(outlineBottom(frame));
            if (!folder.isEmpty())
                frame.save(QDir(folder).filePath(
                    QStringLiteral("notch-opening-%1-%2ms.png").arg(hardware ? "housing" : "pill").arg(at)));
        }
        f.settle(500);
        const QImage rest = wholeWidget(f);
        const int expanded = outlineBottom(rest);
        if (!folder.isEmpty())
            rest.save(QDir(folder).filePath(QStringLiteral("notch-rest-%1.png").arg(hardware ? "housing" : "pill")));
        EXPECT_LT(compact, bottoms[0]);
        EXPECT_LT(bottoms[0], bottoms[1]);
        EXPECT_LT(bottoms[1], bottoms[2]);
        EXPECT_LT(bottoms[2], expanded) << "every frame stands between compact and expanded";

        // Below and beside the surface its shadow darkens the desktop, fading with distance.
        const QColor desktop(0x3b, 0x42, 0x4a);
        const QColor near = rest.pixelColor(rest.width() / 2, expanded + 6);
        const QColor far = rest.pixelColor(rest.width() / 2, std::min(rest.height() - 1, expanded + 60));
        EXPECT_LT(near.lightness(), desktop.lightness() - 8) << "a shadow just below the surface";
        EXPECT_LT(near.lightness(), far.lightness());
        EXPECT_GE(far.lightness(), desktop.lightness() - 2) << "gone a little further down";
    }
}
