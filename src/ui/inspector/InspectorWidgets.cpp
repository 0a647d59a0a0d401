#include "ui/inspector/InspectorWidgets.h"

#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace InspectorWidgets {

QFont font(int pixelSize, QFont::Weight weight, bool monospaced)
{
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, bool monospaced,
    QWidget* parent)
{
    auto* result = new QLabel(parent);
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    result->setFont(font(pixelSize, weight, monospaced));
    // Inside a button a label would draw with the button's text role.
    result->setForegroundRole(QPalette::WindowText);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    return result;
}

QWidget* rule(const QColor& color, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    return line;
}

QVBoxLayout* vbox(QWidget* owner, int spacing, const QMargins& margins)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QHBoxLayout* hbox(QWidget* owner, int spacing, const QMargins& margins)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

} // namespace InspectorWidgets

ShareBar::ShareBar(double share, QWidget* parent)
    : QWidget(parent)
    , m_share(std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0)
{
    setFixedHeight(3);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShareBar::setShare(double share)
{
    const double clamped = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
    if (clamped == m_share)
        return;
    m_share = clamped;
    update();
}

void ShareBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, 0, width(), height());
    painter.setBrush(AppColor::meterTrack());
    painter.drawRoundedRect(track, height() / 2.0, height() / 2.0);
    if (m_share > 0) {
        painter.setBrush(AppColor::meterFill());
        painter.drawRoundedRect(QRectF(0, 0, width() * m_share, height()), height() / 2.0, height() / 2.0);
    }
}

ColorBar::ColorBar(const QColor& color, int width, int height, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(width, height);
}

void ColorBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(rect()), 1, 1);
}

StatusDot::StatusDot(const QColor& color, int diameter, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(diameter, diameter);
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

SymbolMark::SymbolMark(const QString& name, int side, const QColor& color, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_side(side)
    , m_color(color)
    , m_alignment(alignment)
{
    setObjectName(QStringLiteral("icon:") + name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolMark::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return { m_side + margins.left() + margins.right(), m_side + margins.top() + margins.bottom() };
}

void SymbolMark::paintEvent(QPaintEvent*)
{
    const QRect box = contentsRect();
    const QRect mark = QStyle::alignedRect(layoutDirection(), m_alignment, QSize(m_side, m_side), box);
    QPainter painter(this);
    painter.drawPixmap(mark.topLeft(), AppIcons::symbol(m_name, m_color, m_side, devicePixelRatioF()));
}
