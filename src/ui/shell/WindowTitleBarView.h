#pragma once

#include <QWidget>

// The empty strip at the top of the main window that carries the canvas colour into the
// title-bar region.
class WindowTitleBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 36;
    explicit WindowTitleBarView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
