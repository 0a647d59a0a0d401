// The icon windows carry: the SVG's own renders at the sizes the X11 platform asks of a
// scalable icon, so the window manager gets what it got when every window drew the SVG.
// Under Xvfb (QT_QPA_PLATFORM=xcb) the main window's _NET_WM_ICON is read back.
#include "ui/icons/AppIcons.h"
#include "ui/shell/MainWindow.h"

#include "support/X11Probe.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QResource>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QList<int> windowSizes { 16, 32, 64, 128 };

// What the X11 platform sends of an icon's size: its pixmap as unpremultiplied ARGB.
QImage sent(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QIcon svgIcon()
{
    return QIcon(QStringLiteral(":/icons/app/pallamo.svg"));
}

// No icon theme holds the icon, as on a machine where the program is not installed.
class WithoutThemeIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_empty.isValid());
        m_paths = QIcon::themeSearchPaths();
        QIcon::setThemeSearchPaths({ m_empty.path() });
        ASSERT_TRUE(QIcon::fromTheme(QStringLiteral("app.pallamo.Pallamo")).availableSizes().isEmpty());
    }
    void TearDown() override { QIcon::setThemeSearchPaths(m_paths); }

private:
    QTemporaryDir m_empty;
    QStringList m_paths;
};

using WindowIcon = WithoutThemeIcon;

TEST_F(WindowIcon, CarriesTheSvgsRendersAtTheWindowSystemsSizes)
{
    // A scalable icon has no sizes of its own: the platform draws it at these four for every
    // window it creates. The window icon hands over ready images instead.
    ASSERT_TRUE(svgIcon().availableSizes().isEmpty());
    const QIcon icon = AppIcons::windowIcon();
    QList<int> sizes;
    for (const QSize& size : icon.availableSizes())
        sizes << size.width();
    EXPECT_EQ(sizes, windowSizes);
    for (const int size : windowSizes)
        EXPECT_EQ(QResource(QStringLiteral(":/icons/window/%1.argb32").arg(size)).uncompressedSize(), size * size * 4)
            << "the build's " << size << " pixel render is not in the program";
    // Other sizes (a scaled screen asks them) are the SVG's drawing as before.
    for (const int size : windowSizes + QList<int> { 24, 48, 256 }) {
        const QImage image = sent(icon, size);
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        EXPECT_TRUE(image == sent(svgIcon(), size)) << "the " << size << " pixel render differs from the SVG's";
    }
    const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    EXPECT_TRUE(disabled == svgIcon().pixmap(QSize(32, 32), QIcon::Disabled).toImage());
}

TEST_F(WindowIcon, IsTheMainWindowsAndTheApplicationsIconInTheProgram)
{
    MainWindow window;
    QList<int> sizes;
    for (const QSize& size : window.windowIcon().availableSizes())
        sizes << size.width();
    EXPECT_EQ(sizes, windowSizes);
}

using MainWindowX11Test = WithoutThemeIcon;

TEST_F(MainWindowX11Test, TheWindowManagerGetsTheSvgsRenders)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb)";
    const X11Probe::Connection x;
    ASSERT_TRUE(x.isOpen());
    MainWindow window;
    const auto id = xcb_window_t(window.winId());
    // _NET_WM_ICON: width, height, then that many ARGB pixels, for each size in turn.
    const QList<quint32> data = x.cardinals(id, "_NET_WM_ICON");
    qsizetype at = 0;
    for (const int size : windowSizes) {
        ASSERT_LE(at + 2, data.size()) << "no icon of " << size << " pixels";
        ASSERT_EQ(data[at], quint32(size));
        ASSERT_EQ(data[at + 1], quint32(size));
        at += 2;
        ASSERT_LE(at + size * size, data.size());
        const QImage expected = sent(svgIcon(), size);
        bool same = true;
        for (int row = 0; row < size && same; ++row)
            for (int column = 0; column < size && same; ++column)
                same = data[at + row * size + column] == expected.pixel(column, row);
        EXPECT_TRUE(same) << "the " << size << " pixel icon differs from the SVG's render";
        at += size * size;
    }
    EXPECT_EQ(at, data.size()) << "sizes beyond the four";
}

} // namespace
