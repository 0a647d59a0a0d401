#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// Line glyphs for the symbol names the drawer's controls use ("xmark", "cube", "tag", ...),
// drawn with the painter into a square inside `rect` in one colour. An unknown name draws
// nothing and reports false.
namespace DrawerSymbol {

bool paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color, qreal weight = 1.6);
bool isKnown(const QString& name);

} // namespace DrawerSymbol
