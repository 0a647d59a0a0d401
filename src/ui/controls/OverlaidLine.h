#pragma once

#include <QEvent>
#include <QPainter>
#include <QWidget>

// A 1 px line laid along one edge of its owner, inside the owner's rectangle and above its
// content, so a band keeps its size with the line drawn on its edge.
class OverlaidLine final : public QWidget {
public:
    OverlaidLine(QWidget* owner, const QColor& color, Qt::Edge edge = Qt::BottomEdge)
        : QWidget(owner)
        , m_edge(edge)
        , m_color(color)
    {
        // Painted, not a palette fill: an owner's style sheet (a line edit's) replaces a child's palette.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        owner->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
            place();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_color);
    }

private:
    void place()
    {
        const QWidget* owner = parentWidget();
        const int w = owner->width();
        const int h = owner->height();
        switch (m_edge) {
        case Qt::TopEdge:
            setGeometry(0, 0, w, 1);
            break;
        case Qt::BottomEdge:
            setGeometry(0, h - 1, w, 1);
            break;
        case Qt::LeftEdge:
            setGeometry(0, 0, 1, h);
            break;
        case Qt::RightEdge:
            setGeometry(w - 1, 0, 1, h);
            break;
        }
        raise();
    }

    Qt::Edge m_edge;
    QColor m_color;
};
