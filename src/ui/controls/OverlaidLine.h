#pragma once

#include <QEvent>
#include <QWidget>

// A 1 px line laid over the top or bottom edge of its owner, inside the owner's height and
// above its content, so a band keeps its height with the line drawn on its edge.
class OverlaidLine final : public QWidget {
public:
    OverlaidLine(QWidget* owner, const QColor& color, bool top = false)
        : QWidget(owner)
        , m_top(top)
    {
        setFixedHeight(1);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, color);
        setPalette(colours);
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

private:
    void place()
    {
        const QWidget* owner = parentWidget();
        setGeometry(0, m_top ? 0 : owner->height() - 1, owner->width(), 1);
        raise();
    }

    bool m_top;
};
