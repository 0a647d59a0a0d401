#include "ui/shell/MainWindow.h"

#include "app/shell/MorningLaunchRoute.h"
#include "ui/account/AccountGatePresentation.h"
#include "ui/icons/AppIcons.h"
#include "ui/shell/AppShellView.h"
#include "ui/style/AppColor.h"

#include <QEvent>
#include <QPalette>
#include <QStackedLayout>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(windowId));
    setWindowTitle(QString::fromLatin1(title));
    setWindowIcon(AppIcons::applicationIcon());
    setMinimumSize(minimumWidth, minimumHeight);
    resize(std::max(defaultWidth, minimumWidth), std::max(defaultHeight, minimumHeight));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColor::canvas());
    palette.setColor(QPalette::WindowText, AppColor::textPrimary());
    palette.setColor(QPalette::Base, AppColor::controlTrack());
    palette.setColor(QPalette::Text, AppColor::textPrimary());
    palette.setColor(QPalette::ToolTipBase, AppColor::raisedSurface());
    palette.setColor(QPalette::ToolTipText, AppColor::textPrimary());
    setPalette(palette);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedLayout;
    layout->addLayout(m_stack);
}

void MainWindow::setShell(AppShellView* shell)
{
    m_shell = shell;
    m_stack->addWidget(shell);
    if (!isShowingGate())
        m_stack->setCurrentWidget(shell);
}

void MainWindow::setGate(QWidget* gate)
{
    m_gate = gate;
    m_stack->addWidget(gate);
}

void MainWindow::showGate(bool shown)
{
    QWidget* target = shown ? m_gate : static_cast<QWidget*>(m_shell);
    if (!target)
        return;
    m_stack->setCurrentWidget(target);
    // The gate asks for less room than the shell.
    if (shown)
        setMinimumSize(
            AccountGatePresentation::minimumWindowWidth, AccountGatePresentation::minimumWindowHeight);
    else
        setMinimumSize(minimumWidth, minimumHeight);
}

bool MainWindow::isShowingGate() const
{
    return m_gate && m_stack->currentWidget() == m_gate;
}

void MainWindow::bringForward()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_hasHandledInitialActivation) {
        m_hasHandledInitialActivation = true;
        if (m_onActivation)
            m_onActivation(true);
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !m_hasHandledInitialActivation)
        return;
    const bool normalLevel = !(windowFlags() & Qt::WindowStaysOnTopHint);
    if (m_onActivation && MorningMainWindowActivationPolicy::isMainWindowActivation(windowTitle(), normalLevel))
        m_onActivation(false);
}
