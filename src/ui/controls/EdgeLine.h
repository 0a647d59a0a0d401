#pragma once

#include "ui/style/AppColor.h"

#include <QPainter>
#include <QWidget>

// A plain container with a one-pixel soft rule along its top or bottom edge.
class EdgeLine : public QWidget {
public:
    explicit EdgeLine(bool top, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_top(top)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, m_top ? 0 : height() - 1, width(), 1), AppColor::borderSoft());
    }

private:
    bool m_top;
};
