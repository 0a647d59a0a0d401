#include "ui/drawer/DrawerPainting.h"

#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

class OneLineLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(area, static_cast<int>(alignment()) | Qt::TextSingleLine,
            fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace

namespace DrawerPainting {

QFont font(int pixelSize, QFont::Weight weight, bool monospaced)
{
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

void setLabelColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    // A label inside a button takes the button's foreground role.
    palette.setColor(QPalette::ButtonText, color);
    label->setPalette(palette);
}

namespace {

QLabel* plainText(QLabel* l, const QString& text, int pixelSize, QFont::Weight weight, const QColor& color)
{
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font(pixelSize, weight));
    setLabelColor(l, color);
    return l;
}

} // namespace

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    return plainText(new QLabel(parent), text, pixelSize, weight, color);
}

QLabel* oneLineLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    QLabel* l = plainText(new OneLineLabel(parent), text, pixelSize, weight, color);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

QPainterPath arrowPopoverPath(const QRect& rect, int arrow, qreal tipX, bool arrowOnTop)
{
    const QRectF body = QRectF(rect).adjusted(0.5, 0.5 + (arrowOnTop ? arrow : 0), -0.5, -0.5 - (arrowOnTop ? 0 : arrow));
    QPainterPath path;
    path.addRoundedRect(body, AppRadius::medium, AppRadius::medium);
    const qreal base = arrowOnTop ? body.top() : body.bottom();
    QPainterPath triangle;
    triangle.moveTo(tipX - arrow, base);
    triangle.lineTo(tipX, arrowOnTop ? base - arrow : base + arrow);
    triangle.lineTo(tipX + arrow, base);
    triangle.closeSubpath();
    return path.united(triangle);
}

void arrowPopover(QPainter& painter, const QRect& rect, int arrow, qreal tipX, bool arrowOnTop, const QColor& fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = arrowPopoverPath(rect, arrow, tipX, arrowOnTop);
    painter.fillPath(path, fill);
    painter.setPen(QPen(AppColor::controlBorder(), 1));
    painter.drawPath(path);
    painter.restore();
}

int textWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

ArrowPlacement arrowPlacement(const QWidget* anchor, QSize size, int gap, bool preferAbove)
{
    const QPoint anchorTopLeft = anchor->mapToGlobal(QPoint(0, 0));
    const int below = anchorTopLeft.y() + anchor->height() + gap;
    const int above = anchorTopLeft.y() - size.height() - gap;
    ArrowPlacement placement;
    placement.arrowOnTop = !preferAbove;
    placement.at = QPoint(anchorTopLeft.x() + (anchor->width() - size.width()) / 2, preferAbove ? above : below);
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        placement.at.setX(std::clamp(placement.at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        if (preferAbove && above < area.top()) {
            placement.arrowOnTop = true;
            placement.at.setY(below);
        } else if (!preferAbove && below + size.height() > area.bottom() + 1 && above >= area.top()) {
            placement.arrowOnTop = false;
            placement.at.setY(above);
        }
    }
    placement.tipX = anchorTopLeft.x() + anchor->width() / 2.0 - placement.at.x();
    return placement;
}

void roundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& stroke,
    qreal strokeWidth, OutlineStroke::Lie lie)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal rr = AppRadius::cornerRadius(radius, rect);
    // The fill covers the whole shape; the line lies over its edge.
    if (fill.isValid() && fill.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(rect, rr, rr);
        painter.fillPath(path, fill);
    }
    if (stroke.isValid() && stroke.alpha() > 0) {
        const QRectF line = OutlineStroke::strokeRect(painter, rect, strokeWidth, lie);
        const qreal lr = OutlineStroke::strokeRadius(rr, rect, line);
        QPainterPath path;
        path.addRoundedRect(line, lr, lr);
        painter.setPen(QPen(stroke, strokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

QWidget* hairline(const QColor& color, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setFixedHeight(1);
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color);
    w->setPalette(palette);
    return w;
}

void setScrollContent(QScrollArea* scroll, QWidget* content)
{
    scroll->setWidget(content);
    // setWidget() turns the content's background on; the panel shows through instead.
    content->setAutoFillBackground(false);
}

QScrollArea* scrollArea(QWidget* parent, bool showsIndicators)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Tab goes to what the area holds (the area still scrolls to it); the area itself has
    // nothing to say. An area that is read by keyboard takes focus back where it is made.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(showsIndicators ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,0.14); border-radius: 2px; min-height: 24px; }"
        "QScrollBar::handle:vertical:hover { background: rgba(255,255,255,0.24); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    return scroll;
}

} // namespace DrawerPainting
