#include "ui/shell/WindowSheetHost.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct Window {
    QWidget window;
    QPushButton* behind = nullptr;
    int behindClicks = 0;

    Window()
    {
        window.resize(800, 600);
        behind = new QPushButton(QStringLiteral("behind"), &window);
        behind->setGeometry(350, 280, 100, 40);
        QObject::connect(behind, &QPushButton::clicked, [this] { ++behindClicks; });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

QWidget* fixedSheet(int width, int height)
{
    auto* sheet = new QWidget;
    sheet->setFixedSize(width, height);
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(new QLineEdit(sheet));
    column->addWidget(new QLineEdit(sheet));
    return sheet;
}

TEST(WindowSheetHostTest, APlacementIsCentredAndShrunkToTheWindow)
{
    struct Case {
        QSize size;
        QRect area;
        QRect expected;
    };
    const std::vector<Case> cases {
        { { 400, 300 }, { 0, 0, 800, 600 }, { 200, 150, 400, 300 } },
        { { 900, 300 }, { 0, 0, 800, 600 }, { 24, 150, 752, 300 } }, // wider than the window
        { { 400, 700 }, { 0, 0, 800, 600 }, { 200, 24, 400, 552 } }, // taller than the window
        { { 400, 300 }, { 0, 0, 40, 40 },
            { 20, 20, 0, 0 } }, // no room at all: an empty rectangle at the centre
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowSheetHost::placement(c.size, c.area, 24), c.expected)
            << c.size.width() << "x" << c.size.height();
}

TEST(WindowSheetHostTest, TheSheetIsDrawnInsideTheWindowAndTheScrimTakesItsClicks)
{
    Window w;
    QWidget* sheet = fixedSheet(300, 200);
    WindowSheetHost* host = WindowSheetHost::present(w.behind, sheet);
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(sheet->isWindow());
    EXPECT_EQ(sheet->window(), &w.window);
    EXPECT_EQ(host->geometry(), w.window.rect());
    EXPECT_EQ(host->sheetGeometry(), QRect(250, 200, 300, 200));
    EXPECT_EQ(WindowSheetHost::hostFor(sheet->findChild<QLineEdit*>()), host);
    // The button behind lies under the scrim, outside the sheet: a click there is taken.
    QTest::mouseClick(w.behind->window(), Qt::LeftButton, {}, QPoint(360, 440));
    QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(360, 570));
    EXPECT_EQ(w.behindClicks, 0);
    EXPECT_TRUE(host->isVisible());

    w.window.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(host->geometry(), QRect(0, 0, 1000, 700));
    EXPECT_EQ(host->sheetGeometry(), QRect(350, 250, 300, 200));
}

TEST(WindowSheetHostTest, EscapeCloseAndHidingEachDismissOnce)
{
    enum class How { escape, close, dialogReject, dismissCall };
    for (How how : { How::escape, How::close, How::dialogReject, How::dismissCall }) {
        Window w;
        QWidget* sheet = how == How::dialogReject ? new QDialog : fixedSheet(300, 200);
        if (how == How::dialogReject)
            sheet->setFixedSize(300, 200);
        QPointer<WindowSheetHost> host = WindowSheetHost::present(&w.window, sheet);
        QPointer<QWidget> guard = sheet;
        QSignalSpy closed(host.data(), &WindowSheetHost::closed);
        switch (how) {
        case How::escape:
            QTest::keyClick(
                QApplication::focusWidget() ? QApplication::focusWidget() : host.data(), Qt::Key_Escape);
            break;
        case How::close:
            sheet->close();
            break;
        case How::dialogReject:
            static_cast<QDialog*>(sheet)->reject();
            break;
        case How::dismissCall:
            WindowSheetHost::dismiss(sheet);
            WindowSheetHost::dismiss(sheet);
            break;
        }
        EXPECT_EQ(closed.count(), 1) << int(how);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(host.isNull()) << int(how);
        EXPECT_TRUE(guard.isNull()) << int(how);
    }
}

TEST(WindowSheetHostTest, FocusStartsAndStaysInsideTheSheet)
{
    Window w;
    w.behind->setFocus();
    QWidget* sheet = fixedSheet(300, 200);
    WindowSheetHost::present(&w.window, sheet);
    const auto fields = sheet->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 2);
    w.window.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(fields[0]->hasFocus());
    QTest::keyClick(fields[0], Qt::Key_Tab);
    EXPECT_TRUE(fields[1]->hasFocus());
    QTest::keyClick(fields[1], Qt::Key_Tab);
    EXPECT_TRUE(fields[0]->hasFocus()) << "focus left the sheet";
    WindowSheetHost::dismiss(sheet);
    EXPECT_TRUE(w.behind->hasFocus());
}

} // namespace
