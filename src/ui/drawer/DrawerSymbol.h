#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The drawer's controls draw our symbols ("xmark", "cube", "tag", ...) through this: the
// symbol fills the square centred in `rect`, in one colour. An unknown name draws nothing
// and reports false.
namespace DrawerSymbol {

bool paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);

} // namespace DrawerSymbol
