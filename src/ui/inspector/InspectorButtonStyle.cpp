#include "ui/inspector/InspectorButtonStyle.h"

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
        look.foreground = AppColor::textMuted();
        look.fill = AppColor::tint2();
        look.stroke = AppColor::border();
        return look;
    }
    return look;
}

QString inspectorGlyph(const QString& systemImage)
{
    static const QHash<QString, QString> glyphs {
        { QStringLiteral("checkmark"), QStringLiteral("✓") },
        { QStringLiteral("xmark"), QStringLiteral("✕") },
        { QStringLiteral("arrow.clockwise"), QStringLiteral("↻") },
        { QStringLiteral("arrow.uturn.backward"), QStringLiteral("↶") },
        { QStringLiteral("text.badge.plus"), QStringLiteral("＋") },
        { QStringLiteral("scissors"), QStringLiteral("✂") },
        { QStringLiteral("arrow.triangle.merge"), QStringLiteral("⤙") },
        { QStringLiteral("arrow.up"), QStringLiteral("↑") },
        { QStringLiteral("arrow.down"), QStringLiteral("↓") },
        { QStringLiteral("gearshape"), QStringLiteral("⚙") },
        { QStringLiteral("chevron.right"), QStringLiteral("›") },
        { QStringLiteral("note.text"), QStringLiteral("≡") },
        { QStringLiteral("square.and.pencil"), QStringLiteral("✎") },
        { QStringLiteral("exclamationmark.circle"), QStringLiteral("ⓘ") },
        { QStringLiteral("app"), QStringLiteral("▢") },
        { QStringLiteral("globe"), QStringLiteral("◍") },
        { QStringLiteral("moon"), QStringLiteral("☾") },
        { QStringLiteral("powersleep"), QStringLiteral("⏾") },
        { QStringLiteral("lock"), QStringLiteral("⚿") },
        { QStringLiteral("viewfinder"), QStringLiteral("⌖") },
        { QStringLiteral("text.viewfinder"), QStringLiteral("⌗") },
    };
    return glyphs.value(systemImage);
}

InspectorButton::InspectorButton(
    InspectorButtonKind kind, const QString& text, const QString& systemImage, bool flag, QWidget* parent)
    : QPushButton(text, parent)
    , m_kind(kind)
    , m_systemImage(systemImage)
    , m_flag(flag)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover, false);
}

void InspectorButton::setFlag(bool flag)
{
    m_flag = flag;
    update();
}

void InspectorButton::setFixedSquare(int side)
{
    m_square = side;
    setFixedSize(side, side);
}

void InspectorButton::setBusy(bool busy)
{
    m_busy = busy;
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
    f.setWeight(QFont::Medium);
    const QFontMetrics metrics(f);
    int width = 0;
    const QString glyph = inspectorGlyph(m_systemImage);
    if (!glyph.isEmpty())
        width += metrics.horizontalAdvance(glyph) + (text().isEmpty() ? 0 : AppSpacing::x1 + 2);
    width += metrics.horizontalAdvance(text());
    if (!m_trailing.isEmpty())
        width += AppSpacing::x2 + static_cast<int>(m_trailing.size()) * 24;
    const int height = std::max(metrics.height() + 2 * look.verticalPadding, m_kind == InspectorButtonKind::structuralControl ? 28 : 26);
    return { width + 2 * look.horizontalPadding, height };
}

void InspectorButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QPushButton::changeEvent(event);
}

void InspectorButton::paintEvent(QPaintEvent*)
{
    const InspectorButtonLook look = currentLook();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    const qreal radius = AppRadius::cornerRadius(AppRadius::small, frame);
    shape.addRoundedRect(frame, radius, radius);
    if (look.fill)
        painter.fillPath(shape, *look.fill);
    if (look.stroke) {
        painter.setPen(QPen(*look.stroke, 1));
        painter.drawPath(shape);
    }
    QFont f = font();
    f.setPixelSize(look.fontPixelSize);
    f.setWeight(QFont::Medium);
    painter.setFont(f);
    painter.setPen(look.foreground);
    const QFontMetrics metrics(f);
    const QString glyph = m_busy ? QStringLiteral("…") : inspectorGlyph(m_systemImage);
    const int gap = glyph.isEmpty() || text().isEmpty() ? 0 : AppSpacing::x1 + 2;
    int contentWidth = (glyph.isEmpty() ? 0 : metrics.horizontalAdvance(glyph)) + gap + metrics.horizontalAdvance(text());
    int trailingWidth = m_trailing.isEmpty() ? 0 : AppSpacing::x2 + static_cast<int>(m_trailing.size()) * 24;
    int x = (width() - contentWidth - trailingWidth) / 2;
    const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    if (!glyph.isEmpty()) {
        painter.drawText(x, baseline, glyph);
        x += metrics.horizontalAdvance(glyph) + gap;
    }
    painter.drawText(x, baseline, text());
    x += metrics.horizontalAdvance(text());
    if (!m_trailing.isEmpty()) {
        // Key caps: each character on a raised rounded square, 22 × 22.
        x += AppSpacing::x2;
        QFont capFont = f;
        capFont.setPixelSize(AppUIFontSize::micro);
        capFont.setWeight(QFont::DemiBold);
        painter.setFont(capFont);
        for (const QChar c : m_trailing) {
            const QRectF cap(x, (height() - 22) / 2.0, 22, 22);
            QPainterPath capShape;
            capShape.addRoundedRect(cap, AppRadius::small, AppRadius::small);
            painter.fillPath(capShape, AppColor::raisedSurface());
            painter.setPen(AppColor::textPrimary());
            painter.drawText(cap, Qt::AlignCenter, QString(c));
            x += 24;
        }
    }
    if (hasFocus()) {
        painter.setPen(QPen(AppColor::controlFocus(), 1));
        painter.drawPath(shape);
    }
}
