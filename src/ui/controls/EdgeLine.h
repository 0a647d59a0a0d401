#pragma once

#include "ui/style/AppColor.h"

#include <QPainter>
#include <QWidget>

// A plain container with a one-pixel rule (soft unless told) along its top or bottom edge.
class EdgeLine : public QWidget {
public:
    explicit EdgeLine(bool top, QWidget* parent = nullptr)
        : EdgeLine(top, AppColor::borderSoft(), parent)
    {
    }
    EdgeLine(bool top, const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_top(top)
        , m_color(color)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, m_top ? 0 : height() - 1, width(), 1), m_color);
    }

private:
    bool m_top;
    QColor m_color;
};
