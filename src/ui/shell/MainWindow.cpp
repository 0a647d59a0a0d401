#include "ui/shell/MainWindow.h"

#include <QPalette>

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(windowId));
    setWindowTitle(QStringLiteral("Pallamo"));
    resize(defaultWidth, defaultHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x0B, 0x0F, 0x12)); // canvas
    setPalette(palette);
    setAutoFillBackground(true);
}
