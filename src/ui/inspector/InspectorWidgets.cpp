#include "ui/inspector/InspectorWidgets.h"
#include "ui/controls/PaintedAccessibility.h"

#include "ui/controls/ShownTextFit.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>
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

ClampedTextLabel::ClampedTextLabel(const QString& text, const QFont& font, const QColor& color, int maxLines,
    Elide elide, qreal lineSpacing, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_maxLines(std::max(1, maxLines))
    , m_elide(elide)
    , m_lineSpacing(lineSpacing)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Read as the label it stands for, the whole text even where the lines cut it.
    PaintedAccessibility::setRole(this, QAccessible::StaticText);
    setAccessibleName(text);
}

QStringList ClampedTextLabel::visibleLines(int width) const
{
    if (width <= 0)
        return {};
    if (width == m_linesWidth)
        return m_lines;
    m_lines = clampedLines(m_text, font(), width, m_maxLines, m_elide);
    m_linesWidth = width;
    return m_lines;
}

QStringList ClampedTextLabel::clampedLines(const QString& fullText, const QFont& font, int width, int maxLines, Elide elide)
{
    if (width <= 0)
        return {};
    maxLines = std::max(1, maxLines);
    QStringList lines;
    const QFontMetrics metrics(font);
    const QFontMetricsF exact(font);
    // Only what the lines can show is laid out: a title of any length costs an ordinary one's.
    if (maxLines == 1) {
        // One line: its breaks are spaces, and a cut middle keeps the text's own end.
        lines << ShownTextFit::elided(metrics, fullText, elide == Elide::middle ? Qt::ElideMiddle : Qt::ElideRight, width);
    } else {
        const QString shown = ShownTextFit::cut(exact, fullText, width, maxLines);
        // A text layout breaks lines only at line separators.
        QString text = shown;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QPair<int, int>> ranges;
        while (ranges.size() <= maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            ranges.append({ line.textStart(), line.textLength() });
        }
        layout.endLayout();
        for (int i = 0; i < ranges.size() && i < maxLines; ++i) {
            const bool last = i == maxLines - 1 && ranges.size() > maxLines;
            QString piece = text.mid(ranges[i].first, ranges[i].second);
            while (piece.endsWith(QChar::LineSeparator))
                piece.chop(1);
            if (last) {
                // The rest of the text folded into the last line, cut at its end.
                const QString rest = shown.mid(ranges[i].first).replace(QLatin1Char('\n'), QLatin1Char(' '));
                piece = metrics.elidedText(rest, Qt::ElideRight, width);
            }
            lines << piece;
        }
    }
    return lines;
}

int ClampedTextLabel::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    const int count = std::max<qsizetype>(1, visibleLines(std::max(1, width)).size());
    return static_cast<int>(std::ceil(count * metrics.height() + (count - 1) * m_lineSpacing));
}

QSize ClampedTextLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = std::min(320, metrics.horizontalAdvance(ShownTextFit::cut(QFontMetricsF(font()), m_text, 320, 1)) + 2);
    return { width, heightForWidth(width) };
}

QSize ClampedTextLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return { 20, metrics.height() };
}

void ClampedTextLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        m_linesWidth = -1;
    QWidget::changeEvent(event);
}

void ClampedTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color);
    const QFontMetrics metrics(font());
    qreal y = metrics.ascent();
    for (const QString& line : visibleLines(width())) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.height() + m_lineSpacing;
    }
}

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
