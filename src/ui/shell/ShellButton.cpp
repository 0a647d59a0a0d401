#include "ui/shell/ShellButton.h"
#include "ui/controls/FocusRing.h"

#include "ui/icons/AppIcons.h"
#include "ui/shell/ShellPainting.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

ShellButton::Look ShellButton::plainLook(const QColor& foreground, const QFont& font, const QColor& fill)
{
    Look look;
    look.foreground = foreground;
    look.font = font;
    look.fill = fill;
    return look;
}

ShellButton::ShellButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

ShellButton::ShellButton(const QString& text, const QString& symbol, const Look& look, QWidget* parent)
    : ShellButton(parent)
{
    setText(text);
    m_symbol = symbol;
    setLook(look);
}

void ShellButton::setLook(const Look& look)
{
    // Views restyle their buttons at every refresh; an unchanged look repaints nothing.
    if (m_lookSet && look == m_look)
        return;
    m_lookSet = true;
    m_look = look;
    if (m_look.fixedHeight > 0)
        setFixedHeight(m_look.fixedHeight);
    updateGeometry();
    update();
    updateOutlineBehind(this);
}

void ShellButton::setSymbolTurn(qreal degrees)
{
    if (degrees == m_symbolTurn)
        return;
    m_symbolTurn = degrees;
    update();
}

void ShellButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

QSize ShellButton::sizeHint() const
{
    const QFontMetrics metrics(m_look.font);
    int width = m_look.paddingLeft + m_look.paddingRight;
    const int box = m_look.iconBox > 0 ? m_look.iconBox : m_look.iconSize;
    const bool hasIcon = !m_symbol.isEmpty() && m_look.iconSize > 0;
    if (hasIcon)
        width += box;
    if (!text().isEmpty()) {
        // Rounded up: the whole-pixel advance can fall short of the drawn width and elide a title that fits.
        width += int(std::ceil(QFontMetricsF(m_look.font).horizontalAdvance(text())));
        if (hasIcon)
            width += m_look.spacing;
    }
    const int height = m_look.fixedHeight > 0 ? m_look.fixedHeight
                                              : std::max(metrics.height(), m_look.iconSize) + 2 * m_look.paddingVertical;
    return { width, height };
}

QSize ShellButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return { std::min(hint.width(), m_look.paddingLeft + m_look.paddingRight + std::max(m_look.iconSize, 8)),
        hint.height() };
}

void ShellButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    updateOutlineBehind(this);
    QAbstractButton::enterEvent(event);
}

void ShellButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    updateOutlineBehind(this);
    QAbstractButton::leaveEvent(event);
}

void ShellButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        updateOutlineBehind(this);
    QAbstractButton::changeEvent(event);
}

void ShellButton::paintFrame(QPainter& painter)
{
    const QColor border = shownBorder();
    if (border.isValid() && border.alpha() > 0 && m_look.borderWidth == 1)
        keepOutlineBehind(this);
    const QRectF bounds = rect();
    QColor fill = m_look.fill;
    if (isDown() && m_look.fillPressed.isValid())
        fill = m_look.fillPressed;
    else if (m_hovered && isEnabled() && m_look.fillHover.isValid())
        fill = m_look.fillHover;
    ShellPainting::fillRounded(painter, bounds, m_look.radius, fill);
    ShellPainting::strokeRounded(painter, bounds, m_look.radius, border, m_look.borderWidth);
}

void ShellButton::paintOutlinedShape(QPainter& painter) const
{
    // Only the outline reaches beyond the frame.
    painter.save();
    if (!isEnabled())
        painter.setOpacity(painter.opacity() * m_look.disabledOpacity);
    ShellPainting::strokeRounded(painter, QRectF(rect()), m_look.radius, shownBorder(), m_look.borderWidth);
    painter.restore();
}

void ShellButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(m_look.disabledOpacity);
    const QRectF bounds = rect();
    const bool pressed = isDown();
    paintFrame(painter);
    if (m_look.leadingBar.isValid()) {
        const QRectF bar(0, (bounds.height() - m_look.leadingBarHeight) / 2, 2, m_look.leadingBarHeight);
        ShellPainting::fillRounded(painter, bar, 1, m_look.leadingBar);
    }
    FocusRing::paint(painter, this, bounds, m_look.radius);

    const QColor foreground = pressed && m_look.foregroundPressed.isValid() ? m_look.foregroundPressed : m_look.foreground;
    const QRectF content = bounds.adjusted(m_look.paddingLeft, m_look.paddingVertical, -m_look.paddingRight,
        -m_look.paddingVertical);
    const bool hasIcon = !m_symbol.isEmpty() && m_look.iconSize > 0;
    const int box = m_look.iconBox > 0 ? m_look.iconBox : m_look.iconSize;
    const QFontMetrics metrics(m_look.font);
    const int available = int(content.width()) - (hasIcon ? box + (text().isEmpty() ? 0 : m_look.spacing) : 0);
    const QString shown = text().isEmpty() ? QString() : metrics.elidedText(text(), m_look.elide, std::max(0, available));
    const int textWidth = shown.isEmpty() ? 0 : metrics.horizontalAdvance(shown);
    const int total = (hasIcon ? box : 0) + textWidth + (hasIcon && textWidth > 0 ? m_look.spacing : 0);

    qreal x = content.left();
    if (m_look.alignment & Qt::AlignHCenter)
        x = content.left() + (content.width() - total) / 2;
    else if (m_look.alignment & Qt::AlignRight)
        x = content.right() - total;
    const qreal centreY = content.center().y();

    const auto drawIcon = [&](qreal left) {
        const QColor ink = m_look.symbolColor.isValid() ? m_look.symbolColor : foreground;
        const QPixmap pixmap = AppIcons::symbol(m_symbol, ink, m_look.iconSize, devicePixelRatioF());
        const qreal ix = left + (box - m_look.iconSize) / 2.0;
        const QPointF at(std::round(ix), std::round(centreY - m_look.iconSize / 2.0));
        if (m_symbolTurn == 0) {
            painter.drawPixmap(at, pixmap);
            return;
        }
        const QPointF centre = at + QPointF(m_look.iconSize / 2.0, m_look.iconSize / 2.0);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(centre);
        painter.rotate(m_symbolTurn);
        painter.drawPixmap(QRectF(-m_look.iconSize / 2.0, -m_look.iconSize / 2.0, m_look.iconSize, m_look.iconSize),
            pixmap, QRectF(QPointF(), QSizeF(pixmap.size())));
        painter.restore();
    };
    if (hasIcon && !m_look.iconAfterText) {
        drawIcon(x);
        x += box + (textWidth > 0 ? m_look.spacing : 0);
    }
    if (textWidth > 0) {
        painter.setFont(m_look.font);
        painter.setPen(foreground);
        painter.drawText(QRectF(x, content.top(), textWidth + 1, content.height()), Qt::AlignVCenter | Qt::AlignLeft,
            shown);
        x += textWidth + (hasIcon ? m_look.spacing : 0);
    }
    if (hasIcon && m_look.iconAfterText)
        drawIcon(m_look.iconAtTrailingEdge ? std::max(x, content.right() - box) : x);
}
