#include "ui/onboarding/OnboardingWelcomeScene.h"

#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/onboarding/OnboardingButton.h"
#include "ui/controls/BlurredShadow.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/controls/ButtonReturnKey.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

using WelcomeTiming::Quantities;

QColor alpha(QColor color, double opacity)
{
    color.setAlphaF(std::clamp(color.alphaF() * opacity, 0.0, 1.0));
    return color;
}

// A glow: the shape's own shadow in `color`, of `radius`, not moved.
void glowRect(QPainter& painter, const QRectF& rect, const QColor& color, double radius)
{
    QPainterPath shape;
    shape.addRect(rect);
    BlurredShadow::paint(painter, shape, BlurredShadow::Look { color, radius, QPointF() });
}

// A vertical strip whose opacity runs through `alphas` (evenly spaced, top to bottom), for
// the glows that follow a gradient's own opacity.
QImage verticalStrip(const QSizeF& size, std::initializer_list<double> alphas)
{
    // Four pixels a point: the blur works on the strip's silhouette, not on its pixels.
    const QSize pixels(std::max(1, int(std::ceil(size.width() * 4))), std::max(1, int(std::ceil(size.height() * 4))));
    QImage strip(pixels, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QLinearGradient gradient(0, 0, 0, pixels.height());
    const int last = int(alphas.size()) - 1;
    int i = 0;
    for (const double a : alphas)
        gradient.setColorAt(last > 0 ? double(i++) / last : 0, QColor::fromRgbF(0, 0, 0, a));
    QPainter p(&strip);
    p.fillRect(strip.rect(), gradient);
    return strip;
}

void glowDot(QPainter& painter, const QPointF& center, double diameter, const QColor& color, double radius)
{
    QPainterPath shape;
    shape.addEllipse(center, diameter / 2, diameter / 2);
    BlurredShadow::paint(painter, shape, BlurredShadow::Look { color, radius, QPointF() });
}

void paintAxis(QPainter& painter, const Quantities& q, bool reduceMotion)
{
    const double t = q.elapsed;
    const double fadeIn = reduceMotion ? 0 : q.phase(0.65, 0.9);
    const double opacity = fadeIn * (1 - q.formation);
    if (opacity <= 0)
        return;
    const double contraction = q.phase(3.65, 4.2);
    const double head = WelcomeTiming::headY(t);
    const double a = head + contraction * (q.lineY - head);
    const double b = 118 + contraction * (q.lineY - 0.344 * q.portraitSize - 118);
    const double c = std::min(34.0, std::max(a - b, 0.0));
    const double glow = q.phase(1.0, 1.2) * (1 - q.phase(2.7, 2.95));
    const double pulse = q.phase(0.65, 0.84) * (1 - q.phase(0.84, 1.0));
    painter.save();
    painter.setOpacity(opacity);
    const QColor signal = AppColor::temporalSignal();
    painter.fillRect(QRectF(q.axisX - 0.5, b, 1, std::max(a - b, 0.0)), alpha(signal, 0.42));
    const double trail = (1 - contraction) * glow;
    if (trail > 0 && c > 0) {
        painter.setOpacity(opacity * trail);
        // The trail fades in from its top: blurred by 1.3, its glow fading with it.
        const QRectF outer(q.axisX - 1.5, a - c, 3, c);
        const QImage strip = verticalStrip(outer.size(), { 0, 1 });
        BlurredShadow::paintImage(painter, strip, outer, BlurredShadow::Look { alpha(signal, 0.8), 5, QPointF() });
        BlurredShadow::paintImage(painter, strip, outer, BlurredShadow::Look { signal, 1.3, QPointF() });
        QLinearGradient core(0, a - 0.65 * c, 0, a);
        core.setColorAt(0, alpha(AppColor::textPrimary(), 0));
        core.setColorAt(1, alpha(AppColor::textPrimary(), 0.9));
        painter.fillRect(QRectF(q.axisX - 0.6, a - 0.65 * c, 1.2, 0.65 * c), core);
        painter.setOpacity(opacity);
    }
    const double d = 4.5 + 1.2 * pulse;
    glowDot(painter, QPointF(q.axisX, a), d, alpha(signal, 0.85), 5 + 2 * pulse);
    painter.setPen(Qt::NoPen); // filled circles, no outline
    painter.setBrush(signal);
    painter.drawEllipse(QPointF(q.axisX, a), d / 2, d / 2);
    painter.setBrush(alpha(AppColor::textPrimary(), 0.95));
    painter.drawEllipse(QPointF(q.axisX, a), 1.1, 1.1);
    painter.restore();
}

void paintTraces(QPainter& painter, const Quantities& q)
{
    for (int j = 0; j < 6; ++j) {
        const int n = j / 2;
        const int k = j % 2;
        const double start = WelcomeTiming::tickCrossingTime(n) + 0.08 * k;
        const double opacity = q.phase(start, start + 0.12) * (1 - q.phase(start + 0.28, start + 0.42));
        if (opacity <= 0)
            continue;
        const double arrival = q.phase(start, start + 0.38);
        const double rest = k == 0 ? 18 : 10;
        const double r = 448 + 18 * k;
        const double width = rest + (2 - rest) * arrival;
        const double x = r + (400 - r) * arrival;
        const QColor color = alpha(AppColor::textPrimary(), k == 0 ? 0.5 : 0.24);
        painter.fillRect(QRectF(x - width / 2, WelcomeTiming::tickRows[std::size_t(n)] - 0.5, width, 1), alpha(color, opacity));
    }
}

void paintFragments(QPainter& painter, const Quantities& q)
{
    static const struct {
        const char* name;
        const char* time;
        double width;
    } lanes[] = { { "编辑器", "09:10", 134 }, { "浏览器", "09:44", 184 }, { "沟通", "10:36", 112 } };
    const QFont nameFont = ShellPainting::font(11);
    const QFont timeFont = ShellPainting::font(9, QFont::Normal, true);
    for (int i = 0; i < 3; ++i) {
        const double start = WelcomeTiming::tickCrossingTime(i);
        const double y = WelcomeTiming::tickRows[std::size_t(i)];
        const double w = lanes[i].width;
        const double growth = q.phase(start + 0.15, start + 0.7);
        const double exit = q.phase(3.35 + 0.1 * i, 3.85 + 0.1 * i);
        const double tickIn = q.phase(start, start + 0.1);
        const double tickOut = 1 - q.phase(start + 0.15, start + 0.5);
        const double pulse = tickIn * tickOut;
        const double length = (1 - exit) * growth * w;
        if (length > 0)
            painter.fillRect(QRectF(397 - length, y - 0.5, length, 1), alpha(AppColor::textPrimary(), 0.38));
        const double tickOpacity = tickIn * (1 - exit);
        if (tickOpacity > 0) {
            const double tickWidth = 6 + 4 * pulse;
            const QRectF tick(400 - tickWidth / 2, y - 0.5, tickWidth, 1);
            if (pulse > 0)
                glowRect(painter, tick, alpha(AppColor::temporalSignal(), 0.65 * pulse * tickOpacity), 3);
            painter.fillRect(tick, alpha(AppColor::temporalSignal(), (0.55 + 0.45 * pulse) * tickOpacity));
        }
        const double flash = 0.85 * pulse * (1 - exit);
        if (flash > 0) {
            glowRect(painter, QRectF(394, y - 0.5, 12, 1), alpha(AppColor::temporalSignal(), flash), 4);
            painter.fillRect(QRectF(394, y - 0.5, 12, 1), alpha(AppColor::textPrimary(), flash));
        }
        const double labelOpacity = q.phase(start + 0.38, start + 0.72) * (1 - q.phase(3.28, 3.58));
        if (labelOpacity > 0) {
            const QRectF label(397 - w + 8 * exit, y - 12 - 8, w, 16);
            painter.setFont(nameFont);
            painter.setPen(alpha(AppColor::textPrimary(), 0.7 * labelOpacity));
            painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(lanes[i].name));
            painter.setFont(timeFont);
            // The time's own colour stands in place of the label's, not on top of it.
            painter.setPen(alpha(AppColor::textPrimary(), 0.4 * labelOpacity));
            painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(lanes[i].time));
        }
    }
    const double caption = q.phase(1.85, 2.05) * (1 - q.phase(3.35, 3.7));
    if (caption > 0) {
        painter.setFont(ShellPainting::font(10));
        painter.setPen(alpha(AppColor::textPrimary(), 0.55 * caption));
        painter.drawText(QRectF(365 - 40, 333 - 8, 80, 16), Qt::AlignCenter, QStringLiteral("演示数据"));
    }
}

void paintPortrait(QPainter& painter, const Quantities& q, const std::optional<QImage>& portrait)
{
    if (!portrait || q.formation <= 0)
        return;
    painter.save();
    painter.setOpacity(q.formation);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF center = q.portraitCenter();
    const double side = q.portraitSize;
    painter.drawImage(QRectF(center.x() - side / 2, center.y() - side / 2, side, side), *portrait);
    painter.restore();
}

void paintLineLight(QPainter& painter, const Quantities& q, bool reduceMotion)
{
    if (reduceMotion)
        return;
    const double opacity = q.phase(4.15, 4.3) * (1 - q.phase(4.65, 5.05));
    if (opacity <= 0)
        return;
    const double length = 0.344 * q.portraitSize;
    const double top = q.lineY - length;
    painter.save();
    painter.setOpacity(opacity);
    painter.fillRect(QRectF(q.axisX - 0.5, top, 1, length), alpha(AppColor::temporalSignal(), 0.3));
    const double g = q.phase(4.2, 4.65);
    const QRectF spark(q.axisX - 1, top + (length - 24) * g, 2, 24);
    // The spark's glow is as strong as the spark is opaque: none at its ends.
    BlurredShadow::paintImage(painter, verticalStrip(spark.size(), { 0, 0.9, 0 }), spark,
        BlurredShadow::Look { alpha(AppColor::temporalSignal(), 0.9), 4, QPointF() });
    QLinearGradient gradient(0, spark.top(), 0, spark.bottom());
    gradient.setColorAt(0, alpha(AppColor::temporalSignal(), 0));
    gradient.setColorAt(0.5, alpha(AppColor::textPrimary(), 0.9));
    gradient.setColorAt(1, alpha(AppColor::temporalSignal(), 0));
    painter.fillRect(spark, gradient);
    painter.restore();
}

struct CopyOpacities {
    double block = 0;
    double subtitle = 0;
    double button = 0;
};

CopyOpacities copyOpacities(const Quantities& q, bool reduceMotion)
{
    if (reduceMotion)
        return { q.copy, q.copy, q.copy };
    return { q.copy, q.phase(6.1, 6.45), q.phase(6.3, 6.7) };
}

void paintCopy(QPainter& painter, const Quantities& q, bool reduceMotion)
{
    const CopyOpacities o = copyOpacities(q, reduceMotion);
    if (o.block <= 0)
        return;
    const double top = q.copyTop(reduceMotion);
    const QFont title = ShellPainting::font(42, QFont::Medium);
    const QFont subtitle = ShellPainting::font(18);
    const double titleHeight = QFontMetricsF(title).height();
    painter.save();
    // Each text casts a soft shadow of its own glyphs, as strong as the text is opaque.
    const auto drawShadowed = [&](const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                                  double opacity) {
        QPainterPath glyphs;
        glyphs.addText(QPointF(rect.left(), rect.top() + QFontMetricsF(font).ascent()), font, text);
        painter.save();
        painter.setOpacity(painter.opacity() * color.alphaF() * opacity);
        BlurredShadow::paint(painter, glyphs, BlurredShadow::Look { AppColor::shadowStrong(), 12, QPointF(0, 3) });
        painter.restore();
        painter.setFont(font);
        painter.setPen(alpha(color, opacity));
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
    };
    drawShadowed(QRectF(322, top, 370, titleHeight), QStringLiteral("Pallamo"), title, AppColor::textPrimary(), o.block);
    drawShadowed(QRectF(322, top + titleHeight + 12, 370, QFontMetricsF(subtitle).height()),
        QStringLiteral("看清时间实际流向哪里。"), subtitle, alpha(AppColor::textPrimary(), 0.72), o.block * o.subtitle);
    painter.restore();
}

} // namespace

namespace OnboardingWelcomePainting {

QRectF startButtonRect(double progress, bool reduceMotion)
{
    const Quantities q = WelcomeTiming::at(progress, reduceMotion);
    const double titleHeight = QFontMetricsF(ShellPainting::font(42, QFont::Medium)).height();
    const double subtitleHeight = QFontMetricsF(ShellPainting::font(18)).height();
    const double top = q.copyTop(reduceMotion) + titleHeight + 12 + subtitleHeight + 30;
    const QFont font = ShellPainting::font(13, QFont::Medium);
    const double width = QFontMetricsF(font).horizontalAdvance(QStringLiteral("开始")) + 24 + 13 + 36;
    return { 322, top, width, 34 };
}

void paint(QPainter& painter, double progress, bool reduceMotion, const std::optional<QImage>& portrait)
{
    const Quantities q = WelcomeTiming::at(progress, reduceMotion);
    painter.setRenderHint(QPainter::Antialiasing);
    paintAxis(painter, q, reduceMotion);
    if (!reduceMotion) {
        paintTraces(painter, q);
        paintFragments(painter, q);
    }
    paintPortrait(painter, q, portrait);
    paintLineLight(painter, q, reduceMotion);
    paintCopy(painter, q, reduceMotion);
}

} // namespace OnboardingWelcomePainting

OnboardingWelcomeMotionView::OnboardingWelcomeMotionView(
    std::optional<QImage> portrait, std::optional<bool> reduceMotionOverride, QWidget* parent)
    : QWidget(parent)
    , m_portrait(std::move(portrait))
    , m_override(reduceMotionOverride)
{
    // The scene holds the keyboard while it plays (Return skips it); Tab reaches only the start
    // button, once it takes clicks.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QStringLiteral("Pallamo 欢迎"));
    // Return settles the scene, then starts (keyPressEvent).
    ButtonReturnKey::keepFor(this);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &OnboardingWelcomeMotionView::tick);
    m_start = new OnboardingButton(QStringLiteral("开始"), OnboardingButton::Kind::primary, this);
    m_start->setTrailingSymbol(QStringLiteral("arrow.right"), 24);
    m_start->setFocusPolicy(Qt::TabFocus);
    m_start->setShowsFocusRing(false);
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        if (progress() >= 1)
            Q_EMIT startRequested();
    });
    placeButton();
}

bool OnboardingWelcomeMotionView::reduceMotion() const
{
    return m_override.value_or(ReducedMotion::isReduced());
}

double OnboardingWelcomeMotionView::progress() const
{
    if (m_fixed)
        return *m_fixed;
    if (reduceMotion() || m_settled || !m_started)
        return reduceMotion() || m_settled ? 1.0 : 0.0;
    return std::clamp(m_clock.elapsed() / 1000.0 / WelcomeTiming::duration, 0.0, 1.0);
}

void OnboardingWelcomeMotionView::setFixedProgress(std::optional<double> progress)
{
    m_fixed = progress;
    placeButton();
    update();
}

void OnboardingWelcomeMotionView::settle()
{
    m_settled = true;
    m_timer.stop();
    placeButton();
    update();
}

void OnboardingWelcomeMotionView::restart()
{
    m_settled = false;
    m_started = false;
    if (isVisible())
        showEvent(nullptr);
}

void OnboardingWelcomeMotionView::showEvent(QShowEvent* event)
{
    if (event)
        QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_clock.start();
    if (reduceMotion()) {
        m_settled = true;
        fadeIn();
    } else if (!m_settled) {
        m_timer.start();
    }
    setFocus(Qt::OtherFocusReason);
    placeButton();
}

void OnboardingWelcomeMotionView::fadeIn()
{
    // The resting scene, scene and button together, through one opacity effect on the view.
    if (!m_reveal) {
        m_reveal = new QVariantAnimation(this);
        m_reveal->setStartValue(0.0);
        m_reveal->setEndValue(1.0);
        m_reveal->setDuration(250);
        m_reveal->setEasingCurve(OnboardingMotion::easeOut());
        connect(m_reveal, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_revealOpacity = value.toDouble();
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect()))
                effect->setOpacity(m_revealOpacity);
        });
        connect(m_reveal, &QVariantAnimation::finished, this, [this] {
            m_revealOpacity = 1;
            setGraphicsEffect(nullptr);
        });
    }
    m_reveal->stop();
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    m_revealOpacity = 0;
    setGraphicsEffect(effect);
    m_reveal->start();
}

void OnboardingWelcomeMotionView::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    if (!m_settled)
        m_started = false; // a later showing plays afresh
    QWidget::hideEvent(event);
}

void OnboardingWelcomeMotionView::tick()
{
    if (reduceMotion() || progress() >= 1) {
        settle();
        return;
    }
    placeButton();
    update();
}

QTransform OnboardingWelcomeMotionView::canvasTransform() const
{
    const qreal s = OnboardingModel::welcomeScale(QSizeF(size()));
    QTransform transform;
    transform.translate(width() / 2.0, height() / 2.0);
    transform.scale(s, s);
    transform.translate(-400, -260);
    return transform;
}

void OnboardingWelcomeMotionView::placeButton()
{
    const double p = progress();
    const bool reduced = reduceMotion();
    const QRectF rect = canvasTransform().mapRect(OnboardingWelcomePainting::startButtonRect(p, reduced));
    // The button shrinks with the canvas, as everything on it does.
    m_start->setContentScale(OnboardingModel::welcomeScale(QSizeF(size())));
    m_start->setGeometry(QRect(rect.topLeft().toPoint(), m_start->sizeHint()));
    const WelcomeTiming::Quantities q = WelcomeTiming::at(p, reduced);
    const double opacity = reduced ? q.copy : q.copy * q.phase(6.3, 6.7);
    m_start->setVisible(opacity > 0);
    // The button fades in with the copy; at full opacity it draws directly again.
    if (opacity > 0 && opacity < 1) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_start->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(m_start);
            m_start->setGraphicsEffect(fade);
        }
        fade->setOpacity(opacity);
    } else if (m_start->graphicsEffect()) {
        m_start->setGraphicsEffect(nullptr);
    }
    m_start->setEnabled(p >= 1);
    m_start->setAttribute(Qt::WA_TransparentForMouseEvents, p < 1);
    // At rest the keyboard moves from the scene to the button it can start with.
    if (p >= 1 && hasFocus() && m_start->isVisibleTo(this))
        m_start->setFocus(Qt::OtherFocusReason);
}

void OnboardingWelcomeMotionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

void OnboardingWelcomeMotionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setTransform(canvasTransform());
    const double p = progress();
    const bool reduced = reduceMotion();
    OnboardingWelcomePainting::paint(painter, p, reduced, m_portrait);
    // The copy's shadow falls under the start button too; the button is a control of its own,
    // so the view draws it beneath, as strong as the button is opaque.
    if (m_start->isVisible()) {
        const WelcomeTiming::Quantities q = WelcomeTiming::at(p, reduced);
        const double opacity = (reduced ? q.copy : q.copy * q.phase(6.3, 6.7)) * m_start->currentLook().opacity;
        const qreal s = OnboardingModel::welcomeScale(QSizeF(size()));
        painter.resetTransform();
        painter.setOpacity(opacity);
        // The button's fill covers its whole frame, so its shadow is cast by all of it.
        BlurredShadow::paintRounded(painter, QRectF(m_start->geometry()), AppRadius::small * s,
            BlurredShadow::Look { AppColor::shadowStrong(), 12 * s, QPointF(0, 3 * s) });
    }
}

void OnboardingWelcomeMotionView::mousePressEvent(QMouseEvent* event)
{
    if (progress() < 1)
        settle();
    QWidget::mousePressEvent(event);
}

void OnboardingWelcomeMotionView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (progress() < 1)
            settle();
        else
            Q_EMIT startRequested();
        return;
    case Qt::Key_Escape:
        Q_EMIT dismissRequested();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
