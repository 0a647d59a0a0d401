#pragma once

#include "ui/controls/OutlinedControl.h"

#include "app/weekplan/DurationText.h"

#include <QWidget>

#include <cstdint>

class QLineEdit;
class ShellButton;

// Whole minutes edited in hours: a minus button, a field and a plus button in one rounded
// track. The owner holds the value (setValue) and takes each new one from valueEdited. A
// typed text is read only when the user changed it since the field last showed the value.
class DurationInput : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    struct Range {
        std::int64_t step = 30;
        std::int64_t minimum = 30;
        std::int64_t maximum = 10080;
    };

    DurationInput(Range range, DurationText::UnitStyle style, QWidget* parent = nullptr);

    std::int64_t value() const { return m_value; }
    // From the owner: shown at once unless the user is typing.
    void setValue(std::int64_t minutes);
    QLineEdit* field() const { return m_field; }
    ShellButton* stepButton(bool up) const { return up ? m_plus : m_minus; }
    // Reads the typed text into the value when it was edited.
    void commitEdit();
    void step(bool up);

    void paintOutlinedShape(QPainter& painter) const override;
Q_SIGNALS:
    void valueEdited(std::int64_t minutes);
    // Return in the field, after its text was taken.
    void submitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void write(std::int64_t minutes);
    void showValue();

    Range m_range;
    DurationText::UnitStyle m_style;
    std::int64_t m_value = 60;
    QLineEdit* m_field = nullptr;
    ShellButton* m_minus = nullptr;
    ShellButton* m_plus = nullptr;
};
