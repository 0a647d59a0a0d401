#pragma once

#include "ui/controls/OutlinedControl.h"

#include "core/settings/SettingsViewState.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

class AppSwitch;
class QHBoxLayout;
class QVBoxLayout;

// The settings page's own small pieces: button styles, section frames and the row family.
// Every text is shown as plain text.

// The page's dark palette and the look of the platform controls it hosts (pickers, spin
// boxes, radio buttons, check boxes, key recorders); sheets outside the page take it too.
void applySettingsLook(QWidget* widget);
// A picker, radio button or check box of the page shows its ring when the keyboard brought
// the focus, not after a click. A radio button or check box needs 4 of room on its sides and 2
// above and below inside its parent for the ring.
void settingsKeyboardRing(QWidget* control);

// A label in the interface font, plain text.
QLabel* settingsLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
    bool wraps = false, QWidget* parent = nullptr);

// The three small button styles: a 32-pixel high rounded shape (radius 5) whose width
// follows the label; primary and secondary react to hover and press, danger to press only.
class SettingsButton : public QAbstractButton, public OutlinedControl {
    Q_OBJECT
public:
    // plain: the label alone (12 regular), no fill or border.
    enum class Role { primary, secondary, danger, plain };
    SettingsButton(const QString& title, Role role, QWidget* parent = nullptr);

    Role role() const { return m_role; }
    void setSymbol(const QString& symbol);
    // The label (symbol and text) centred in a frame of this width, inside the padding.
    void setLabelFrameWidth(int width);
    // The fill for a state, as the style paints it.
    static QColor fill(Role role, bool pressed, bool hovered);
    QSize sizeHint() const override;

    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    Role m_role;
    QString m_symbol;
    int m_labelFrameWidth = 0;
    bool m_hovered = false;
    // How far the hover fill has faded in, 0 to 1.
    qreal m_hoverAmount = 0;
    class QVariantAnimation* m_hoverFade = nullptr;
};

// A filled circle 6 x 6.
class SettingsStatusDot : public QWidget {
    Q_OBJECT
public:
    explicit SettingsStatusDot(const QColor& color, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// A titled section: title and optional note on one line, a line under it, then content.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(
        const QString& title, const std::optional<QString>& note = std::nullopt, QWidget* parent = nullptr);
    QVBoxLayout* content() const { return m_content; }
    void setNote(const std::optional<QString>& note);
    QLabel* noteLabel() const { return m_note; }
    // Adds a row, with a separator before it when one is already there.
    void addRow(QWidget* row);
    // A footer under the rows: its own top line, row insets.
    QWidget* addFooter(QWidget* content);

private:
    QVBoxLayout* m_content = nullptr;
    QLabel* m_note = nullptr;
    int m_rows = 0;
};

// The 1-pixel line between two rows, inset 16 on each side.
class RowSeparator : public QWidget {
    Q_OBJECT
public:
    explicit RowSeparator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A row with a title (and detail) and a switch at the trailing edge.
class ToggleRow : public QWidget {
    Q_OBJECT
public:
    ToggleRow(const QString& title, const std::optional<QString>& detail, QWidget* parent = nullptr);
    AppSwitch* toggle() const { return m_switch; }
    // Shows a value without reporting it.
    void setOn(bool on);
    void setDetail(const QString& detail);
    QLabel* detailLabel() const { return m_detail; }

Q_SIGNALS:
    void toggled(bool on);

private:
    AppSwitch* m_switch = nullptr;
    QLabel* m_detail = nullptr;
};

// A stepper: the two arrows that step a value up and down within a range, nothing else
// (the value is shown beside it). Up and Down keys step too.
class SettingsStepper : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    SettingsStepper(double minimum, double maximum, double step, QWidget* parent = nullptr);
    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double step() const { return m_step; }
    // Kept within the range, on the step; reports a change.
    void setValue(double value);
    void stepUp() { setValue(m_value + m_step); }
    void stepDown() { setValue(m_value - m_step); }
    QSize sizeHint() const override;
    void paintOutlinedShape(QPainter& painter) const override;

Q_SIGNALS:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double m_minimum;
    double m_maximum;
    double m_step;
    double m_value;
};

// "悬停延迟": the delay in seconds, 0.1 to 1.0 in steps of 0.05, shown in the locale.
class NotchHoverDelayRow : public QWidget {
    Q_OBJECT
public:
    explicit NotchHoverDelayRow(QWidget* parent = nullptr);
    SettingsStepper* stepper() const { return m_stepper; }
    QLabel* valueLabel() const { return m_value; }
    void setDelay(double seconds);

Q_SIGNALS:
    void delayChanged(double seconds);

private:
    void showDelay(double seconds);

    QLabel* m_value = nullptr;
    SettingsStepper* m_stepper = nullptr;
};

// A title and a value, the value on one line, shortened in the middle.
class ReadonlyRow : public QWidget {
    Q_OBJECT
public:
    ReadonlyRow(const QString& title, const QString& value, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const;
    // A sentence under the row, wrapped (empty: none).
    void setDetail(const QString& detail);
    QLabel* detailLabel() const { return m_detail; }

private:
    class ElidedLabel* m_value = nullptr;
    QLabel* m_detail = nullptr;
};

// Title (with an optional status dot), detail and a primary small button.
class SettingsActionRow : public QWidget {
    Q_OBJECT
public:
    SettingsActionRow(const QString& title, const QString& detail, const QString& buttonTitle,
        std::optional<QColor> statusColor, std::function<void()> action, QWidget* parent = nullptr);
    SettingsButton* button() const { return m_button; }
    SettingsStatusDot* dot() const { return m_dot; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }

private:
    SettingsButton* m_button = nullptr;
    SettingsStatusDot* m_dot = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
};

// Title, detail and the danger button "清空今日记录…".
class DangerActionRow : public QWidget {
    Q_OBJECT
public:
    DangerActionRow(
        const QString& title, const QString& detail, std::function<void()> action, QWidget* parent = nullptr);
    SettingsButton* button() const { return m_button; }

private:
    SettingsButton* m_button = nullptr;
};

// The leading column: "返回应用" and one row per chapter.
class SettingsCategoryList : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCategoryList(QWidget* parent = nullptr);
    void setSelectedCategory(SettingsCategory category);
    SettingsCategory selectedCategory() const { return m_selected; }
    QAbstractButton* returnButton() const { return m_return; }
    QAbstractButton* rowButton(SettingsCategory category) const;

Q_SIGNALS:
    void navigate(SettingsCategory category);
    void returnToApp();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsCategory m_selected = SettingsCategory::recordingPrivacy;
    QAbstractButton* m_return = nullptr;
    std::vector<class SettingsCategoryRow*> m_rows;
};
