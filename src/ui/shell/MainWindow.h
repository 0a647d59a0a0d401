#pragma once

#include <QWidget>

// The application's one window, id "main". The shell fills it later.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* windowId = "main";
    static constexpr int defaultWidth = 1180;
    static constexpr int defaultHeight = 760;

    explicit MainWindow(QWidget* parent = nullptr);
};
