#include "ui/drawer/DrawerSymbol.h"

#include "ui/style/AppColor.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace DrawerSymbol {

namespace {

// Every glyph is drawn on a 24 × 24 grid; the painter is scaled to the target square.
using Glyph = std::function<void(QPainter&, const QPen&, const QColor&)>;

void line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void personHead(QPainter& p, qreal cx, qreal cy, qreal r)
{
    p.drawEllipse(QPointF(cx, cy), r, r);
}

void tagOutline(QPainter& p)
{
    QPainterPath path;
    path.moveTo(4, 4);
    path.lineTo(12, 4);
    path.lineTo(20.5, 12.5);
    path.lineTo(12.5, 20.5);
    path.lineTo(4, 12);
    path.closeSubpath();
    p.drawPath(path);
    p.drawEllipse(QPointF(8.5, 8.5), 1.3, 1.3);
}

const std::map<QString, Glyph>& glyphs()
{
    static const std::map<QString, Glyph> table {
        { QStringLiteral("xmark"), [](QPainter& p, const QPen&, const QColor&) {
             line(p, 6, 6, 18, 18);
             line(p, 18, 6, 6, 18);
         } },
        { QStringLiteral("plus"), [](QPainter& p, const QPen&, const QColor&) {
             line(p, 12, 5, 12, 19);
             line(p, 5, 12, 19, 12);
         } },
        { QStringLiteral("checkmark"), [](QPainter& p, const QPen&, const QColor&) {
             QPainterPath path;
             path.moveTo(5, 12.5);
             path.lineTo(10, 17.5);
             path.lineTo(19, 6.5);
             p.drawPath(path);
         } },
        { QStringLiteral("chevron.down"), [](QPainter& p, const QPen&, const QColor&) {
             QPainterPath path;
             path.moveTo(6, 9);
             path.lineTo(12, 15);
             path.lineTo(18, 9);
             p.drawPath(path);
         } },
        { QStringLiteral("cube"), [](QPainter& p, const QPen&, const QColor&) {
             QPainterPath path;
             path.moveTo(12, 3.5);
             path.lineTo(19.5, 7.5);
             path.lineTo(19.5, 16.5);
             path.lineTo(12, 20.5);
             path.lineTo(4.5, 16.5);
             path.lineTo(4.5, 7.5);
             path.closeSubpath();
             p.drawPath(path);
             QPainterPath inner;
             inner.moveTo(4.5, 7.5);
             inner.lineTo(12, 11.5);
             inner.lineTo(19.5, 7.5);
             inner.moveTo(12, 11.5);
             inner.lineTo(12, 20.5);
             p.drawPath(inner);
         } },
        { QStringLiteral("magnifyingglass"), [](QPainter& p, const QPen&, const QColor&) {
             p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
             line(p, 15, 15, 20, 20);
         } },
        { QStringLiteral("tag"), [](QPainter& p, const QPen&, const QColor&) { tagOutline(p); } },
        { QStringLiteral("tag.slash"), [](QPainter& p, const QPen&, const QColor&) {
             tagOutline(p);
             line(p, 3.5, 3.5, 20.5, 20.5);
         } },
        { QStringLiteral("xmark.circle.fill"), [](QPainter& p, const QPen& pen, const QColor& color) {
             p.setPen(Qt::NoPen);
             p.setBrush(color);
             p.drawEllipse(QPointF(12, 12), 9, 9);
             p.setBrush(Qt::NoBrush);
             QPen cut = pen;
             cut.setColor(AppColor::panel());
             p.setPen(cut);
             line(p, 9, 9, 15, 15);
             line(p, 15, 9, 9, 15);
         } },
        { QStringLiteral("tray.and.arrow.down"), [](QPainter& p, const QPen&, const QColor&) {
             QPainterPath tray;
             tray.moveTo(4, 13);
             tray.lineTo(4, 19);
             tray.lineTo(20, 19);
             tray.lineTo(20, 13);
             tray.moveTo(4, 14.5);
             tray.lineTo(9, 14.5);
             tray.lineTo(10, 16);
             tray.lineTo(14, 16);
             tray.lineTo(15, 14.5);
             tray.lineTo(20, 14.5);
             p.drawPath(tray);
             line(p, 12, 3.5, 12, 11.5);
             QPainterPath head;
             head.moveTo(8.5, 8.5);
             head.lineTo(12, 12);
             head.lineTo(15.5, 8.5);
             p.drawPath(head);
         } },
        { QStringLiteral("tray.full"), [](QPainter& p, const QPen&, const QColor&) {
             p.drawRoundedRect(QRectF(4, 5, 16, 14), 2, 2);
             line(p, 4, 13, 9, 13);
             line(p, 15, 13, 20, 13);
             line(p, 9, 13, 10, 15);
             line(p, 15, 13, 14, 15);
             line(p, 10, 15, 14, 15);
             line(p, 8, 8.5, 16, 8.5);
         } },
        { QStringLiteral("chevron.left.forwardslash.chevron.right"), [](QPainter& p, const QPen&, const QColor&) {
             QPainterPath path;
             path.moveTo(8, 7);
             path.lineTo(3.5, 12);
             path.lineTo(8, 17);
             path.moveTo(16, 7);
             path.lineTo(20.5, 12);
             path.lineTo(16, 17);
             p.drawPath(path);
             line(p, 13.5, 5.5, 10.5, 18.5);
         } },
        { QStringLiteral("pencil.and.outline"), [](QPainter& p, const QPen&, const QColor&) {
             QPainterPath pencil;
             pencil.moveTo(15.5, 4.5);
             pencil.lineTo(19.5, 8.5);
             pencil.lineTo(9, 19);
             pencil.lineTo(4.5, 19.5);
             pencil.lineTo(5, 15);
             pencil.closeSubpath();
             p.drawPath(pencil);
             line(p, 13.5, 6.5, 17.5, 10.5);
         } },
        { QStringLiteral("square.and.pencil"), [](QPainter& p, const QPen&, const QColor&) {
             QPainterPath box;
             box.moveTo(11, 5);
             box.lineTo(5, 5);
             box.lineTo(5, 19);
             box.lineTo(19, 19);
             box.lineTo(19, 13);
             p.drawPath(box);
             QPainterPath pencil;
             pencil.moveTo(17, 4);
             pencil.lineTo(20, 7);
             pencil.lineTo(12.5, 14.5);
             pencil.lineTo(9, 15);
             pencil.lineTo(9.5, 11.5);
             pencil.closeSubpath();
             p.drawPath(pencil);
         } },
        { QStringLiteral("calendar"), [](QPainter& p, const QPen&, const QColor&) {
             p.drawRoundedRect(QRectF(4, 5.5, 16, 14), 2.5, 2.5);
             line(p, 4, 10, 20, 10);
             line(p, 8.5, 3.5, 8.5, 7);
             line(p, 15.5, 3.5, 15.5, 7);
         } },
        { QStringLiteral("bubble.left.and.bubble.right"), [](QPainter& p, const QPen&, const QColor&) {
             QPainterPath left;
             left.addRoundedRect(QRectF(3, 4, 12, 9), 3, 3);
             p.drawPath(left);
             line(p, 6, 13, 5, 16);
             QPainterPath right;
             right.moveTo(17, 8.5);
             right.lineTo(19, 8.5);
             right.quadTo(21, 8.5, 21, 10.5);
             right.lineTo(21, 15);
             right.quadTo(21, 17, 19, 17);
             right.lineTo(19, 19.5);
             right.lineTo(16, 17);
             right.lineTo(11, 17);
             right.quadTo(9, 17, 9, 15);
             p.drawPath(right);
         } },
        { QStringLiteral("person"), [](QPainter& p, const QPen&, const QColor&) {
             personHead(p, 12, 8, 3.5);
             QPainterPath body;
             body.moveTo(5, 20);
             body.cubicTo(5, 14, 19, 14, 19, 20);
             p.drawPath(body);
         } },
        { QStringLiteral("person.2"), [](QPainter& p, const QPen&, const QColor&) {
             personHead(p, 9, 8.5, 3);
             QPainterPath body;
             body.moveTo(3, 19.5);
             body.cubicTo(3, 14, 15, 14, 15, 19.5);
             p.drawPath(body);
             personHead(p, 16, 7.5, 2.5);
             QPainterPath back;
             back.moveTo(17, 13);
             back.cubicTo(19.5, 13, 21, 15, 21, 18);
             p.drawPath(back);
         } },
        { QStringLiteral("megaphone"), [](QPainter& p, const QPen&, const QColor&) {
             QPainterPath horn;
             horn.moveTo(4, 10);
             horn.lineTo(8, 10);
             horn.lineTo(18, 5);
             horn.lineTo(18, 19);
             horn.lineTo(8, 14);
             horn.lineTo(4, 14);
             horn.closeSubpath();
             p.drawPath(horn);
             line(p, 8, 14, 9.5, 19);
             line(p, 20.5, 10.5, 20.5, 13.5);
         } },
        { QStringLiteral("play"), [](QPainter& p, const QPen&, const QColor&) {
             QPainterPath path;
             path.moveTo(8, 5);
             path.lineTo(19, 12);
             path.lineTo(8, 19);
             path.closeSubpath();
             p.drawPath(path);
         } },
    };
    return table;
}

} // namespace

bool isKnown(const QString& name)
{
    return glyphs().count(name) > 0;
}

bool paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color, qreal weight)
{
    const auto found = glyphs().find(name);
    if (found == glyphs().end())
        return false;
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return true;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    // The stroke keeps its weight in pixels whatever the size of the glyph.
    QPen pen(color, weight * 24.0 / side, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    found->second(painter, pen, color);
    painter.restore();
    return true;
}

} // namespace DrawerSymbol
