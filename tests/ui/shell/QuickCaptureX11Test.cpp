// Under Xvfb (QT_QPA_PLATFORM=xcb) with openbox and xdotool: the quick note's panel over a
// real store, keys typed as the desktop delivers them.
#include "ShellStoreFixture.h"

#include "platform/linux/desktop/X11Selections.h"
#include "ui/shell/GlobalCaptureNoteEditor.h"
#include "ui/shell/GlobalCapturePanelController.h"
#include "ui/shell/GlobalCapturePanelLayout.h"
#include "ui/shell/GlobalCapturePanelView.h"
#include "ui/shell/ShellButton.h"

#include "support/X11Probe.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QDir>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using X11Probe::pumpUntil;
using X11Probe::xdotool;

namespace {

// Another window under the panel: one colour, counting the presses that reach it.
class DesktopBelow : public QWidget {
public:
    static inline const QColor colour { 0x4a, 0x7a, 0xa8 };
    int presses = 0;

    DesktopBelow()
        : QWidget(nullptr, Qt::FramelessWindowHint)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Red, green and blue added up at `count` points from `from` on, `step` apart.
std::vector<int> brightnessAlong(const QImage& shot, QPoint from, QPoint step, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i, from += step) {
        const QColor c = shot.pixelColor(from);
        values.push_back(c.red() + c.green() + c.blue());
    }
    return values;
}

// Across the panel's edge, walking from outside towards the card, a shadow only darkens,
// and the step over the edge is no larger than its neighbours': a shadow cut at the edge, or
// two shadows meeting there, shows as a seam.
void expectNoSeam(const QImage& shot, QPoint edge, QPoint inwards, const char* where)
{
    SCOPED_TRACE(where);
    constexpr int reach = 6;
    const std::vector<int> line = brightnessAlong(shot, edge - reach * inwards, inwards, 2 * reach);
    std::string read;
    for (int v : line)
        read += std::to_string(v) + " ";
    int neighbours = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        EXPECT_LE(line[i], line[i - 1] + 1) << "lighter further in: " << read;
        if (i != size_t(reach))
            neighbours = std::max(neighbours, std::abs(line[i] - line[i - 1]));
    }
    EXPECT_LE(std::abs(line[reach] - line[reach - 1]), neighbours + 1) << "a step at the edge: " << read;
}

} // namespace

// Without a compositing manager the window is the panel alone; with one it reaches past the
// panel by its shadow, which darkens the window below around the panel, and a press there
// still reaches the window below. Either way the panel itself stands where it is placed and
// its corner is what is remembered.
TEST(QuickCaptureX11Test, ThePanelCastsAShadowOnlyWhereTheDesktopBlendsAndPressesBesideItPassThrough)
{
    X11_DESKTOP_OR_SKIP(x, wm, "xcompmgr");

    ShellStoreFixture f;
    const TimeBlock recording = f.addBlock(f.now.addSecs(-20 * 60), std::nullopt, TimeBlockState::recording);
    GlobalCapturePanelController capture(*f.store, f.store->userDefaults());
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF visible = screen->availableGeometry();
    DesktopBelow below;
    below.setGeometry(QRect(100, 100, 1080, 820));
    below.show();
    const auto shown = [&](const QPoint& at) { return screen->grabWindow(0).toImage().pixelColor(at); };
    ASSERT_TRUE(pumpUntil([&] { return distance(shown(QPoint(120, 120)), DesktopBelow::colour) <= 3; }, 120000));

    for (const bool compositor : { false, true }) {
        SCOPED_TRACE(compositor ? "with a compositing manager" : "without one");
        QProcess manager;
        if (compositor) {
            manager.start(QStringLiteral("xcompmgr"));
            ASSERT_TRUE(manager.waitForStarted(30000));
            ASSERT_TRUE(pumpUntil([] { return X11Selections::hasOwner("_NET_WM_CM_S0").value_or(false); }, 60000));
        }
        f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(recording.id, f.now));
        GlobalCapturePanel* panel = capture.panel();
        ASSERT_NE(panel, nullptr);
        const xcb_window_t id = xcb_window_t(panel->winId());
        ASSERT_TRUE(pumpUntil([&] { return x.isViewable(id); }, 120000));

        // 580 wide and as high as the note's card wants, from 260 up; centred by its own size.
        const auto placement = [&] {
            const QSize size = panel->panelGeometry().size();
            return QRect(GlobalCapturePanelLayout::centredTopLeft(size, visible).toPoint(), size);
        };
        const auto where = [&] {
            const QRect server = x.frame(id).value_or(QRect());
            const QRect own = panel->panelGeometry();
            return QStringLiteral("on the server %1,%2 %3x%4; the panel %5,%6 %7x%8")
                .arg(server.x()).arg(server.y()).arg(server.width()).arg(server.height())
                .arg(own.x()).arg(own.y()).arg(own.width()).arg(own.height()).toStdString();
        };
        // The window system may still report earlier placements for a moment.
        ASSERT_TRUE(pumpUntil([&] {
            return x.frame(id) == placement().marginsAdded(panel->shadowMargins()) && panel->panelGeometry() == placement();
        }, 60000)) << where();
        const QRect placed = placement();
        EXPECT_EQ(placed.width(), 580);
        EXPECT_GE(placed.height(), 260);
        EXPECT_EQ(panel->castsShadow(), compositor);
        const QMargins margins = panel->shadowMargins();
        if (compositor) {
            EXPECT_GE(std::min({ margins.left(), margins.top(), margins.right() }), 10);
            EXPECT_GT(margins.bottom(), margins.top()) << "the shadow falls downwards";
            EXPECT_EQ(x.inputRegion(id), QRect(QPoint(margins.left(), margins.top()), placed.size()));
        }

        // The card (10 inside the panel) shows; around the panel, the window below, darkened by
        // the shadow only where the desktop blends.
        const QPoint card = placed.center();
        ASSERT_TRUE(pumpUntil([&] { return distance(shown(card), DesktopBelow::colour) > 30; }, 60000));
        const QImage shot = screen->grabWindow(0).toImage();
        if (const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !folder.isEmpty())
            shot.copy(placed.adjusted(-60, -60, 60, 60))
                .save(folder + (compositor ? QStringLiteral("/quick-capture-composited.png") : QStringLiteral("/quick-capture-plain.png")));
        const QColor under = shot.pixelColor(card.x(), placed.bottom() + 5);
        const QColor beside = shot.pixelColor(placed.left() - 4, card.y());
        const QColor far = shot.pixelColor(card.x(), placed.bottom() + 1 + margins.bottom() + 12);
        EXPECT_LE(distance(far, DesktopBelow::colour), 3);
        if (compositor) {
            EXPECT_LT(under.lightness(), DesktopBelow::colour.lightness() - 12) << "a shadow under the panel";
            EXPECT_LT(beside.lightness(), DesktopBelow::colour.lightness() - 4) << "and beside it";
            EXPECT_LT(under.lightness(), beside.lightness()) << "deeper below than beside";
            EXPECT_NE(qGray(shot.pixel(placed.left() - 1, placed.top() + 130)), 0) << "no black at the panel's edge";
            // One soft shadow of the card: nothing marks the panel's square edge or corners.
            expectNoSeam(shot, QPoint(placed.left(), card.y()), QPoint(1, 0), "the left edge beside the card");
            expectNoSeam(shot, QPoint(placed.right(), card.y()), QPoint(-1, 0), "the right edge beside the card");
            expectNoSeam(shot, QPoint(placed.left(), placed.top() + 2), QPoint(1, 0), "the left edge by the top corner");
            expectNoSeam(shot, QPoint(placed.left(), placed.bottom() - 2), QPoint(1, 0), "the left edge by the bottom corner");
            expectNoSeam(shot, QPoint(card.x(), placed.top()), QPoint(0, 1), "the top edge");
            expectNoSeam(shot, QPoint(card.x(), placed.bottom()), QPoint(0, -1), "the bottom edge");
        } else {
            EXPECT_LE(distance(under, DesktopBelow::colour), 3) << "nothing under the panel";
            EXPECT_LE(distance(beside, DesktopBelow::colour), 3);
        }

        // A press in the shadow goes to the window below; the panel stays up.
        const int before = below.presses;
        X11Probe::clickAt(QPoint(card.x(), placed.bottom() + 5));
        EXPECT_TRUE(pumpUntil([&] { return below.presses == before + 1; }, 60000)) << "the press passed through";
        EXPECT_TRUE(f.store->globalCaptureRequest().has_value());

        // Nothing the window system reported meanwhile was taken for the user's move.
        const auto stored = [&] {
            const auto cx = f.store->userDefaults().doubleValue(QString::fromLatin1(GlobalCapturePanelPositionStore::xKey));
            const auto cy = f.store->userDefaults().doubleValue(QString::fromLatin1(GlobalCapturePanelPositionStore::yKey));
            return cx && cy ? std::optional<QPoint>(QPoint(int(*cx), int(*cy))) : std::nullopt;
        };
        EXPECT_FALSE(stored().has_value());
        EXPECT_FALSE(capture.usesRememberedPosition());

        // Dragged by its title, the panel's own corner is remembered (not the window's).
        const QPoint grip = placed.topLeft() + QPoint(60, 32);
        xdotool({ QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()) });
        xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
        for (int step = 1; step <= 5; ++step)
            xdotool({ QStringLiteral("mousemove"), QString::number(grip.x() - 30 * step),
                QString::number(grip.y() - 30 * step) });
        xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
        ASSERT_TRUE(pumpUntil([&] {
            return stored() && *stored() != placed.topLeft() && stored() == panel->panelGeometry().topLeft()
                && x.frame(id) == panel->panelGeometry().marginsAdded(margins);
        }, 60000)) << where();
        const QPoint corner = *stored();
        EXPECT_LT(corner.x(), placed.x() - 60) << "moved with the pointer";
        f.store->setGlobalCaptureRequest(std::nullopt);
        ASSERT_TRUE(pumpUntil([&] { return !x.isViewable(id); }, 60000));
        f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(recording.id, f.now));
        EXPECT_EQ(panel->panelGeometry().topLeft(), corner);
        EXPECT_TRUE(pumpUntil([&] {
            return x.isViewable(id) && x.frame(id) == QRect(corner, panel->panelGeometry().size()).marginsAdded(margins);
        }, 60000)) << where();
        EXPECT_EQ(stored(), corner) << "coming back is no move of the user's";
        f.store->setGlobalCaptureRequest(std::nullopt);
        ASSERT_TRUE(pumpUntil([&] { return !x.isViewable(id); }, 60000));
        f.store->userDefaults().remove(QString::fromLatin1(GlobalCapturePanelPositionStore::xKey));
        f.store->userDefaults().remove(QString::fromLatin1(GlobalCapturePanelPositionStore::yKey));

        if (compositor) {
            manager.terminate();
            manager.waitForFinished(30000);
        }
    }
    capture.close();
    wm.terminate();
    wm.waitForFinished(30000);
}

// Tab, Shift+Tab and Ctrl+Tab leave the note's field for the panel's 关闭 and 保存 and come
// back, typing nothing into it; the note typed before is the one the file keeps.
TEST(QuickCaptureX11Test, TabWalksFromTheNoteToItsButtonsAndBack)
{
    X11_DESKTOP_OR_SKIP(x, wm);

    ShellStoreFixture f;
    const TimeBlock recording = f.addBlock(f.now.addSecs(-20 * 60), std::nullopt, TimeBlockState::recording);
    GlobalCapturePanelController capture(*f.store, f.store->userDefaults());
    f.store->setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(recording.id, f.now));
    ASSERT_TRUE(pumpUntil([&] { return capture.content() && capture.content()->editor(); }));
    GlobalCapturePanelView* view = capture.content();
    QWidget* panel = view->window();
    ASSERT_TRUE(pumpUntil([&] { return x.isViewable(xcb_window_t(panel->winId())); }, 120000));
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(panel->winId()) });
    ASSERT_TRUE(pumpUntil([&] { return view->editor()->hasFocus(); }, 120000));
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("ab") });
    ASSERT_TRUE(pumpUntil([&] { return view->editor()->noteText() == QStringLiteral("ab"); }));

    struct Step {
        const char* keys;
        QWidget* reaches;
    };
    const std::vector<Step> steps {
        { "Tab", view->saveButton() },
        { "shift+Tab", view->editor() },
        { "shift+Tab", view->closeButton() },
        { "Tab", view->editor() },
        { "ctrl+Tab", view->saveButton() },
        { "shift+Tab", view->editor() },
        { "ctrl+shift+Tab", view->closeButton() },
    };
    for (const Step& step : steps) {
        QWidget* before = QApplication::focusWidget();
        xdotool({ QStringLiteral("key"), QString::fromLatin1(step.keys) });
        EXPECT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == step.reaches; }, 10000))
            << step.keys << " from " << (before ? before->accessibleName().toStdString() : "nothing") << " reached "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : "nothing");
    }
    EXPECT_EQ(view->editor()->noteText(), QStringLiteral("ab"));

    capture.close();
    wm.terminate();
    wm.waitForFinished(30000);
}
