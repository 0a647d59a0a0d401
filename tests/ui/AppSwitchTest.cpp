#include "ui/controls/AppSwitch.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AppSwitchFixture : public testing::Test {
protected:
    void SetUp() override
    {
        toggle.resize(toggle.sizeHint());
        toggle.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&toggle));
    }

    QImage paint() { return toggle.grab().toImage(); }
    QColor trackColourNearEdge()
    {
        // Just inside the rounded ends, past where the knob sits when off: track fill only.
        const QRect track = toggle.trackRect();
        return paint().pixelColor(track.center().x() - 1, track.top() + 1);
    }

    AppSwitch toggle { QStringLiteral("自动识别专注") };
};

TEST_F(AppSwitchFixture, ClickFlipsAndReports)
{
    QSignalSpy toggled(&toggle, &AppSwitch::toggled);
    EXPECT_FALSE(toggle.isOn());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().center());
    EXPECT_TRUE(toggle.isOn());
    // The label is part of the control, as with any labelled switch.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(2, toggle.height() / 2));
    EXPECT_FALSE(toggle.isOn());
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_EQ(toggled.at(0).at(0).toBool(), true);
    EXPECT_EQ(toggled.at(1).at(0).toBool(), false);
}

TEST_F(AppSwitchFixture, SpaceKeyFlips)
{
    EXPECT_EQ(toggle.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_TRUE(toggle.isOn());
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isOn());
}

TEST_F(AppSwitchFixture, SettingTheValueDoesNotNeedAClick)
{
    QSignalSpy toggled(&toggle, &AppSwitch::toggled);
    toggle.setOn(true);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(toggled.count(), 1);
}

TEST_F(AppSwitchFixture, OnAndOffPaintDifferently)
{
    const QImage off = paint();
    EXPECT_NE(trackColourNearEdge().rgb(), AppColor::controlToggleOn().rgb());
    toggle.setOn(true);
    const QImage on = paint();
    EXPECT_NE(off, on);
    EXPECT_EQ(trackColourNearEdge().rgb(), AppColor::controlToggleOn().rgb());
}

TEST_F(AppSwitchFixture, KeepsItsTintWhateverTheAccentColour)
{
    QPalette palette = toggle.palette();
    palette.setColor(QPalette::Highlight, Qt::red);
    toggle.setPalette(palette);
    toggle.setOn(true);
    EXPECT_EQ(trackColourNearEdge().rgb(), AppColor::controlToggleOn().rgb());
}

TEST_F(AppSwitchFixture, TrackIsACapsuleNotAnEllipse)
{
    toggle.setOn(true); // the knob sits at the right end, the left end shows the track alone
    const QImage image = paint();
    const QRect track = toggle.trackRect();
    // Where the round end meets the straight top edge the track is already full height;
    // an ellipse of the same box would still be curving away there.
    EXPECT_EQ(image.pixelColor(track.left() + track.height() / 2, track.top()).rgb(), AppColor::controlToggleOn().rgb());
    EXPECT_EQ(image.pixelColor(track.left() + track.height() / 2, track.bottom()).rgb(),
        AppColor::controlToggleOn().rgb());
    // The corner of the box stays outside.
    EXPECT_NE(image.pixelColor(track.left(), track.top()).rgb(), AppColor::controlToggleOn().rgb());
}

TEST(AppRadius, PillBecomesHalfTheShorterSide)
{
    EXPECT_EQ(AppRadius::pill, 9999);
    EXPECT_EQ(AppRadius::cornerRadius(AppRadius::pill, QRectF(0, 0, 38, 22)), 11);
    EXPECT_EQ(AppRadius::cornerRadius(AppRadius::pill, QRectF(0, 0, 20, 60)), 10);
    EXPECT_EQ(AppRadius::cornerRadius(AppRadius::small, QRectF(0, 0, 38, 22)), 6);
}

TEST(AppSwitch, SizeFollowsControlSize)
{
    AppSwitch mini(QString(), AppControlSize::mini);
    AppSwitch regular(QString(), AppControlSize::regular);
    AppSwitch large(QString(), AppControlSize::large);
    EXPECT_LT(mini.sizeHint().width(), regular.sizeHint().width());
    EXPECT_LT(regular.sizeHint().height(), large.sizeHint().height());
    EXPECT_LT(mini.font().pixelSize(), large.font().pixelSize());

    AppSwitch titled(QStringLiteral("显示专注"), AppControlSize::regular);
    EXPECT_GT(titled.sizeHint().width(), regular.sizeHint().width());
}

// The keyboard ring lies outside the switch: none of its size is kept for the ring, so the
// track's end is where the layout puts the switch's edge.
TEST(AppSwitch, TheTrackReachesTheSwitchsEdges)
{
    for (const AppControlSize size : { AppControlSize::mini, AppControlSize::small, AppControlSize::regular,
             AppControlSize::large, AppControlSize::extraLarge }) {
        for (const QString& title : { QString(), QStringLiteral("显示专注") }) {
            SCOPED_TRACE(int(size));
            AppSwitch toggle(title, size);
            toggle.resize(toggle.sizeHint());
            const QRect track = toggle.trackRect();
            EXPECT_EQ(track.right(), toggle.width() - 1) << title.toStdString();
            if (title.isEmpty())
                EXPECT_EQ(toggle.sizeHint(), AppSwitch::trackSize(size));
            else
                EXPECT_EQ(toggle.height(), std::max(track.height(), toggle.fontMetrics().height()));
        }
    }
}

} // namespace
