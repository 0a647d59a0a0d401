#include "ui/shell/MainWindow.h"

#include "ui/style/AppColor.h"

#include <QPalette>

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(windowId));
    setWindowTitle(QStringLiteral("Pallamo"));
    resize(defaultWidth, defaultHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColor::canvas());
    setPalette(palette);
    setAutoFillBackground(true);
}
