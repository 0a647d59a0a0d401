// The daily reminder's editing panel casts its shadow once it stands open: the fade that
// brings it in leaves it there, with and without reduced motion. Through the real shell over a
// real store and database file, reading the window's pixels beside the panel.
#include "../accessibility/ShellKeyboard.h"
#include "../shell/ShellStoreFixture.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "support/StripBrightness.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class DayPlanReminderShadow : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ReducedMotion::setOverride(GetParam()); }
    void TearDown() override { ReducedMotion::setOverride(std::nullopt); }
};

TEST_P(DayPlanReminderShadow, TheOpenPanelCastsItsShadow)
{
    ShellStoreFixture f;
    AppShellView shell { *f.store, ShellPages::standard() };
    ASSERT_TRUE(ShellKeyboard::showActive(shell));
    ShellKeyboard::showSection(shell, ShellSection::dayPlan);
    if (testing::Test::HasFatalFailure())
        return;
    QAbstractButton* edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QAbstractButton* b : shell.findChildren<QAbstractButton*>())
            if (b->accessibleName() == QStringLiteral("编辑每日提醒") && b->isVisible())
                edit = b;
        return edit != nullptr;
    }));
    QTest::mouseClick(edit, Qt::LeftButton);
    QWidget* panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        panel = shell.findChild<QWidget*>(QStringLiteral("dayPlanReminderPanel"));
        const auto animations = shell.findChildren<QAbstractAnimation*>();
        return panel && panel->isVisible()
            && std::none_of(animations.begin(), animations.end(),
                [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    }, 5000));
    QApplication::processEvents();
    const QImage window = shell.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect at(panel->mapTo(&shell, QPoint(0, 0)), panel->size());
    const int x0 = at.left() + at.width() / 4;
    const int x1 = at.right() - at.width() / 4;
    // The shadow: radius 24, 12 down. Just below the panel it is dark; beyond its reach the
    // scrim over the board is as it was.
    const double beside = stripBrightness(window, QRect(QPoint(x0, at.bottom() + 4), QPoint(x1, at.bottom() + 10)));
    const double beyond = stripBrightness(window, QRect(QPoint(x0, at.bottom() + 70), QPoint(x1, at.bottom() + 76)));
    const double side = stripBrightness(window, QRect(QPoint(at.right() + 3, at.center().y() - 10), QPoint(at.right() + 6, at.center().y() + 10)));
    const double aside = stripBrightness(window, QRect(QPoint(at.right() + 60, at.center().y() - 10), QPoint(at.right() + 63, at.center().y() + 10)));
    if (qEnvironmentVariableIsSet("SHADOW_DEBUG"))
        window.save(QStringLiteral("/tmp/reminder-shadow-%1.png").arg(GetParam()));
    EXPECT_LT(beside, beyond - 4) << "no shadow below the panel: " << beside << " against " << beyond;
    EXPECT_LT(side, aside - 2) << "no shadow beside the panel: " << side << " against " << aside;
    // Blurred: it fades out with distance, not a hard copy of the panel moved down.
    const double farther = stripBrightness(window, QRect(QPoint(x0, at.bottom() + 24), QPoint(x1, at.bottom() + 28)));
    EXPECT_LT(beside, farther) << "the shadow does not fade";
    EXPECT_LT(farther, beyond) << "the shadow stops short";
}

INSTANTIATE_TEST_SUITE_P(Motion, DayPlanReminderShadow, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "reduced" : "full"; });

} // namespace
