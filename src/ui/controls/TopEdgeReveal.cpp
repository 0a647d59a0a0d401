#include "ui/controls/TopEdgeReveal.h"

#include "platform/linux/desktop/ReducedMotion.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <cmath>

TopEdgeReveal::TopEdgeReveal(
    QWidget* content, QEasingCurve curve, int durationMs, QWidget* parent, bool revealed, Entry entry)
    : QWidget(parent)
    , m_content(content)
    , m_curve(std::move(curve))
    , m_durationMs(durationMs)
    , m_entry(entry)
    , m_revealed(revealed)
    , m_progress(revealed ? 1 : 0)
{
    m_content->setParent(this);
    m_content->show();
    m_content->installEventFilter(this);
    setSizePolicy(m_content->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    apply(m_progress);
}

int TopEdgeReveal::contentHeight() const
{
    const int forWidth = m_content->hasHeightForWidth() ? m_content->heightForWidth(width()) : -1;
    return forWidth > 0 ? forWidth : m_content->sizeHint().height();
}

QSize TopEdgeReveal::sizeHint() const
{
    return QSize(m_content->sizeHint().width(), int(std::lround(contentHeight() * m_progress)));
}

QSize TopEdgeReveal::minimumSizeHint() const { return QSize(m_content->minimumSizeHint().width(), sizeHint().height()); }

bool TopEdgeReveal::eventFilter(QObject* watched, QEvent* event)
{
    // The content's own height changed (a row of it shown or hidden).
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        apply(m_progress);
    return QWidget::eventFilter(watched, event);
}

void TopEdgeReveal::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    apply(m_progress);
}

void TopEdgeReveal::apply(double progress)
{
    m_progress = progress;
    const int h = contentHeight();
    // Comes down from one own height above its place (or stands there), clipped to the room it has.
    const int lift = m_entry == Entry::fadeAndMove ? int(std::lround((1 - progress) * h)) : 0;
    m_content->setGeometry(0, -lift, width(), h);
    if (progress < 0.999) {
        if (!m_fade) {
            m_fade = new QGraphicsOpacityEffect(m_content);
            m_content->setGraphicsEffect(m_fade);
        }
        m_fade->setOpacity(progress);
    } else if (m_fade) {
        m_content->setGraphicsEffect(nullptr);
        m_fade = nullptr;
    }
    // Entering, it stands (at no height yet) from the first moment.
    setVisible(progress > 0 || m_revealed);
    setFixedHeight(int(std::lround(h * progress)));
    updateGeometry();
}

void TopEdgeReveal::setRevealed(bool revealed)
{
    if (revealed == m_revealed)
        return;
    m_revealed = revealed;
    if (m_animation) {
        m_animation->disconnect(this);
        m_animation->stop();
        m_animation->deleteLater();
        m_animation.clear();
    }
    const double target = revealed ? 1 : 0;
    // Nothing to watch before the window shows.
    if (ReducedMotion::isReduced() || !window()->isVisible()) {
        apply(target);
        Q_EMIT progressChanged(target);
        Q_EMIT settled();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_progress);
    animation->setEndValue(target);
    animation->setEasingCurve(m_curve);
    animation->setDuration(m_durationMs);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        apply(v.toDouble());
        Q_EMIT progressChanged(m_progress);
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, target] {
        apply(target);
        Q_EMIT progressChanged(target);
        animation->deleteLater();
        if (m_animation == animation)
            m_animation.clear();
        Q_EMIT settled();
    });
    m_animation = animation;
    // Entering, it takes its (empty) place at once.
    apply(m_progress);
    animation->start();
}
