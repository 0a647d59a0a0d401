#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class QToolButton;
class QWidget;

// The small pieces every companion view is made of. Text is always plain text.
namespace IvraControls {

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent = nullptr);
void setColor(QLabel* label, const QColor& color);
// A borderless symbol button: the help text is its tooltip and accessible name.
QToolButton* symbolButton(const QString& symbol, const QString& help, int symbolSize, QSize box, const QColor& color,
    std::function<void()> action, QWidget* parent = nullptr);
// A borderless text button in `color`.
QAbstractButton* textButton(
    const QString& text, const QColor& color, std::function<void()> action, QWidget* parent = nullptr);
// A one-pixel line in the soft border colour.
QWidget* divider(QWidget* parent = nullptr);

} // namespace IvraControls
