// Under Xvfb (QT_QPA_PLATFORM=xcb) with openbox and xdotool: the quick note's panel over a
// real store, keys typed as the desktop delivers them.
#include "ShellStoreFixture.h"

#include "ui/shell/GlobalCaptureNoteEditor.h"
#include "ui/shell/GlobalCapturePanelController.h"
#include "ui/shell/GlobalCapturePanelView.h"
#include "ui/shell/ShellButton.h"

#include "support/X11Probe.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

using X11Probe::pumpUntil;
using X11Probe::xdotool;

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
