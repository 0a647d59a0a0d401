#include "ui/projects/ProjectFilterTab.h"
#include "ui/controls/FocusRing.h"

#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The label's spacing between the name and the count.
constexpr qreal gap = AppSpacing::x2;

} // namespace

ProjectFilterTab::ProjectFilterTab(QWidget* parent)
    : ShellButton(parent)
{
}

void ProjectFilterTab::setParts(const QString& name, int count)
{
    m_name = name;
    m_count = QString::number(count);
    setText(m_name + QLatin1Char(' ') + m_count);
    updateGeometry();
    update();
}

qreal ProjectFilterTab::digitCell(const QFont& font)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

qreal ProjectFilterTab::contentWidth() const
{
    const QFontMetricsF metrics(look().font);
    return metrics.horizontalAdvance(m_name) + gap + digitCell(look().font) * m_count.size();
}

QSize ProjectFilterTab::sizeHint() const
{
    const QSize base = ShellButton::sizeHint();
    return { int(std::ceil(contentWidth())) + look().paddingLeft + look().paddingRight, base.height() };
}

void ProjectFilterTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Look& l = look();
    const QRectF bounds = rect();
    paintFrame(painter);
    FocusRing::paint(painter, this, bounds, l.radius);

    painter.setFont(l.font);
    const QFontMetricsF metrics(l.font);
    qreal x = bounds.left() + (bounds.width() - contentWidth()) / 2;
    const QRectF line(0, bounds.top(), 0, bounds.height());
    painter.setPen(l.foreground);
    const qreal nameWidth = metrics.horizontalAdvance(m_name);
    painter.drawText(QRectF(x, line.top(), nameWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter, m_name);
    x += nameWidth + gap;
    painter.setPen(AppColor::textFaint());
    const qreal cell = digitCell(l.font);
    for (const QChar digit : m_count) {
        painter.drawText(QRectF(x, line.top(), cell, line.height()), Qt::AlignHCenter | Qt::AlignVCenter, QString(digit));
        x += cell;
    }
}
