#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/controls/FocusRing.h"
#include "ui/inspector/InspectorWidgets.h"

#include "ui/controls/AppLoadingIndicator.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

InspectorButtonLook inspectorButtonLook(InspectorButtonKind kind, bool flag, bool isEnabled, bool isPressed)
{
    InspectorButtonLook look;
    switch (kind) {
    case InspectorButtonKind::detailAction:
        look.fontPixelSize = AppUIFontSize::body;
        look.verticalPadding = AppSpacing::x1;
        if (flag) {
            look.horizontalPadding = AppSpacing::x4;
            look.foreground = isEnabled ? AppColor::onAction() : AppColor::textFaint();
            look.fill = !isEnabled ? AppColor::tint2() : (isPressed ? AppColor::actionActive() : AppColor::action());
            look.stroke = isEnabled ? AppColor::actionHover() : AppColor::border();
        } else {
            look.horizontalPadding = AppSpacing::x2;
            look.foreground = isEnabled ? AppColor::textMuted() : AppColor::textFaint();
        }
        return look;
    case InspectorButtonKind::structuralIcon:
    case InspectorButtonKind::structuralControl: {
        const bool icon = kind == InspectorButtonKind::structuralIcon;
        look.fontPixelSize = icon ? AppUIFontSize::caption : AppUIFontSize::micro;
        look.horizontalPadding = icon ? 0 : AppSpacing::x2;
        look.foreground = isEnabled ? AppColor::textSecondary() : AppColor::textFaint();
        if (!isEnabled) {
            QColor track = AppColor::controlTrack();
            track.setAlphaF(track.alphaF() * 0.6);
            look.fill = track;
            look.stroke = AppColor::borderSoft();
        } else {
            look.fill = isPressed ? AppColor::controlPressed() : AppColor::controlTrack();
            look.stroke = AppColor::controlBorder();
        }
        return look;
    }
    case InspectorButtonKind::detailTab:
        look.fontPixelSize = AppUIFontSize::micro;
        look.horizontalPadding = AppSpacing::x2;
        look.verticalPadding = AppSpacing::x1;
        look.foreground = flag ? AppColor::textSecondary() : AppColor::textFaint();
        if (flag)
            look.fill = AppColor::selection();
        return look;
    case InspectorButtonKind::close:
        look.fontPixelSize = AppUIFontSize::caption;
        look.fontWeight = QFont::DemiBold;
        look.foreground = AppColor::textMuted();
        look.fill = AppColor::tint2();
        look.stroke = AppColor::border();
        return look;
    }
    return look;
}

InspectorButton::InspectorButton(
    InspectorButtonKind kind, const QString& text, const QString& systemImage, bool flag, QWidget* parent)
    : QPushButton(text, parent)
    , m_kind(kind)
    , m_systemImage(systemImage)
    , m_flag(flag)
{
    setFlat(true);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover, false);
    // A pressed look may change the outline, whose outer half the ancestor paints.
    connect(this, &QAbstractButton::pressed, this, [this] { updateOutlineBehind(this); });
    connect(this, &QAbstractButton::released, this, [this] { updateOutlineBehind(this); });
}

void InspectorButton::setFlag(bool flag)
{
    m_flag = flag;
    update();
    updateOutlineBehind(this);
}

void InspectorButton::setFixedSquare(int side)
{
    m_square = side;
    setFixedSize(side, side);
}

void InspectorButton::setBusy(bool busy)
{
    m_busy = busy;
    if (busy && !m_indicator) {
        m_indicator = new AppLoadingIndicator(AppControlSize::small, this);
        m_indicator->setFixedSize(16, 16);
        m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_indicator->move(glyphOrigin());
        m_indicator->show();
    } else if (!busy && m_indicator) {
        delete m_indicator;
        m_indicator = nullptr;
    }
    updateGeometry();
    update();
}

void InspectorButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    if (m_indicator)
        m_indicator->move(glyphOrigin());
}

// Where the symbol (or the indicator that stands for it) starts: the content is centred.
QPoint InspectorButton::glyphOrigin() const
{
    const InspectorButtonLook look = currentLook();
    QFont f = font();
    f.setPixelSize(look.fontPixelSize);
    f.setWeight(look.fontWeight);
    const QFontMetrics metrics(f);
    const int gap = markGap();
    const int content = 16 + gap + metrics.horizontalAdvance(text()) + capsWidth();
    return { (width() - content) / 2, (height() - 16) / 2 };
}

void InspectorButton::setKeyCaps(const QStringList& caps)
{
    m_caps = caps;
    updateGeometry();
    update();
}

namespace {

QFont capFont(const QFont&)
{
    return InspectorWidgets::font(AppUIFontSize::micro, QFont::DemiBold, true);
}

int capWidth(const QFontMetrics& metrics, const QString& cap)
{
    return std::max(22, metrics.horizontalAdvance(cap) + 10);
}

} // namespace

int InspectorButton::capsWidth() const
{
    if (m_caps.isEmpty())
        return 0;
    const QFontMetrics metrics(capFont(font()));
    int width = AppSpacing::x2;
    for (const QString& cap : m_caps)
        width += capWidth(metrics, cap) + 2;
    return width - 2;
}

// The symbol is drawn at the look's font size. An icon alone sits in a 16-wide frame, as the
// indicator that replaces it while busy, so the button keeps its width.
int InspectorButton::markWidth(const InspectorButtonLook& look) const
{
    const int side = look.fontPixelSize;
    if (m_framedMark)
        return std::max(16, side);
    return text().isEmpty() && m_square == 0 ? std::max(16, side) : side;
}

int InspectorButton::markGap() const
{
    if (text().isEmpty())
        return 0;
    return m_framedMark ? AppSpacing::x2 : AppSpacing::x1 + 2;
}

void InspectorButton::setFramedMark(bool framed)
{
    m_framedMark = framed;
    updateGeometry();
    update();
}

InspectorButtonLook InspectorButton::currentLook() const
{
    return inspectorButtonLook(m_kind, m_flag, isEnabled(), isDown());
}

QSize InspectorButton::sizeHint() const
{
    if (m_square > 0)
        return { m_square, m_square };
    const InspectorButtonLook look = currentLook();
    QFont f = font();
    f.setPixelSize(look.fontPixelSize);
    f.setWeight(look.fontWeight);
    const QFontMetrics metrics(f);
    int width = 0;
    if (m_busy)
        width += 16 + markGap();
    else if (!m_systemImage.isEmpty())
        width += markWidth(look) + markGap();
    width += metrics.horizontalAdvance(text());
    width += capsWidth();
    // Key caps are 22 high and sit inside the padding like the text; the height is the
    // label's and the style's padding (callers fix the merge menu's 28).
    const int content = std::max(metrics.height(), m_caps.isEmpty() ? 0 : 22);
    return { width + 2 * look.horizontalPadding, content + 2 * look.verticalPadding };
}

void InspectorButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        update();
        updateOutlineBehind(this);
    }
    QPushButton::changeEvent(event);
}

void InspectorButton::paintOutlinedShape(QPainter& painter) const
{
    const InspectorButtonLook look = currentLook();
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, look.fill.value_or(QColor()),
        look.stroke.value_or(QColor()));
}

void InspectorButton::paintEvent(QPaintEvent*)
{
    const InspectorButtonLook look = currentLook();
    if (look.stroke)
        keepOutlineBehind(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintOutlinedShape(painter);
    QFont f = font();
    f.setPixelSize(look.fontPixelSize);
    f.setWeight(look.fontWeight);
    painter.setFont(f);
    painter.setPen(look.foreground);
    const QFontMetrics metrics(f);
    const bool hasSymbol = !m_busy && !m_systemImage.isEmpty();
    const bool hasMark = m_busy || hasSymbol;
    const int markWidth = m_busy ? 16 : (hasSymbol ? this->markWidth(look) : 0);
    const int gap = hasMark ? markGap() : 0;
    int contentWidth = markWidth + gap + metrics.horizontalAdvance(text());
    const int trailingWidth = capsWidth();
    int x = (width() - contentWidth - trailingWidth) / 2;
    const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    if (hasMark) {
        if (hasSymbol) {
            const int side = look.fontPixelSize;
            const QPixmap symbol = AppIcons::symbol(m_systemImage, look.foreground, side, devicePixelRatioF());
            painter.drawPixmap(QPoint(x + (markWidth - side) / 2, (height() - side) / 2), symbol);
        }
        x += markWidth + gap;
    }
    painter.drawText(x, baseline, text());
    x += metrics.horizontalAdvance(text());
    if (!m_caps.isEmpty()) {
        // Key caps: each on a raised rounded rectangle at least 22 × 22.
        x += AppSpacing::x2;
        const QFont cf = capFont(font());
        const QFontMetrics capMetrics(cf);
        painter.setFont(cf);
        for (const QString& text : m_caps) {
            const int w = capWidth(capMetrics, text);
            const QRectF cap(x, (height() - 22) / 2.0, w, 22);
            QPainterPath capShape;
            capShape.addRoundedRect(cap, AppRadius::small, AppRadius::small);
            painter.fillPath(capShape, AppColor::raisedSurface());
            painter.setPen(AppColor::textPrimary());
            painter.drawText(cap, Qt::AlignCenter, text);
            x += w + 2;
        }
    }
    FocusRing::paint(painter, this, QRectF(rect()), AppRadius::cornerRadius(AppRadius::small, QRectF(rect())));
}
