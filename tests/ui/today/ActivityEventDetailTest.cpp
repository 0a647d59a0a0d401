#include "TimelineFixtures.h"

#include "ui/controls/EdgeLine.h"
#include "ui/controls/OverlayScrollBar.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/today/ActivityEventDetailModal.h"
#include "ui/today/ActivityEventDetailProjection.h"
#include "ui/today/ApplicationIconLookup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace TimelineFixtures;

namespace {

ActivityEvent event(std::vector<ActivityEventApp> apps, int minutes = 60)
{
    return { uuid(1), QStringLiteral("Code · Firefox"), std::move(apps), at(9, 0),
        at(9, 0).addSecs(minutes * 60), QStringLiteral("%1m").arg(minutes), false };
}

ActivityEventApp entry(
    QString name, std::optional<double> seconds, std::optional<QString> text = std::nullopt)
{
    return { std::move(name), std::nullopt, std::move(text), seconds };
}

} // namespace

TEST(ActivityEventDetailProjection, SharesOrderAndCoverage)
{
    const ActivityEventDetailProjection mixed(event({ entry(QStringLiteral("none"), std::nullopt),
        entry(QStringLiteral("short"), 300), entry(QStringLiteral("long"), 600) }));
    ASSERT_EQ(mixed.apps.size(), 3u);
    EXPECT_EQ(mixed.apps[0].activity.name, QStringLiteral("long"));
    EXPECT_EQ(ActivityEventDetailProjection::shareText(mixed.apps[0].share), QStringLiteral("67%"));
    EXPECT_EQ(ActivityEventDetailProjection::shareText(mixed.apps[1].share), QStringLiteral("33%"));
    EXPECT_EQ(ActivityEventDetailProjection::shareText(mixed.apps[2].share), QStringLiteral("0%"));
    EXPECT_EQ(ActivityEventDetailProjection::durationLabel(mixed.apps[2]), QStringLiteral("—"));
    EXPECT_DOUBLE_EQ(mixed.activeDuration, 900);
    EXPECT_DOUBLE_EQ(mixed.unrecordedDuration, 2700);

    const ActivityEventDetailProjection empty(event({}));
    ASSERT_EQ(empty.apps.size(), 1u);
    EXPECT_EQ(empty.apps[0].activity.name, QStringLiteral("Code · Firefox"));
    EXPECT_EQ(ActivityEventDetailProjection::shareText(empty.apps[0].share), QStringLiteral("100%"));
    EXPECT_DOUBLE_EQ(empty.unrecordedDuration, 0);

    const ActivityEventDetailProjection unknown(
        event({ entry(QStringLiteral("a"), std::nullopt), entry(QStringLiteral("b"), std::nullopt) }));
    EXPECT_EQ(ActivityEventDetailProjection::shareText(unknown.apps[0].share), QStringLiteral("—"));
    EXPECT_DOUBLE_EQ(unknown.activeDuration, 3600);

    EXPECT_EQ(ActivityEventDetailProjection::durationText(
                  ActivityEventDetailProjection(event({ entry(QStringLiteral("a"), 2400) })).activeDuration),
        QStringLiteral("40m"));
    EXPECT_DOUBLE_EQ(
        ActivityEventDetailProjection(event({ entry(QStringLiteral("a"), 4000) })).unrecordedDuration, 0);
    EXPECT_DOUBLE_EQ(ActivityEventDetailProjection(event({}, 0)).totalDuration, 1);

    const ActivityEventDetailProjection named(event({ entry(QStringLiteral("Tab 10"), 60),
        entry(QStringLiteral("tab 2"), 60), entry(QStringLiteral("Same"), 30, QStringLiteral("半分钟")),
        entry(QStringLiteral("Same"), 30) }));
    EXPECT_EQ(named.apps[0].activity.name, QStringLiteral("tab 2"));
    EXPECT_EQ(named.apps[2].activity.durationText, QStringLiteral("半分钟")); // equal names keep their order
    EXPECT_EQ(ActivityEventDetailProjection::durationLabel(named.apps[2]), QStringLiteral("半分钟"));
}

TEST(ActivityEventDetailProjection, CompactDurationsAndLetters)
{
    const std::pair<double, const char*> durations[]
        = { { 59.4, "59s" }, { 59.5, "1m" }, { 89, "1m" }, { 90, "2m" }, { 3599, "1h" }, { 3630, "1h 1m" },
              { 7200, "2h" }, { -5, "0s" }, { 5 * 3600 + 7 * 60, "5h 7m" } };
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(ActivityEventDetailProjection::durationText(seconds), QString::fromUtf8(text)) << seconds;
    EXPECT_EQ(ActivityEventDetailProjection::shareText(0.335), QStringLiteral("34%"));
    EXPECT_EQ(ActivityEventDetailProjection::fallbackLetter(QStringLiteral("  飞书")), QStringLiteral("飞"));
    EXPECT_EQ(ActivityEventDetailProjection::fallbackLetter(QStringLiteral("👩‍💻 dev")),
        QStringLiteral("👩‍💻"));
    EXPECT_EQ(ActivityEventDetailProjection::fallbackLetter(QStringLiteral(" \n")), QStringLiteral("?"));
}

TEST(ApplicationIconLookup, FindsIconsThroughDesktopEntriesAndRemembersMisses)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString iconPath = folder + QStringLiteral("/pallamo-test-icon.png");
    ASSERT_TRUE(image.save(iconPath));
    QFile entry(folder + QStringLiteral("/org.example.Writer.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(
        QStringLiteral("[Desktop Entry]\nName=Writer\nIcon=%1\nStartupWMClass=ExampleWriter\n[Desktop Action "
                       "x]\nIcon=nothing\n")
            .arg(iconPath)
            .toUtf8());
    entry.close();
    ApplicationIconLookup::resetDesktopEntryIndex();
    EXPECT_FALSE(ApplicationIconLookup::icon(QStringLiteral("org.example.Writer")).isNull());
    EXPECT_FALSE(ApplicationIconLookup::icon(QStringLiteral("examplewriter")).isNull()); // WM_CLASS, any case
    EXPECT_TRUE(ApplicationIconLookup::icon(QStringLiteral("../pallamo-test-icon")).isNull());
    EXPECT_TRUE(ApplicationIconLookup::icon(QStringLiteral("no.such.app")).isNull());
    EXPECT_FALSE(NativeTimelineIconCache::image(QStringLiteral("ExampleWriter")) == std::nullopt);
    EXPECT_EQ(NativeTimelineIconCache::image(QStringLiteral("no.such.app")), std::nullopt);
    QFile::remove(entry.fileName());
    QFile::remove(iconPath);
}

TEST(ActivityEventDetailModal, ShowsRowsAndClosesWithEscape)
{
    ActivityEventDetailModal sheet(
        event({ entry(QStringLiteral("Code"), 2400), entry(QStringLiteral("github.com"), 600) }), shanghai());
    EXPECT_EQ(sheet.size(), QSize(760, 620));
    EXPECT_EQ(sheet.projection().apps.size(), 2u);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    AppIconView site(entry(QStringLiteral(" github.com"), 1), 30);
    EXPECT_FALSE(site.showsIcon());
    EXPECT_EQ(site.fallbackLetter(), QStringLiteral("g"));
}

// The app list's indicators are automatic: an overlay scroller that takes no room from the
// rows and shows while the list is scrolled, never Qt's own bar.
TEST(ActivityEventDetailModal, ALongAppListScrollsUnderTheOverlayIndicator)
{
    std::vector<ActivityEventApp> apps;
    for (int i = 0; i < 20; ++i)
        apps.push_back(entry(QStringLiteral("App %1").arg(i), 600 - i));
    ActivityEventDetailModal sheet(event(std::move(apps)), shanghai());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QScrollArea* list = sheet.findChild<QScrollArea*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->maximum() > 0; })) << "the list overflows";
    EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "Qt's own bar";
    EXPECT_EQ(list->viewport()->width(), list->width()) << "the rows keep the whole width";
    auto* indicator = list->findChild<OverlayScrollBar*>();
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->isShown());
    const QPoint middle = list->viewport()->rect().center();
    QWheelEvent wheel(middle, list->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicator->isShown(); })) << "scrolling shows the indicator";
}

TEST(ActivityEventDetailModal, TheSummarysLineLiesInsideItAndALongNameEndsInAnEllipsis)
{
    const QString longName = QStringLiteral("一个名字非常非常长的应用程序，长到一行里怎么也放不下它的全部文字，还要再长一些才行");
    ActivityEventDetailModal sheet(event({ entry(longName, 2400), entry(QStringLiteral("github.com"), 600) }), shanghai());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EdgeLine* summary = nullptr;
    for (QWidget* w : sheet.findChildren<QWidget*>())
        if (auto* line = dynamic_cast<EdgeLine*>(w))
            summary = line;
    ASSERT_NE(summary, nullptr);
    const QImage picture = summary->grab().toImage();
    EXPECT_NE(picture.pixel(picture.width() / 2, picture.height() - 1), picture.pixel(picture.width() / 2, picture.height() - 3))
        << "the line is drawn on the summary's last row";
    QLabel* section = nullptr;
    for (QLabel* l : sheet.findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("App 与网站")))
            section = l;
    ASSERT_NE(section, nullptr);
    const int summaryEnd = summary->mapTo(&sheet, QPoint(0, summary->height())).y();
    EXPECT_EQ(section->mapTo(&sheet, QPoint(0, 0)).y() - summaryEnd, 24) << "no row of its own under the summary";

    ClampedTextLabel* name = nullptr;
    for (ClampedTextLabel* l : sheet.findChildren<ClampedTextLabel*>())
        if (l->text() == longName)
            name = l;
    ASSERT_NE(name, nullptr);
    // The name over its 4-pixel bar, 8 apart, centred in the row.
    EXPECT_NEAR(name->y(), (name->parentWidget()->height() - (name->height() + 8 + 4)) / 2.0, 1);
    const QStringList lines = name->visibleLines(name->width());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().endsWith(QChar(0x2026))) << lines.front().toStdString();
}
