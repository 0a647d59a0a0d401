#include "ui/shell/InsightsShortcut.h"
#include "ui/controls/LayoutTabOrder.h"

#include "app/shell/ShellStoreOperations.h"
#include "app/store/AppStore.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/WindowSheetHost.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace InsightsShortcut {

namespace {

// Refreshes the action's state just before a key can reach the window's shortcuts: sheets
// and the gate come and go without a signal of their own.
class Refresher final : public QObject {
public:
    Refresher(QAction* action, MainWindow& window, AppStore& store)
        : QObject(action)
        , m_action(action)
        , m_window(&window)
        , m_store(store)
    {
    }
    void refresh()
    {
        if (m_action && m_window)
            m_action->setEnabled(isAvailable(*m_window, m_store));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the action's own chord needs a fresh state; every other key passes untouched.
        if (event->type() == QEvent::ShortcutOverride && m_action
            && QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()) == m_action->shortcut())
            refresh();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAction> m_action;
    QPointer<MainWindow> m_window;
    AppStore& m_store;
};

} // namespace

bool isAvailable(const MainWindow& window, const AppStore& store)
{
    if (!window.shell() || window.isShowingGate() || window.isShowingOnboarding() || store.isSettingsPresented())
        return false;
    for (const WindowSheetHost* host : window.findChildren<WindowSheetHost*>()) {
        if (host->isVisible())
            return false;
    }
    // An editor over its page's scrim holds the window as a sheet does.
    return LayoutTabOrder::heldAreaIn(&window) == nullptr;
}

QAction* install(MainWindow& window, AppStore& store)
{
    auto* action = new QAction(QStringLiteral("洞察"), &window);
    action->setObjectName(QStringLiteral("insightsAction"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, &window, [&window, &store] {
        if (isAvailable(window, store))
            ShellStoreOperations::selectShellSection(store, ShellSection::insights, store.now(), store.calendar());
    });
    window.addAction(action);
    auto* refresher = new Refresher(action, window, store);
    qApp->installEventFilter(refresher);
    QObject::connect(&store, &AppStore::isSettingsPresentedChanged, refresher, [refresher] { refresher->refresh(); });
    refresher->refresh();
    return action;
}

} // namespace InsightsShortcut
