#include "ui/onboarding/OnboardingButton.h"
#include "ui/controls/FocusRing.h"

#include "ui/icons/AppIcons.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

OnboardingButton::OnboardingButton(const QString& text, Kind kind, QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    m_padding = kind == Kind::secondary ? 12 : 18;
    setFont(ShellPainting::font(13, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OnboardingButton::setTrailingSymbol(const QString& symbol, int spacing)
{
    m_symbol = symbol;
    m_symbolSpacing = spacing;
    updateGeometry();
    update();
}

void OnboardingButton::setFilledLook(const QColor& fill, const QColor& text, int height, int padding, int fontSize)
{
    m_filledFill = fill;
    m_filledText = text;
    m_height = height;
    m_padding = padding;
    m_fontSize = fontSize;
    setFont(ShellPainting::font(fontSize, QFont::DemiBold));
    updateGeometry();
    update();
}

OnboardingButton::Look OnboardingButton::look(Kind kind, bool enabled, bool pressed)
{
    if (kind == Kind::secondary)
        return { pressed ? AppColor::textPrimary() : AppColor::textMuted(),
            pressed ? AppColor::controlPressed() : QColor(Qt::transparent), QColor(Qt::transparent), 1 };
    QColor border = AppColor::controlBorder();
    border.setAlphaF(pressed && enabled ? 0.9 : 0.65);
    return { enabled ? AppColor::onAction() : AppColor::textFaint(),
        pressed && enabled ? AppColor::actionActive() : AppColor::action(), border,
        enabled ? (pressed ? 0.9 : 1.0) : 0.42 };
}

OnboardingButton::Look OnboardingButton::currentLook() const
{
    if (m_kind == Kind::filled) {
        QColor fill = m_filledFill;
        if (isDown() && m_showsPress)
            fill = fill.darker(115);
        return { m_filledText, fill, QColor(Qt::transparent), isEnabled() ? 1.0 : 0.42 };
    }
    return look(m_kind, isEnabled(), isDown());
}

void OnboardingButton::setContentScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    updateGeometry();
    update();
}

QSize OnboardingButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text()) + 2 * m_padding;
    if (!m_symbol.isEmpty())
        width += m_symbolSpacing + 13;
    if (m_scale == 1)
        return { width, m_height };
    return { int(std::lround(width * m_scale)), int(std::lround(m_height * m_scale)) };
}

void OnboardingButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void OnboardingButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look current = currentLook();
    painter.setOpacity(current.opacity);
    // Laid out at its own size, then drawn at the content scale.
    painter.scale(m_scale, m_scale);
    const QRectF bounds(0, 0, width() / m_scale, height() / m_scale);
    // The fill covers the frame; the outline lies where the shared rule puts it.
    if (current.fill.alpha() > 0)
        ShellPainting::fillRounded(painter, bounds, AppRadius::small, current.fill);
    if (current.border.alpha() > 0)
        ShellPainting::strokeRounded(painter, bounds, AppRadius::small, current.border);
    if (m_showsRing)
        FocusRing::paint(painter, this, bounds, AppRadius::small);
    painter.setFont(font());
    painter.setPen(current.text);
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int symbolWidth = m_symbol.isEmpty() ? 0 : m_symbolSpacing + 13;
    const qreal left = std::floor((bounds.width() - textWidth - symbolWidth) / 2);
    painter.drawText(QRectF(left, 0, textWidth + 2, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (!m_symbol.isEmpty()) {
        const QPixmap symbol = AppIcons::symbol(m_symbol, current.text, 13, devicePixelRatioF() * m_scale);
        painter.drawPixmap(QRectF(left + textWidth + m_symbolSpacing, (bounds.height() - 13) / 2.0, 13, 13), symbol,
            QRectF(QPointF(), QSizeF(symbol.size())));
    }
}
