#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

class NativeNotchView;
class QLabel;
class QLineEdit;
class QPushButton;

// Draws the top panel's surface at the top centre of its own area (the panel's content):
// the outline, its fill and border, the compact status row or the expanded panel with
// its controls. Each control calls one operation through the root view or the store.
class NotchSurfaceWidget : public QWidget {
    Q_OBJECT
public:
    explicit NotchSurfaceWidget(NativeNotchView& view, QWidget* parent = nullptr);

    // The surface's rectangle in this widget (what the root view reported last).
    QRectF surfaceRect() const;
    QSizeF surfaceSize() const;
    // Set by the host when the receipt field asks for the keyboard.
    void setKeyboardRequest(std::function<void(bool)> request) { m_keyboardRequest = std::move(request); }

    QLineEdit* receiptField() const { return m_receiptField; }
    QList<QPushButton*> actionButtons() const;
    QPushButton* button(const QString& text) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void rebuildControls();
    QPushButton* addButton(const QString& text, bool primary, std::function<void()> action);
    double expandedBodyHeight() const;
    double headerHeight() const;
    void layoutControls();

    NativeNotchView& m_view;
    QWidget* m_controls = nullptr;
    QLineEdit* m_receiptField = nullptr;
    QList<QPushButton*> m_buttons;
    int m_builtKey = -1;
    QSizeF m_reported;
    std::function<void(bool)> m_keyboardRequest;
};
