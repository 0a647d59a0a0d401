// Renders the drawer's views as screenshots and checks what they show; with
// PALLAMO_SCREENSHOT_DIR set (scripts/screenshot-drawer) the images are written too.
#include "DrawerScreenshotSupport.h"
#include "DrawerStoreFixture.h"
#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/summary/DaySummaryProjection.h"
#include "ui/drawer/DaySummaryPanel.h"
#include "ui/drawer/DetailDrawerView.h"
#include "ui/drawer/ProjectAllocationButtons.h"
#include "ui/drawer/ProjectAllocationRatioBar.h"
#include "ui/drawer/ProjectAndLabelPickers.h"
#include "ui/drawer/ProjectSelectionModal.h"
#include "ui/drawer/SemanticAssignmentPill.h"
#include "ui/drawer/TimeBlockProjectAllocationModal.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using DrawerScreenshotSupport::shows;
using DrawerScreenshotSupport::take;

// Painted, nothing cut off at the edge, and the given texts on it.
void expectFinished(const DrawerScreenshotSupport::Shot& shot, const QStringList& texts)
{

    EXPECT_GT(shot.colours, 1) << "nothing painted";
    EXPECT_TRUE(shot.clipped.isEmpty()) << shot.clipped.join(u'|').toStdString();
    for (const QString& text : texts)
        EXPECT_TRUE(shows(shot, text))
            << text.toStdString() << " not in " << QStringList(shot.texts.values()).join(u'|').toStdString();
}

std::vector<Theme> sampleThemes()
{
    auto make = [](const char* name, ThemeColorToken token) {
        return Theme { QUuid::createUuidV5(QUuid(), QString::fromUtf8(name)), QString::fromUtf8(name), token,
            false };
    };
    return { make("Pallamo 桌面版", ThemeColorToken::focus), make("写作计划", ThemeColorToken::orange),
        make("Research notes", ThemeColorToken::research), make("客户沟通", ThemeColorToken::communication),
        make("Admin", ThemeColorToken::plum), make("学习 Rust", ThemeColorToken::lime) };
}

TimeBlock sampleBlock(bool twoProjects)
{
    const auto themes = sampleThemes();
    TimeBlock block;
    block.id = QUuid::createUuidV5(QUuid(), QStringLiteral("screenshot"));
    block.startAt = QDateTime::fromString(QStringLiteral("2026-03-05T02:00:00.000Z"), Qt::ISODateWithMs);
    block.endAt = block.startAt.addSecs(5400);
    block.theme = themes[0];
    if (twoProjects)
        block.secondaryProjectAllocation = TimeBlockProjectAllocation { themes[1], 0.3 };
    return block;
}

TEST(DrawerScreenshots, AllocationSheetBothPages)
{
    DrawerScreenshotSupport::prepareApplication();
    {
        TimeBlockProjectAllocationModal editor(sampleBlock(true), sampleThemes(), {}, {});
        expectFinished(take(&editor, QStringLiteral("allocation-editor.png")),
            { QStringLiteral("Pallamo 桌面版"), QStringLiteral("写作计划"), QStringLiteral("70%"),
                QStringLiteral("30%"), QStringLiteral("确认分配") });
    }
    {
        std::vector<ProjectAffinityRecommendation> recs { { sampleThemes()[2].id, 0.8,
            ProjectAffinityRecommendationTier::hint, 4 } };
        TimeBlockProjectAllocationModal selector(sampleBlock(false), sampleThemes(), recs, {});
        expectFinished(take(&selector, QStringLiteral("allocation-selector.png")),
            { QStringLiteral("选择 Project"), QStringLiteral("不设置 Project"),
                QStringLiteral("学习 Rust") });
    }
}

TEST(DrawerScreenshots, PickersAndRatioBar)
{
    DrawerScreenshotSupport::prepareApplication();
    const auto themes = sampleThemes();

    QWidget strip;
    strip.setAutoFillBackground(true);
    QPalette palette = strip.palette();
    palette.setColor(QPalette::Window, AppColor::panel());
    strip.setPalette(palette);
    auto* column = new QVBoxLayout(&strip);
    column->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
    column->setSpacing(AppSpacing::x4);
    auto* row = new QHBoxLayout();
    row->setSpacing(AppSpacing::x2);
    row->addWidget(new TimeBlockProjectAllocationButton(sampleBlock(true), themes, {}, {}, {}, &strip));
    row->addWidget(new LabelPickerButton(TimeBlockLabel::writing, {}, &strip));
    row->addStretch(1);
    column->addLayout(row);
    auto* row2 = new QHBoxLayout();
    row2->setSpacing(AppSpacing::x2);
    row2->addWidget(new TimeBlockProjectAllocationButton(TimeBlock {}, themes, {}, {}, {}, &strip));
    row2->addWidget(new LabelPickerButton(TimeBlockLabel::unclear, {}, &strip));
    ProjectPickerButton::Inputs picker;
    picker.value = themes[3].name;
    picker.colorToken = themes[3].colorToken;
    row2->addWidget(new ProjectPickerButton(picker, &strip));
    row2->addStretch(1);
    column->addLayout(row2);
    PendingTimeBlockProjectAllocationButton::Inputs pending;
    pending.block = sampleBlock(false);
    pending.primaryThemeName = themes[0].name;
    pending.themes = themes;
    pending.hintedTheme = themes[2];
    column->addWidget(new PendingTimeBlockProjectAllocationButton(pending, &strip));
    auto* bar = new ProjectAllocationRatioBar(&strip);
    bar->setPrimaryFraction(0.7);
    bar->setPrimaryColor(AppColor::projectColor(ThemeColorToken::focus));
    bar->setSecondaryColor(AppColor::projectColor(ThemeColorToken::orange));
    column->addWidget(bar);
    auto* bar2 = new ProjectAllocationRatioBar(&strip);
    bar2->setPrimaryFraction(0.35);
    bar2->setPrimaryColor(AppColor::projectColor(ThemeColorToken::research));
    bar2->setSecondaryColor(std::nullopt);
    bar2->setInteractive(false);
    column->addWidget(bar2);
    strip.resize(430, strip.sizeHint().height());
    expectFinished(take(&strip, QStringLiteral("controls-and-ratio-bar.png")),
        { QStringLiteral("建议：Research notes"), QStringLiteral("添加 Project") });

    LabelPickerButton label(TimeBlockLabel::research, {});
    label.show();
    label.toggle();
    QApplication::processEvents();
    expectFinished(take(label.popover()->window(), QStringLiteral("label-popover.png"), false),
        { QStringLiteral("选择标签"), QStringLiteral("调研"), QStringLiteral("写作") });

    ProjectSelectionModal modal(
        themes[1].id, themes, { { themes[4].id, 0.7, ProjectAffinityRecommendationTier::hint, 2 } }, {});
    expectFinished(take(&modal, QStringLiteral("project-picker.png")),
        { QStringLiteral("选择 Project"), QStringLiteral("建议"), QStringLiteral("Admin") });
    modal.setQuery(QStringLiteral("新项目"));
    expectFinished(
        take(&modal, QStringLiteral("project-picker-create.png")), { QStringLiteral("新建「新项目」") });
}

TEST(DrawerScreenshots, DrawerRootWithDayOverview)
{
    DrawerScreenshotSupport::prepareApplication();
    DrawerStoreFixture fixture;
    auto store = fixture.makeStore();
    const auto themes = sampleThemes();
    std::vector<TimeBlock> blocks;
    auto add = [&](int startMinute, int minutes, std::optional<Theme> theme, TimeBlockState state,
                   std::optional<std::pair<Theme, double>> second = std::nullopt) {
        TimeBlock block;
        block.id = QUuid::createUuid();
        block.startAt = fixture.now.addSecs(-10 * 3600 + startMinute * 60);
        block.endAt = block.startAt.addSecs(minutes * 60);
        block.theme = theme;
        block.state = state;
        if (second)
            block.secondaryProjectAllocation = TimeBlockProjectAllocation { second->first, second->second };
        blocks.push_back(block);
    };
    add(0, 95, themes[0], TimeBlockState::confirmed, std::pair { themes[1], 0.3 });
    add(100, 50, themes[2], TimeBlockState::confirmed);
    add(160, 40, std::nullopt, TimeBlockState::needsConfirmation);
    add(210, 70, themes[3], TimeBlockState::confirmed);
    add(290, 25, themes[4], TimeBlockState::idle);
    add(320, 45, themes[5], TimeBlockState::confirmed);
    std::vector<ActivityEvent> rows(1);
    for (auto [name, seconds] :
        std::vector<std::pair<const char*, double>> { { "Visual Studio Code", 7400 }, { "Firefox", 4100 },
            { "Terminal", 2300 }, { "飞书", 1500 }, { "Figma", 900 }, { "Slack", 300 } }) {
        ActivityEventApp app;
        app.name = QString::fromUtf8(name);
        app.duration = seconds;
        rows[0].apps.push_back(app);
    }
    store->timeline().zedeRiviPresentationClock().setDaySummaryProjection(
        DaySummaryProjection::make(blocks, rows, themes, fixture.now));
    DetailDrawerView drawer(*store);
    drawer.resize(drawer.width(), 860);
    expectFinished(take(&drawer, QStringLiteral("drawer-root-overview.png")),
        { QStringLiteral("日概览"), QStringLiteral("记录时间"), QStringLiteral("Project 分布"),
            QStringLiteral("Pallamo 桌面版") });
}

TEST(DrawerScreenshots, OverviewWithTraceAndSavedClose)
{
    DrawerScreenshotSupport::prepareApplication();
    ZedeRiviPresentationClock clock(QDateTime::currentDateTimeUtc());
    DaySummaryProjection projection;
    projection.recordedSeconds = 4 * 3600 + 20 * 60;
    projection.projects = { { "a", "Pallamo 桌面版", 9000, ThemeColorToken::focus },
        { "b", "写作计划", 4200, ThemeColorToken::orange },
        { "unassigned", "未归类", 2400, ThemeColorToken::unconfirmed } };
    projection.evidence = { { "Code", "Visual Studio Code", 8000, ThemeColorToken::unconfirmed },
        { "docs.qt.io", "docs.qt.io", 3000, ThemeColorToken::unconfirmed } };
    clock.setDaySummaryProjection(projection);
    using Kind = DailyHandoffReturnProjection::TodoLine::CanonicalState::Kind;
    DailyHandoffReturnProjection saved;
    saved.review.progressDecision
        = DailyProgressDecision::makeText(QStringLiteral("把时间块的项目分配做完，并补上重启后的回归测试。"));
    saved.review.signalText = QStringLiteral("下午的专注比上午长");
    saved.primaryLine = DailyHandoffReturnProjection::TodoLine { QUuid::createUuid(),
        QStringLiteral("合并抽屉分支"), { Kind::completed, {} }, true };
    saved.additionalLines = { { QUuid::createUuid(), QStringLiteral("整理周报"),
                                  { Kind::moved, QStringLiteral("2026-03-09") }, false },
        { QUuid::createUuid(), std::nullopt, { Kind::missing, {} }, false } };
    saved.sourceCount = 3;
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, AppColor::workbench());
    frame.setPalette(palette);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new DaySummaryPanel(clock, &frame);
    panel->setInputs(std::nullopt,
        DaySummaryPanel::ReturnTrace {
            QStringLiteral("昨日留下 · 1 项首先继续 + 2"), QStringLiteral("昨天没有明确推进。"), {} },
        DaySummaryPanel::SavedReview { saved, QStringLiteral("21:40"), {} });
    layout->addWidget(panel);
    frame.resize(348, 980);
    expectFinished(take(&frame, QStringLiteral("overview-look-back.png")),
        { QStringLiteral("昨日留下 · 1 项首先继续 + 2"), QStringLiteral("下午的专注比上午长"),
            QStringLiteral("4h 20m") });
}

} // namespace
