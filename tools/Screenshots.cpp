// Renders the main window in every section, the date navigator's popover, the month
// picker and the quick-capture panel into PNG files, on a temporary database and a fixed
// clock. Meant to run under Xvfb (scripts/screenshots):
//   pallamo_screenshots <output folder>
#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/shell/AppShellView.h"
#include "ui/onboarding/GettingStartedModal.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/shell/CompactDateNavigatorPresentation.h"
#include "ui/shell/GlobalCapturePanelController.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SegmentedDateNavigator.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/ShellPainting.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/TopToolbarView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

void settle(int ms = 150)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool shoot(const QString& folder, const QString& name, const QRect& area)
{
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const bool ok = shot.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

QString sectionFileName(ShellSection section)
{
    switch (section) {
    case ShellSection::zedeRivi:
        return QStringLiteral("time-flow");
    case ShellSection::dayPlan:
        return QStringLiteral("day-plan");
    case ShellSection::focus:
        return QStringLiteral("focus");
    case ShellSection::weeklyFeedback:
        return QStringLiteral("weekly-feedback");
    case ShellSection::weekPlan:
        return QStringLiteral("week-plan");
    case ShellSection::project:
        return QStringLiteral("project");
    case ShellSection::records:
        return QStringLiteral("records");
    default:
        return QStringLiteral("other");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: pallamo_screenshots <output folder>\n", stderr);
        return 2;
    }
    ShellPainting::applyApplicationFont();
    const QString out = arguments[1];
    QDir().mkpath(out);
    QTemporaryDir data;

    const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    const QDateTime now = *calendar.date(2025, 3, 5, 10, 42, 0);
    AppStore::Environment environment;
    environment.openRepository = [&] {
        return std::make_shared<SQLiteZedeRiviRepository>(data.filePath(QStringLiteral("pallamo.sqlite")));
    };
    environment.preferences = PreferenceSuites::inMemory();
    environment.clock = [now] { return now; };
    environment.calendar = [calendar] { return calendar; };
    environment.startsCapture = false;
    AppStore store(environment);

    // A day with one block still recording, so the status bar has something to say.
    TodayZedeRiviViewState day = store.timeline().todayFlow();
    TimeBlock recording;
    recording.id = QUuid::createUuid();
    recording.startAt = now.addSecs(-35 * 60);
    recording.title = QStringLiteral("写周报");
    recording.state = TimeBlockState::recording;
    day.blocks.push_back(recording);
    store.timeline().setTodayFlow(day);

    // The first-shell guide would lie over every picture.
    store.userDefaults().setValue(QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), true);
    MainWindow window;
    auto* shell = new AppShellView(store, ShellPages::standard(), nullptr, &window);
    window.setShell(shell);
    window.move(0, 0);
    window.show();
    settle(400);
    const QRect frame = window.frameGeometry();

    for (const ShellSection section : ShellSections::sidebar) {
        if (section == ShellSection::settings)
            continue;
        store.setSelectedSection(section);
        settle();
        shoot(out, QStringLiteral("section-") + sectionFileName(section), frame);
    }
    store.setSelectedSection(ShellSection::insights);
    settle();
    shoot(out, QStringLiteral("section-insights"), frame);
    store.setIsSettingsPresented(true);
    settle();
    shoot(out, QStringLiteral("section-settings"), frame);
    store.setIsSettingsPresented(false);

    // The time flow with the account popover, then the month picker.
    store.setSelectedSection(ShellSection::zedeRivi);
    settle();
    shell->sidebar()->showAccountPopover();
    settle();
    shoot(out, QStringLiteral("account-popover"), QRect(frame.topLeft(), QSize(480, 260)));
    shell->sidebar()->accountPopover()->hide();
    SegmentedDateNavigator* navigator = shell->toolbar()->navigator();
    navigator->openPicker();
    settle();
    const QRect popup = navigator->pickerPopup()->frameGeometry();
    shoot(out, QStringLiteral("date-popover"), popup.united(navigator->dateButton()->rect().translated(
                                                  navigator->dateButton()->mapToGlobal(QPoint(0, 0)))).adjusted(-24, -24, 24, 24));
    shoot(out, QStringLiteral("month-picker"), popup);
    shoot(out, QStringLiteral("date-popover-window"), frame);
    navigator->closePicker();
    settle();

    // The getting-started guide.
    shell->presentGettingStarted();
    settle(300);
    if (QWidget* sheet = shell->gettingStartedSheet()) {
        shoot(out, QStringLiteral("getting-started"), QRect(sheet->mapToGlobal(QPoint(0, 0)), sheet->size()).adjusted(-8, -8, 8, 8));
        WindowSheetHost::dismiss(sheet);
    }
    settle();

    // The quick-capture panel over the window, for the recording block.
    GlobalCapturePanelController capture(store, store.userDefaults());
    store.setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(recording.id, now));
    settle(400);
    if (capture.panel())
        shoot(out, QStringLiteral("quick-capture"), capture.panel()->frameGeometry().adjusted(-40, -40, 40, 40));
    shoot(out, QStringLiteral("quick-capture-window"), QGuiApplication::primaryScreen()->geometry());
    capture.close();
    return 0;
}
