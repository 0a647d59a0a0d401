#include "ui/ivra/IvraWindowOverlay.h"
#include "ui/controls/BlurredShadow.h"
#include "ui/controls/FocusRing.h"
#include "ui/drawer/DrawerPainting.h"

#include "ui/ivra/IvraArtwork.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

QColor mixed(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace

IvraEdgeRecallButton::IvraEdgeRecallButton(QString helpText, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_action(std::move(action))
{
    setFixedSize(boxWidth, boxHeight);
    setToolTip(helpText);
    setAccessibleName(helpText);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, true);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The tab may stay on screen after the action; it is drawn narrow again.
        if (m_animation)
            m_animation->stop();
        m_hovered = false;
        m_progress = 0;
        update();
        Q_EMIT shapeChanged();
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
        Q_EMIT shapeChanged();
    });
}

QPainterPath IvraEdgeRecallButton::tabShape(qreal width)
{
    const qreal r = AppRadius::small;
    QPainterPath tab;
    tab.moveTo(0, 0);
    tab.lineTo(width - r, 0);
    tab.quadTo(width, 0, width, r);
    tab.lineTo(width, boxHeight - r);
    tab.quadTo(width, boxHeight, width - r, boxHeight);
    tab.lineTo(0, boxHeight);
    tab.closeSubpath();
    return tab;
}

IvraDropShadow IvraEdgeRecallButton::dropShadow() const
{
    // Whole points: the blur hides the difference, and the hover animation then needs
    // only the widths between 26 and 42 blurred.
    return { tabShape(std::round(visibleTabWidth())), 10, QPointF(0, 4) };
}

void IvraEdgeRecallButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal h = m_progress;
    const QPainterPath tab = tabShape(visibleTabWidth());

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
    glow.setAlphaF(glowAlpha);
    BlurredShadow::paintRounded(painter, signal, 1, BlurredShadow::Look { glow, blur, QPointF() });
    painter.setBrush(mixed(AppColor::temporalSignalMuted(), AppColor::temporalSignal(), h));
    painter.drawRoundedRect(signal, 1, 1);
    painter.restore();
    // The stroke is centred on the outline and clipped with everything else to the tab: its
    // inner half shows, along the leading and bottom edges too.
    QPainterPathStroker stroker;
    stroker.setWidth(1);
    painter.fillPath(stroker.createStroke(tab).intersected(tab), AppColor::controlBorder());
    if (FocusRing::shows(this)) {
        // Inside the tab, whose flat side lies on the window's edge: a ring on the outline
        // itself was half cut away there and along the top and bottom.
        const qreal inset = FocusRing::width / 2;
        const QRectF box(inset, inset, visibleTabWidth() - 2 * inset, boxHeight - 2 * inset);
        const qreal r = AppRadius::small;
        QPainterPath ring;
        ring.moveTo(box.left(), box.top());
        ring.lineTo(box.right() - r, box.top());
        ring.quadTo(box.right(), box.top(), box.right(), box.top() + r);
        ring.lineTo(box.right(), box.bottom() - r);
        ring.quadTo(box.right(), box.bottom(), box.right() - r, box.bottom());
        ring.lineTo(box.left(), box.bottom());
        ring.closeSubpath();
        painter.setPen(QPen(FocusRing::color(), FocusRing::width));
        painter.drawPath(ring);
    }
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

namespace {

struct BubblePaths {
    QPainterPath card;
    QPainterPath tail;
};

BubblePaths bubblePaths(const QRect& cardRect)
{
    const QRectF card(cardRect);
    BubblePaths paths;
    paths.card.addRoundedRect(card, AppRadius::small, AppRadius::small);
    // The tail: tip 8 left of the card, base 1 inside its edge.
    const QRectF tail(card.left() - 8, card.center().y() - 5.5, 9, 11);
    paths.tail.moveTo(tail.right(), tail.top());
    paths.tail.lineTo(tail.left(), tail.center().y());
    paths.tail.lineTo(tail.right(), tail.bottom());
    paths.tail.closeSubpath();
    return paths;
}

} // namespace

QPainterPath IvraSpeechBubble::outline() const
{
    const BubblePaths paths = bubblePaths(cardRect());
    return paths.card.united(paths.tail);
}

IvraDropShadow IvraSpeechBubble::dropShadow() const
{
    return { outline(), AppRadius::large, QPointF(0, AppSpacing::x1) };
}

void IvraSpeechBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const BubblePaths paths = bubblePaths(cardRect());
    DrawerPainting::roundedRect(
        painter, QRectF(cardRect()), AppRadius::small, AppColor::raisedSurface(), AppColor::selectionBorder());
    // Filled over the border, so bubble and tail read as one shape.
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColor::raisedSurface());
    painter.drawPath(paths.tail);
}

IvraWindowOverlay::IvraWindowOverlay(bool isExpanded, QString recallHelpText, std::function<void()> recall,
    QString accessibilityLabel, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_isExpanded(isExpanded)
    , m_expansion(isExpanded ? 1 : 0)
{
    // Both forms are kept, so a switch can fade one over the other.
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    m_row = new QWidget(this);
    frame->addWidget(m_row);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    // The bubble's widget carries a margin for its tail and shadow; the spacing and the
    // 40 above the figure's foot are counted from the card itself.
    // The figure's box is room the row keeps (a layout adds no spacing beside such room).
    row->setSpacing(0);
    row->addItem(new QSpacerItem(figureSize.width() + AppSpacing::x6 - IvraSpeechBubble::margin, figureSize.height(),
        QSizePolicy::Fixed, QSizePolicy::Fixed));
    auto* bubbleColumn = new QVBoxLayout;
    bubbleColumn->setContentsMargins(0, 0, 0, 40 - IvraSpeechBubble::margin);
    m_bubble = new IvraSpeechBubble(content, accessibilityLabel, m_row);
    bubbleColumn->addWidget(m_bubble, 0, Qt::AlignBottom);
    row->addLayout(bubbleColumn);
    row->addStretch(1);
    m_recallButton = new IvraEdgeRecallButton(std::move(recallHelpText), std::move(recall), this);
    connect(m_recallButton, &IvraEdgeRecallButton::shapeChanged, this, &IvraWindowOverlay::shapeChanged);
    applyExpansion(m_expansion);
}

void IvraWindowOverlay::setExpanded(bool expanded)
{
    if (m_isExpanded == expanded)
        return;
    m_isExpanded = expanded;
    updateGeometry();
    m_animation = IvraMotion::run(
        this, m_animation, m_expansion, expanded ? 1.0 : 0.0, 160, [this](qreal p) { applyExpansion(p); });
}

void IvraWindowOverlay::applyExpansion(qreal expansion)
{
    m_expansion = expansion;
    const bool rowShown = expansion > 0;
    const bool tabShown = expansion < 1;
    m_row->setVisible(rowShown);
    m_recallButton->setVisible(tabShown);
    // The form that is going can no longer be clicked or focused.
    m_row->setEnabled(m_isExpanded);
    m_recallButton->setEnabled(!m_isExpanded);
    const auto fade = [](QWidget* widget, qreal opacity) {
        if (opacity >= 1) {
            widget->setGraphicsEffect(nullptr);
            return;
        }
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(widget);
            widget->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    };
    fade(m_row, expansion);
    fade(m_recallButton, 1 - expansion);
    if (expansion <= 0 || expansion >= 1)
        updateGeometry();
    arrange();
    update();
    Q_EMIT shapeChanged();
}

int IvraWindowOverlay::rowOffset() const
{
    // The row rises from the bottom edge: its whole height below the foot at the start.
    return int(std::round((1 - m_expansion) * height()));
}

void IvraWindowOverlay::arrange()
{
    // The layout places the row at rest; on its way it is moved down from there.
    if (!m_row->isHidden())
        m_row->move(0, rowOffset());
    m_recallButton->move(0, height() - IvraEdgeRecallButton::boxHeight);
}

void IvraWindowOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

QSize IvraWindowOverlay::sizeHint() const
{
    // The row (laid out, so its bubble grows with its text) keeps its room while it leaves.
    if (!m_row->isHidden())
        return QWidget::sizeHint();
    return m_recallButton->sizeHint();
}

QSize IvraWindowOverlay::minimumSizeHint() const
{
    if (!m_row->isHidden())
        return QWidget::minimumSizeHint();
    return m_recallButton->sizeHint();
}

QRect IvraWindowOverlay::figureRect() const
{
    if (m_expansion <= 0)
        return {};
    // First in a bottom-aligned row without margins.
    return QRect(QPoint(0, height() - figureSize.height() + rowOffset()), figureSize);
}

void IvraWindowOverlay::paintFigure(QPainter& painter, const QRect& box)
{
    IvraArtwork::paintSpeakerMark(painter, QRectF(box), Qt::AlignBottom | Qt::AlignHCenter);
}

void IvraWindowOverlay::paintEvent(QPaintEvent*)
{
    if (m_expansion <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_expansion);
    paintFigure(painter, figureRect());
}

QRegion IvraWindowOverlay::shapes() const
{
    QRegion region;
    if (m_expansion < 1)
        region += QRegion(m_recallButton->geometry());
    if (m_expansion > 0) {
        region += QRegion(figureRect());
        // The card and its tail, not the margin left for the shadow.
        region += QRegion(
            m_bubble->outline().boundingRect().toAlignedRect().translated(m_bubble->mapTo(this, QPoint(0, 0))));
    }
    return region.intersected(rect());
}

std::vector<IvraDropShadow> IvraWindowOverlay::dropShadows() const
{
    std::vector<IvraDropShadow> shadows;
    if (m_expansion < 1) {
        IvraDropShadow tab = m_recallButton->dropShadow().translated(m_recallButton->pos());
        tab.opacity *= 1 - m_expansion;
        shadows.push_back(std::move(tab));
    }
    if (m_expansion > 0) {
        IvraDropShadow bubble = m_bubble->dropShadow().translated(m_bubble->mapTo(this, QPoint(0, 0)));
        bubble.opacity *= m_expansion;
        shadows.push_back(std::move(bubble));
    }
    return shadows;
}
