#include "ui/weeklyfeedback/WeeklyFeedbackControls.h"
#include "ui/controls/FocusRing.h"
#include "ui/style/AppEasing.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

class SystemClipboard final : public WeeklyFeedbackClipboard {
public:
    bool setText(const QString& text) override
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        clipboard->clear();
        clipboard->setText(text);
        return true;
    }
};

constexpr int gap = 4;

} // namespace

std::shared_ptr<WeeklyFeedbackClipboard> WeeklyFeedbackClipboard::system() { return std::make_shared<SystemClipboard>(); }

WeeklyFeedbackPlainButton::WeeklyFeedbackPlainButton(
    const QString& symbol, const QString& text, const QColor& color, const QFont& font, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_color(color)
{
    setFont(font);
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    m_symbolSize = std::max(11, font.pixelSize());
}

void WeeklyFeedbackPlainButton::setContent(const QString& symbol, const QString& text, const QColor& color)
{
    m_symbol = symbol;
    m_color = color;
    setText(text);
    updateGeometry();
    update();
}

void WeeklyFeedbackPlainButton::setFixedSide(int width, int height) { setFixedSize(width, height); }

void WeeklyFeedbackPlainButton::setSymbolRotation(qreal degrees)
{
    m_rotation = degrees;
    update();
}

QSize WeeklyFeedbackPlainButton::sizeHint() const
{
    // Its content alone: the keyboard's ring is drawn outside it.
    const QFontMetrics metrics(font());
    int width = 0;
    if (!m_symbol.isEmpty())
        width += m_symbolSize;
    if (!text().isEmpty())
        width += (m_symbol.isEmpty() ? 0 : gap) + metrics.horizontalAdvance(text());
    return { width, std::max(metrics.height(), m_symbolSize) };
}

void WeeklyFeedbackPlainButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color;
    // A plain button: the press changes nothing.
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.4);
    FocusRing::paint(painter, this, QRectF(rect()), 4);
    const QFontMetrics metrics(font());
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const int content = (m_symbol.isEmpty() ? 0 : m_symbolSize) + (textWidth ? textWidth + (m_symbol.isEmpty() ? 0 : gap) : 0);
    int x = text().isEmpty() ? (width() - content) / 2 : 0;
    if (!m_symbol.isEmpty()) {
        const QPixmap pixmap = AppIcons::symbol(m_symbol, color, m_symbolSize, devicePixelRatioF());
        const QRectF target(x, (height() - m_symbolSize) / 2.0, m_symbolSize, m_symbolSize);
        painter.save();
        painter.translate(target.center());
        painter.rotate(m_rotation);
        painter.translate(-target.center());
        painter.drawPixmap(target.toRect(), pixmap);
        painter.restore();
        x += m_symbolSize + gap;
    }
    if (textWidth) {
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

WeeklyFeedbackSwatch::WeeklyFeedbackSwatch(Shape shape, const QColor& color, QSize size, QWidget* parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_color(color)
{
    setFixedSize(size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WeeklyFeedbackSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    if (m_shape == Shape::dot)
        painter.drawEllipse(QRectF(rect()));
    else
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
}

QLabel* WeeklyFeedbackText::label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
    QWidget* parent, bool wraps, bool selectable, bool monospaced)
{
    QLabel* l = DrawerPainting::label(text, pixelSize, weight, color, parent);
    if (monospaced)
        l->setFont(DrawerPainting::font(pixelSize, weight, true));
    l->setWordWrap(wraps);
    if (selectable)
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QEasingCurve WeeklyFeedbackMotion::easeOut()
{
    return AppEasing::easeOut();
}
