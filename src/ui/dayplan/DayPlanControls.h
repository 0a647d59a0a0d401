#pragma once

#include "ui/controls/OutlinedControl.h"
#include "ui/controls/BlurredShadow.h"
#include "ui/shell/ShellButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <optional>

class QLabel;

// Small shared pieces of the day plan's widgets.
namespace DayPlanControls {

// A square symbol button whose whole frame takes clicks; the symbol is `iconSize` pixels, by
// default the body size, 13, that a symbol takes when nothing gives it another.
ShellButton* iconButton(const QString& symbol, const QString& help, int side, const QColor& foreground,
    const QColor& fill, QWidget* parent, int iconSize = 13);
// A filled circle of `diameter` in `color`.
QWidget* dot(const QColor& color, int diameter, QWidget* parent);
// A filled rounded bar `width` wide in a project's `color`, hidden from assistive tools.
QWidget* colorBar(const QColor& color, int width, qreal radius, QWidget* parent);
// The reserved state of the planning context: a faint centred text between two hairlines.
QWidget* reservedState(const QString& text, QWidget* parent);
// The text with each short clause (up to six characters between punctuation marks) held
// together by word joiners, so that a wrapped sentence never leaves "取。" alone on a line.
QString withShortClausesWhole(const QString& text);
// What follows the pointer while a todo or goal is dragged: a rounded card with the project's
// colour bar and the title, over a second line (the project's name) when one is given.
QPixmap dragPreview(QSize size, const QColor& bar, const QString& title, const QString& detail = {});
// The same card casting the dragged card's shadow (shadowStrong, radius 12, 8 down): a
// larger picture whose card lies at `shadowedCardAt`, so a hot spot on the card moves by it.
inline constexpr QPoint shadowedCardAt { 20, 20 };
QPixmap shadowedDragPreview(QSize size, const QColor& bar, const QString& title, const QString& detail = {});

} // namespace DayPlanControls

// A button made of the widgets in its layout; it paints nothing of its own.
class DayPlanClickableArea : public QAbstractButton {
public:
    explicit DayPlanClickableArea(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A rounded card that paints its fill, an optional outline and a soft shadow.
class DayPlanCard : public QFrame, public OutlinedControl {
public:
    DayPlanCard(QColor fill, QColor outline, int radius, int shadowBlur, QWidget* parent = nullptr);
    void setFill(const QColor& fill);
    // Casts a shadow of `radius` moved `offsetY` down in `color` (taking the place of any
    // other effect); a radius of 0 casts none.
    void setShadow(int radius, double offsetY, const QColor& color);
    // Casts the shadow last set again, after another effect took its place.
    void restoreShadow() { setShadow(m_shadow, m_shadowOffset, m_shadowColor); }
    // The shadow it casts at rest, for an effect that draws the card in its place; none when
    // it casts none.
    std::optional<BlurredShadow::Look> shadowLook() const;
    int cornerRadius() const { return m_radius; }

    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_outline;
    int m_radius;
    int m_shadow;
    double m_shadowOffset = 0;
    QColor m_shadowColor;
};
