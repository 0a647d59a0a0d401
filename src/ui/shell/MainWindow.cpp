#include "ui/shell/MainWindow.h"

#include "app/shell/MorningLaunchRoute.h"
#include "ui/icons/AppIcons.h"
#include "ui/shell/AppShellView.h"
#include "ui/style/AppColor.h"

#include <QEvent>
#include <QPalette>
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
}

void MainWindow::setShell(AppShellView* shell)
{
    m_shell = shell;
    layout()->addWidget(shell);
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
