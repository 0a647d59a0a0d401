#include "ui/settings/SettingsNavigation.h"

#include "app/store/AppStore.h"

#include <QApplication>
#include <QWidget>

namespace SettingsNavigation {

namespace {

// Panels (the top status panel, the quick-capture panel) are tool or popup windows.
bool isPanel(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Tool || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
}

bool canBecomeKey(const QWidget* window)
{
    return window->isEnabled() && !window->testAttribute(Qt::WA_ShowWithoutActivating)
        && !(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

} // namespace

void open(AppStore& store, const std::function<void()>& openMainWindow)
{
    if (openMainWindow)
        openMainWindow();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isWindow() || isPanel(window) || window->windowTitle() != QLatin1String("Pallamo")
            || !canBecomeKey(window))
            continue;
        if (window->isMinimized())
            window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        window->activateWindow();
        break;
    }
    store.selectShellSection(ShellSection::settings, store.now(), store.calendar());
}

} // namespace SettingsNavigation
