#include "ui/shell/WindowTitleBarView.h"

#include "ui/style/AppColor.h"

#include <QPainter>

WindowTitleBarView::WindowTitleBarView(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WindowTitleBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::canvas());
}
