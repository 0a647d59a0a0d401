#pragma once

#include "ui/controls/AppControlSize.h"

#include <QAbstractButton>
#include <QColor>

// The shared on/off switch: the title on the left, a capsule track on the right whose
// knob sits at the end for "on". The caller owns the value: it reads isOn(), sets it with
// setOn() and hears every flip by click or Space through toggled(bool).
class AppSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppSwitch(const QString& title = {}, AppControlSize controlSize = AppControlSize::regular,
        QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }

    AppControlSize controlSize() const { return m_controlSize; }
    void setControlSize(AppControlSize size);
    // The title's colour; textPrimary unless set.
    void setTitleColor(const QColor& color);
    // The track's size at each control size.
    static QSize trackSize(AppControlSize size);
    // Where the track is drawn inside the widget.
    QRect trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppControlSize m_controlSize;
    QColor m_titleColor;
};
