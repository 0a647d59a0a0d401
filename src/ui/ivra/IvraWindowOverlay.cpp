#include "ui/ivra/IvraWindowOverlay.h"

#include "ui/ivra/IvraArtwork.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

QColor mixed(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// A soft shadow under `shape`: layered, fading copies grown by up to `blur`.
void paintShadow(QPainter& painter, const QPainterPath& shape, qreal blur, QPointF offset)
{
    const QColor base = AppColor::shadow();
    const int layers = 6;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = layers; i >= 1; --i) {
        const qreal grow = blur * i / layers / 2;
        QColor c = base;
        c.setAlphaF(base.alphaF() / layers);
        painter.setBrush(c);
        QPainterPathStroker stroker;
        stroker.setWidth(grow * 2);
        stroker.setJoinStyle(Qt::RoundJoin);
        painter.drawPath((shape + stroker.createStroke(shape)).translated(offset));
    }
    painter.restore();
}

} // namespace

IvraEdgeRecallButton::IvraEdgeRecallButton(QString helpText, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_action(std::move(action))
{
    setFixedSize(boxWidth, boxHeight);
    setToolTip(helpText);
    setAccessibleName(helpText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, true);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The tab may stay on screen after the action; it is drawn narrow again.
        if (m_animation)
            m_animation->stop();
        m_hovered = false;
        m_progress = 0;
        update();
        if (m_action)
            m_action();
    });
}

void IvraEdgeRecallButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void IvraEdgeRecallButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void IvraEdgeRecallButton::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_animation = IvraMotion::run(this, m_animation, m_progress, hovered ? 1.0 : 0.0, 180, [this](qreal p) {
        m_progress = p;
        update();
    });
}

void IvraEdgeRecallButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal h = m_progress;
    const qreal width = visibleTabWidth();
    // Square on the window's side, rounded on the other.
    const qreal r = AppRadius::small;
    QPainterPath tab;
    tab.moveTo(0, 0);
    tab.lineTo(width - r, 0);
    tab.quadTo(width, 0, width, r);
    tab.lineTo(width, boxHeight - r);
    tab.quadTo(width, boxHeight, width - r, boxHeight);
    tab.lineTo(0, boxHeight);
    tab.closeSubpath();

    painter.setPen(Qt::NoPen);
    painter.setBrush(mixed(AppColor::controlTrack(), AppColor::actionActive(), h));
    painter.drawPath(tab);
    painter.save();
    painter.setClipPath(tab);
    const QRectF figure(-30 + 10 * h, (boxHeight - 76) / 2.0 + 2, 76, 76);
    IvraArtwork::paintSpeakerMark(painter, figure, Qt::AlignCenter, 0.82 + 0.18 * h);
    const qreal line = signalLineHeight();
    const QRectF signal(0, (boxHeight - line) / 2, 2, line);
    QColor glow = AppColor::temporalSignal();
    const qreal glowAlpha = 0.28 + 0.14 * h;
    const qreal blur = 5 + 2 * h;
    for (int i = 4; i >= 1; --i) {
        glow.setAlphaF(glowAlpha / 4);
        painter.setBrush(glow);
        const qreal grow = blur * i / 4;
        painter.drawRoundedRect(signal.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), 1 + grow / 2, 1 + grow / 2);
    }
    painter.setBrush(mixed(AppColor::temporalSignalMuted(), AppColor::temporalSignal(), h));
    painter.drawRoundedRect(signal, 1, 1);
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(hasFocus() ? AppColor::controlFocus() : AppColor::controlBorder(), 1));
    painter.drawPath(tab.translated(-0.5, 0.5));
}

IvraSpeechBubble::IvraSpeechBubble(QWidget* content, const QString& accessibilityLabel, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    setAccessibleName(accessibilityLabel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin + AppSpacing::x4, margin + AppSpacing::x3, margin + AppSpacing::x2,
        margin + AppSpacing::x3);
    layout->setSpacing(0);
    if (content) {
        content->setParent(this);
        layout->addWidget(content, 0, Qt::AlignVCenter);
    }
    setFixedWidth(cardWidth + 2 * margin);
    setMinimumHeight(minimumCardHeight + 2 * margin);
}

QRect IvraSpeechBubble::cardRect() const
{
    return rect().adjusted(margin, margin, -margin, -margin);
}

void IvraSpeechBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, AppRadius::small, AppRadius::small);
    // The tail: tip 8 left of the card, base 1 inside its edge.
    const QRectF tail(card.left() - 8, card.center().y() - 5.5, 9, 11);
    QPainterPath tailPath;
    tailPath.moveTo(tail.right(), tail.top());
    tailPath.lineTo(tail.left(), tail.center().y());
    tailPath.lineTo(tail.right(), tail.bottom());
    tailPath.closeSubpath();
    paintShadow(painter, shape + tailPath, AppRadius::large, QPointF(0, AppSpacing::x1));
    painter.setPen(QPen(AppColor::selectionBorder(), 1));
    painter.setBrush(AppColor::raisedSurface());
    painter.drawPath(shape);
    painter.setPen(Qt::NoPen);
    painter.drawPath(tailPath);
}

IvraFigureBox::IvraFigureBox(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(108, 120);
    setAccessibleName(QString());
}

void IvraFigureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    IvraArtwork::paintSpeakerMark(painter, QRectF(rect()), Qt::AlignBottom | Qt::AlignHCenter);
}

IvraWindowOverlay::IvraWindowOverlay(bool isExpanded, QString recallHelpText, std::function<void()> recall,
    QString accessibilityLabel, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_isExpanded(isExpanded)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    if (!isExpanded) {
        if (content)
            content->deleteLater();
        m_recallButton = new IvraEdgeRecallButton(std::move(recallHelpText), std::move(recall), this);
        row->addWidget(m_recallButton, 0, Qt::AlignLeft | Qt::AlignBottom);
        return;
    }
    // The bubble's widget carries a margin for its tail and shadow; the spacing and the
    // 40 above the figure's foot are counted from the card itself.
    row->setSpacing(AppSpacing::x6 - IvraSpeechBubble::margin);
    m_figure = new IvraFigureBox(this);
    row->addWidget(m_figure, 0, Qt::AlignBottom);
    auto* bubbleColumn = new QVBoxLayout;
    bubbleColumn->setContentsMargins(0, 0, 0, 40 - IvraSpeechBubble::margin);
    m_bubble = new IvraSpeechBubble(content, accessibilityLabel, this);
    bubbleColumn->addWidget(m_bubble, 0, Qt::AlignBottom);
    row->addLayout(bubbleColumn);
    row->addStretch(1);
}

QRegion IvraWindowOverlay::shapes() const
{
    if (m_recallButton)
        return QRegion(m_recallButton->geometry());
    QRegion region(m_figure->geometry());
    region += QRegion(m_bubble->geometry().adjusted(IvraSpeechBubble::margin - 8, IvraSpeechBubble::margin,
        -IvraSpeechBubble::margin, -IvraSpeechBubble::margin));
    return region;
}
