#pragma once

#include "ui/shell/BottomStatusBarPresentation.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QHBoxLayout;
class ShellButton;

// The strip across the foot of the main window: whether the system records, is paused or
// runs a focus session, the focus clock, and the one or two actions that fit. It draws
// what it is given and reports which action was pressed.
class BottomStatusBarView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit BottomStatusBarView(Clock clock, QWidget* parent = nullptr);

    void setInput(const BottomStatusBarPresentation::Input& input);
    const BottomStatusBarPresentation::Input& input() const { return m_input; }

    QString leadingText() const;
    QStringList centerTexts() const;
    std::vector<ShellButton*> buttons() const { return m_buttons; }
    bool isClockRunning() const { return m_tick.isActive(); }

Q_SIGNALS:
    void actionTriggered(BottomStatusBarPresentation::Action action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildButtons();
    void updateCenter();
    void placeCenter();

    Clock m_clock;
    BottomStatusBarPresentation::Input m_input;
    std::vector<BottomStatusBarPresentation::Button> m_buttonModels;
    BottomStatusBarPresentation::DotColor m_dot = BottomStatusBarPresentation::DotColor::none;
    QWidget* m_dotSlot = nullptr;
    QLabel* m_leading = nullptr;
    QWidget* m_center = nullptr;
    std::vector<QLabel*> m_centerLabels;
    QHBoxLayout* m_trailing = nullptr;
    std::vector<ShellButton*> m_buttons;
    std::vector<BottomStatusBarPresentation::Action> m_buttonActions;
    QTimer m_tick;
};
