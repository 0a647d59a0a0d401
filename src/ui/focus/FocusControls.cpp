#include "ui/focus/FocusControls.h"
#include "ui/controls/PopupAnchor.h"
#include "ui/controls/BlurredShadow.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/PaintedAccessibility.h"
#include "ui/style/AppEasing.h"
#include "platform/linux/desktop/ReducedMotion.h"

#include "ui/controls/TopEdgeReveal.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

void drawSymbol(QPainter& painter, const QWidget* widget, const QString& name, const QColor& color, int size,
    const QPointF& centre)
{
    const QPixmap pixmap = AppIcons::symbol(name, color, size, widget->devicePixelRatioF());
    painter.drawPixmap(QPointF(std::round(centre.x() - size / 2.0), std::round(centre.y() - size / 2.0)), pixmap);
}

} // namespace

namespace FocusStyles {

ShellButton::Look start()
{
    ShellButton::Look look;
    look.font = DrawerPainting::font(AppUIFontSize::body, QFont::DemiBold);
    look.foreground = AppColor::onAction();
    look.fill = AppColor::actionHover();
    look.fillHover = AppColor::actionHover();
    look.fillPressed = AppColor::actionActive();
    look.border = AppColor::controlBorder();
    look.radius = AppRadius::small;
    look.paddingLeft = look.paddingRight = AppSpacing::x5;
    look.fixedHeight = 40;
    look.iconSize = AppUIFontSize::body; // symbols at the label's font size
    return look;
}

ShellButton::Look quietAction()
{
    ShellButton::Look look;
    look.font = DrawerPainting::font(AppUIFontSize::caption, QFont::Medium);
    look.foreground = AppColor::textFaint();
    look.foregroundPressed = AppColor::textSecondary();
    look.paddingLeft = look.paddingRight = AppSpacing::x2;
    look.fixedHeight = 28;
    look.iconSize = AppUIFontSize::caption;
    look.spacing = 6;
    return look;
}

namespace {
ShellButton::Look bodyButton(const QColor& foreground, const QColor& fill, const QColor& pressed)
{
    ShellButton::Look look;
    look.font = DrawerPainting::font(AppUIFontSize::body, QFont::Medium);
    look.foreground = foreground;
    look.fill = fill;
    look.fillHover = fill;
    look.fillPressed = pressed;
    look.border = AppColor::controlBorder();
    look.radius = AppRadius::small;
    look.paddingLeft = look.paddingRight = AppSpacing::x3;
    look.fixedHeight = 32;
    look.iconSize = AppUIFontSize::body;
    look.spacing = 6;
    return look;
}
} // namespace

ShellButton::Look primary() { return bodyButton(AppColor::onAction(), AppColor::action(), AppColor::actionActive()); }

ShellButton::Look ghost()
{
    return bodyButton(AppColor::textSecondary(), AppColor::controlTrack(), AppColor::controlPressed());
}

ShellButton* button(const QString& text, const QString& symbol, const ShellButton::Look& look, QWidget* parent)
{
    auto* b = new ShellButton(text, symbol, look, parent);
    if (look.fixedHeight == 40)
        b->setMinimumWidth(168);
    return b;
}

} // namespace FocusStyles

// --- EvidenceChip ---

EvidenceChip::EvidenceChip(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    PaintedAccessibility::setRole(this, QAccessible::StaticText);
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize EvidenceChip::sizeHint() const
{
    const QFontMetrics metrics(DrawerPainting::font(AppUIFontSize::caption, QFont::Normal));
    return { metrics.horizontalAdvance(m_text) + 2 * AppSpacing::x2 + 1, 24 };
}

void EvidenceChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColor::controlTrack());
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::Normal));
    painter.setPen(AppColor::textMuted());
    painter.drawText(r.adjusted(AppSpacing::x2, 0, -AppSpacing::x2, 0), Qt::AlignCenter, m_text);
}

// --- FocusDialWidget ---

FocusDialWidget::FocusDialWidget(QWidget* parent)
    : QWidget(parent)
{
    // Read as its clock text and what the clock counts.
    PaintedAccessibility::setRole(this, QAccessible::StaticText);
    setFixedSize(diameter + 2 * overhang, diameter + 2 * overhang);
    m_state = FocusDial::state(std::nullopt, FocusPhase::ready, {});
}

void FocusDialWidget::setSession(const std::optional<FocusSession>& session, FocusPhase phase)
{
    m_session = session;
    m_phase = phase;
}

void FocusDialWidget::tick(const QDateTime& now)
{
    const FocusDialState next = FocusDial::state(m_session, m_phase, now);
    if (next == m_state)
        return;
    m_state = next;
    setAccessibleName(m_state.clockText + QLatin1Char(' ') + m_state.captionText);
    update();
}

void FocusDialWidget::paintEvent(QPaintEvent*)
{
    ++m_paintCount;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool paused = m_phase == FocusPhase::paused;
    const QColor accent = paused ? AppColor::textFaint() : AppColor::temporalSignal();
    // The 3-pixel line is centred on the 188 circle: half of it lies outside the square.
    const QRectF ring(overhang, overhang, diameter, diameter);
    QPen track(AppColor::ringTrack(), 3);
    track.setCapStyle(Qt::FlatCap);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    QPen arc(accent, 3);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    const double fraction = std::max(m_state.progress, 0.0015);
    // From the top, clockwise (Qt's angles run anticlockwise in 1/16 degrees).
    painter.drawArc(ring, 90 * 16, -static_cast<int>(std::round(fraction * 360 * 16)));

    const int clockSize = FocusScreenPresentation::clockPixelSize(m_state.clockText);
    QFont clockFont = DrawerPainting::font(clockSize, QFont::Medium, true);
    const QFont captionFont = DrawerPainting::font(AppUIFontSize::meta, QFont::Normal);
    const QFont noteFont = DrawerPainting::font(AppUIFontSize::caption, QFont::Normal);
    const QFontMetrics cm(clockFont), am(captionFont), nm(noteFont);
    const int total = cm.height() + AppSpacing::x1 + am.height() + AppSpacing::x1 + nm.height();
    qreal y = (height() - total) / 2.0;
    painter.setFont(clockFont);
    painter.setPen(AppColor::textPrimary());
    painter.drawText(QRectF(0, y, width(), cm.height()), Qt::AlignCenter, m_state.clockText);
    y += cm.height() + AppSpacing::x1;
    painter.setFont(captionFont);
    painter.setPen(AppColor::textMuted());
    painter.drawText(QRectF(0, y, width(), am.height()), Qt::AlignCenter, m_state.captionText);
    y += am.height() + AppSpacing::x1;
    painter.setFont(noteFont);
    painter.setPen(paused ? AppColor::textMuted() : AppColor::temporalSignal());
    const qreal noteInset = overhang + 8;
    painter.drawText(QRectF(noteInset, y, width() - 2 * noteInset, nm.height()), Qt::AlignCenter,
        nm.elidedText(m_state.noteText, Qt::ElideRight, int(width() - 2 * noteInset)));
}

// --- FlowSoundField ---

QEasingCurve FocusMotion::easeInOut()
{
    return AppEasing::easeInOut();
}

namespace {

// The pad to assistive tools: a slider whose value is the spoken name of where it stands.
// A point on two axes has no one number, so the value is that name and carries no range;
// the arrow keys move it.
class FlowSoundFieldAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit FlowSoundFieldAccessible(FlowSoundField* field)
        : QAccessibleWidget(field, QAccessible::Slider)
        , m_field(field)
    {
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return m_field->stateLabel();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return m_field->stateLabel(); }
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return {}; }
    QVariant minimumValue() const override { return {}; }
    QVariant minimumStepSize() const override { return {}; }

private:
    FlowSoundField* m_field;
};

const char* const soundHeadingProperty = "pallamoSoundHeading";

QAccessibleInterface* soundChoiceAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("BasicSoundOption") && className != QLatin1String("SoundGroupTitle"))
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (!button || !button->isCheckable())
        return nullptr;
    // A tile reads as a button, checked while its sound is the selected one; the basic
    // sounds' heading reads as text, checked while one of them is.
    const bool heading = button->property(soundHeadingProperty).toBool();
    return PaintedAccessibility::checkedButtonInterface(button, heading ? QAccessible::StaticText : QAccessible::Button);
}

void installSoundChoiceAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(soundChoiceAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface* flowSoundFieldAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("FlowSoundField") && object && object->isWidgetType())
        return new FlowSoundFieldAccessible(static_cast<FlowSoundField*>(object));
    return nullptr;
}

} // namespace

FlowSoundField::FlowSoundField(Read read, Write write, QWidget* parent)
    : QWidget(parent)
    , m_read(std::move(read))
    , m_write(std::move(write))
{
    static const bool installed = [] {
        QAccessible::installFactory(flowSoundFieldAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(140);
    setMinimumWidth(120);
    setAccessibleName(QStringLiteral("Flow 声场控制"));
    setAccessibleDescription(QStringLiteral("用方向键调整，应用后更新声音。"));
}

QPointF FlowSoundField::thumbPoint() const { return FlowPad::thumbPoint(m_read(), size(), insets()); }

QString FlowSoundField::stateLabel() const { return m_read().stateLabel(); }

void FlowSoundField::write(const FlowBoardPosition& position)
{
    m_write(position);
    QAccessibleValueChangeEvent event(this, stateLabel());
    QAccessible::updateAccessibility(&event);
}

void FlowSoundField::moveThumb(const QPointF& point) { write(FlowPad::positionAt(point, size(), insets())); }

void FlowSoundField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    moveThumb(event->position());
}

void FlowSoundField::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        moveThumb(event->position());
}

void FlowSoundField::keyPressEvent(QKeyEvent* event)
{
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -0.1;
        break;
    case Qt::Key_Right:
        dx = 0.1;
        break;
    case Qt::Key_Up:
        dy = 0.1;
        break;
    case Qt::Key_Down:
        dy = -0.1;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    write(FlowPad::nudged(m_read(), dx, dy));
    event->accept();
}

void FlowSoundField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF s = size();
    const FlowPad::Insets in = insets();
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), AppRadius::small, AppRadius::small);
    painter.setClipPath(outline);
    painter.fillRect(rect(), AppColor::controlTrack());
    painter.setPen(QPen(AppColor::border(), 1));
    painter.drawLine(QPointF(in.leading, s.height() / 2), QPointF(s.width() - in.trailing, s.height() / 2));
    painter.drawLine(QPointF(s.width() / 2, in.top), QPointF(s.width() / 2, s.height() - in.bottom));
    QPen bar(withAlpha(AppColor::temporalSignal(), 0.3), 2);
    bar.setCapStyle(Qt::RoundCap);
    painter.setPen(bar);
    const auto bars = FlowPad::waveformBars(s, in);
    painter.drawLines(bars.data(), static_cast<int>(bars.size()));

    painter.setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::Medium));
    painter.setPen(AppColor::textMuted());
    const auto centred = [&](const QString& text, const QPointF& at, qreal angle) {
        painter.save();
        painter.translate(at);
        painter.rotate(angle);
        painter.drawText(QRectF(-40, -10, 80, 20), Qt::AlignCenter, text);
        painter.restore();
    };
    centred(QStringLiteral("强烈"), { s.width() / 2, 14 }, 0);
    centred(QStringLiteral("轻松"), { s.width() / 2, s.height() - 14 }, 0);
    centred(QStringLiteral("流动"), { 14, s.height() / 2 }, -90);
    centred(QStringLiteral("结构"), { s.width() - 14, s.height() / 2 }, 90);

    // A 22-pixel disc whose 2-pixel ring is stroked on its edge; the glow follows the whole of it.
    const QPointF thumb = thumbPoint();
    QPainterPath thumbShape;
    thumbShape.addEllipse(thumb, 12, 12);
    BlurredShadow::paint(painter, thumbShape, BlurredShadow::Look { withAlpha(AppColor::temporalSignal(), 0.2), 7, QPointF() });
    painter.setBrush(AppColor::controlPressed());
    painter.setPen(QPen(AppColor::textSecondary(), 2));
    painter.drawEllipse(thumb, 11, 11);
    // The outline along the pad's own edge, cut by the same clip: its inner half shows.
    painter.setPen(QPen(AppColor::temporalSignalMuted(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.setClipping(false);
    FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
}

// --- SoundGroupTitle ---

SoundGroupTitle::SoundGroupTitle(QWidget* parent)
    : QAbstractButton(parent)
{
    installSoundChoiceAccessible();
    setMinimumHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SoundGroupTitle::setContent(const Content& content)
{
    // A press toggles a checkable title; the selection, not the press, decides its state.
    if (isCheckable())
        setChecked(content.isSelected);
    if (content == m_content)
        return;
    const bool turns = m_content.disclosure && content.disclosure && *m_content.disclosure != *content.disclosure;
    m_content = content;
    setAccessibleName(content.title + (content.subtitle ? QStringLiteral("，") + *content.subtitle : QString()));
    const double target = content.disclosure.value_or(false) ? 1 : 0;
    if (turns)
        turnDisclosure(target);
    else if (!m_turnAnimation)
        m_turn = target;
    update();
}

void SoundGroupTitle::turnDisclosure(double target)
{
    if (m_turnAnimation) {
        m_turnAnimation->disconnect(this);
        m_turnAnimation->stop();
        m_turnAnimation->deleteLater();
        m_turnAnimation.clear();
    }
    // Nothing to watch before the window shows.
    if (ReducedMotion::isReduced() || !window()->isVisible()) {
        m_turn = target;
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_turn);
    animation->setEndValue(target);
    animation->setEasingCurve(FocusMotion::easeInOut());
    animation->setDuration(FocusMotion::flowStageMs);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_turn = v.toDouble();
        update();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, target] {
        m_turn = target;
        animation->deleteLater();
        if (m_turnAnimation == animation)
            m_turnAnimation.clear();
        update();
    });
    m_turnAnimation = animation;
    animation->start();
}

QSize SoundGroupTitle::sizeHint() const { return { 320, 36 }; }

void SoundGroupTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (m_content.isSelected) {
        ShellPainting::fillRounded(painter, r, AppRadius::small, AppColor::controlSelected());
        painter.fillRect(QRectF(0, (r.height() - 20) / 2, 2, 20), AppColor::temporalSignalMuted());
    }
    // The bar lies over the row's leading edge; the content keeps its padding.
    qreal x = AppSpacing::x2;
    const QFont titleFont = DrawerPainting::font(AppUIFontSize::body, QFont::DemiBold);
    const QFont captionFont = DrawerPainting::font(AppUIFontSize::caption, QFont::DemiBold);
    const QFont stateFont = DrawerPainting::font(AppUIFontSize::caption, QFont::Medium);
    painter.setFont(titleFont);
    painter.setPen(m_content.isSelected ? AppColor::textPrimary() : AppColor::textSecondary());
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(m_content.title);
    painter.drawText(QRectF(x, 0, titleWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, m_content.title);
    x += titleWidth + AppSpacing::x2;
    if (m_content.subtitle) {
        painter.setFont(captionFont);
        painter.setPen(m_content.isSelected ? AppColor::temporalSignal() : AppColor::textMuted());
        const int w = QFontMetrics(captionFont).horizontalAdvance(*m_content.subtitle);
        painter.drawText(QRectF(x, 0, w + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, *m_content.subtitle);
    }
    qreal right = r.width() - AppSpacing::x2;
    const QPointF markCentre(right - 8, r.height() / 2);
    if (m_content.disclosure) {
        painter.save();
        painter.translate(markCentre);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.rotate(180 * m_turn);
        drawSymbol(painter, this, QStringLiteral("chevron.down"), AppColor::textMuted(), 9, { 0, 0 });
        painter.restore();
        right -= 16 + AppSpacing::x2;
    } else if (m_content.isSelected) {
        drawSymbol(painter, this, QStringLiteral("checkmark"), AppColor::textSecondary(), 9, markCentre);
        right -= 16 + AppSpacing::x2;
    }
    if (m_content.stateText) {
        painter.setFont(stateFont);
        painter.setPen(AppColor::textSecondary());
        painter.drawText(QRectF(0, 0, right, r.height()), Qt::AlignVCenter | Qt::AlignRight, *m_content.stateText);
    }
    FocusRing::paint(painter, this, r, AppRadius::small);
}

// --- BasicSoundOption ---

BasicSoundOption::BasicSoundOption(SoundMode sound, QWidget* parent)
    : QAbstractButton(parent)
    , m_sound(sound)
{
    // Before anything asks for the tile's accessible face, which is kept once made.
    installSoundChoiceAccessible();
    setMinimumHeight(62);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Checked says "selected" to assistive tools.
    setCheckable(true);
    setAccessibleName(SoundModes::title(sound) + QStringLiteral("，") + SoundModes::line(sound));
}

void BasicSoundOption::setState(bool isSelected, bool isLive)
{
    // A press toggles the tile; the selection, not the press, decides its state.
    setChecked(isSelected);
    if (isSelected == m_selected && isLive == m_live)
        return;
    m_selected = isSelected;
    m_live = isLive;
    update();
}

void BasicSoundOption::setOuterCorners(bool leading, bool trailing)
{
    m_roundsLeading = leading;
    m_roundsTrailing = trailing;
    update();
}

QSize BasicSoundOption::sizeHint() const { return { 120, 62 }; }
QSize BasicSoundOption::minimumSizeHint() const { return { 10, 62 }; }

void BasicSoundOption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // The row's rounded clip, one pixel outside the tiles.
    const qreal corner = AppRadius::medium - 1;
    QPainterPath fill;
    fill.addRoundedRect(r, corner, corner);
    QPainterPath square;
    if (!m_roundsLeading)
        square.addRect(r.adjusted(0, 0, -r.width() / 2, 0));
    if (!m_roundsTrailing)
        square.addRect(r.adjusted(r.width() / 2, 0, 0, 0));
    fill = fill.united(square);
    painter.fillPath(fill, m_selected ? AppColor::controlSelected() : AppColor::raisedSurface());
    const QFont titleFont = DrawerPainting::font(AppUIFontSize::body, QFont::Medium);
    QFont lineFont = DrawerPainting::font(AppUIFontSize::micro, QFont::Normal);
    const QString line = SoundModes::line(m_sound);
    const qreal inner = r.width() - 2 * AppSpacing::x1;
    if (QFontMetrics(lineFont).horizontalAdvance(line) > inner)
        lineFont.setPixelSize(8); // shrinks to 0.8 of its size
    const QFontMetrics tm(titleFont), lm(lineFont);
    const int total = 13 + AppSpacing::x1 + tm.height() + AppSpacing::x1 + lm.height();
    qreal y = (r.height() - total) / 2;
    drawSymbol(painter, this, FocusScreenPresentation::soundSymbol(m_sound),
        m_live && m_selected ? AppColor::temporalSignal() : AppColor::textMuted(), 13, { r.width() / 2, y + 6.5 });
    y += 13 + AppSpacing::x1;
    painter.setFont(titleFont);
    painter.setPen(AppColor::textPrimary());
    painter.drawText(QRectF(AppSpacing::x1, y, inner, tm.height()), Qt::AlignCenter,
        tm.elidedText(SoundModes::title(m_sound), Qt::ElideRight, int(inner)));
    y += tm.height() + AppSpacing::x1;
    painter.setFont(lineFont);
    painter.setPen(AppColor::textMuted());
    painter.drawText(QRectF(AppSpacing::x1, y, inner, lm.height()), Qt::AlignCenter,
        lm.elidedText(line, Qt::ElideRight, int(inner)));
    if (m_selected) {
        const QPointF corner(r.width() - AppSpacing::x2 - 4.5, AppSpacing::x2 + 4.5);
        if (m_live)
            drawSymbol(painter, this, QStringLiteral("waveform"), AppColor::temporalSignal(), 9, corner);
        else
            drawSymbol(painter, this, QStringLiteral("checkmark"), AppColor::textSecondary(), 9, corner);
    }
    FocusRing::paint(painter, this, r, 0);
}

// --- FlowSoundStage ---

FlowSoundStage::FlowSoundStage(
    FlowSoundField::Read read, FlowSoundField::Write write, std::function<void()> apply, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpacing::x3, AppSpacing::x3, AppSpacing::x3, AppSpacing::x3);
    column->setSpacing(AppSpacing::x3);
    m_field = new FlowSoundField(std::move(read), std::move(write), this);
    column->addWidget(m_field);
    m_applyRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_applyRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::x3);
    m_applyLabel = DrawerPainting::label({}, AppUIFontSize::caption, QFont::Medium, AppColor::textMuted(), m_applyRow);
    row->addWidget(m_applyLabel);
    // The row's spacing on both sides of a gap of at least x3 (a spacer takes none of its own).
    row->addSpacing(AppSpacing::x3 + AppSpacing::x3);
    row->addStretch(1);
    m_apply = FocusStyles::button(QStringLiteral("应用调整"), QStringLiteral("checkmark"), FocusStyles::ghost(), m_applyRow);
    m_apply->setObjectName(QStringLiteral("flow-apply"));
    connect(m_apply, &QAbstractButton::clicked, this, [apply = std::move(apply)] { apply(); });
    row->addWidget(m_apply);
    column->addWidget(m_applyRow);
    m_applyRow->hide();
}

void FlowSoundStage::setShowsApply(bool shows, const QString& stateLabel)
{
    m_applyLabel->setText(stateLabel);
    m_applyRow->setVisible(shows);
}

void FlowSoundStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath clip;
    clip.addRoundedRect(r, AppRadius::small, AppRadius::small);
    painter.setClipPath(clip);
    painter.fillRect(r, AppColor::controlTrack());
    painter.fillRect(QRectF(0, 0, r.width(), 1), AppColor::borderSoft());
}

// --- FocusSoundHierarchy ---

FocusSoundHierarchy::FocusSoundHierarchy(FocusSoundChooserModel::Host host, bool isLive, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
    , m_model(std::move(host), isLive)
{
    setMaximumWidth(800);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(AppSpacing::x2);
    m_unavailable = DrawerPainting::label(FocusScreenPresentation::noAudioOutputText, AppUIFontSize::body,
        QFont::Normal, AppColor::textSecondary(), this);
    m_unavailable->setObjectName(QStringLiteral("sound-unavailable"));
    m_unavailable->setWordWrap(true);
    m_unavailable->hide();
    outer->addWidget(m_unavailable);
    m_choices = new QWidget(this);
    outer->addWidget(m_choices);
    auto* column = new QVBoxLayout(m_choices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x4);

    auto* flowGroup = new QVBoxLayout;
    flowGroup->setSpacing(AppSpacing::x2);
    m_flowTitle = new SoundGroupTitle(m_choices);
    m_flowTitle->setObjectName(QStringLiteral("flow-title"));
    m_flowTitle->setCheckable(true);
    connect(m_flowTitle, &QAbstractButton::clicked, this, [this] {
        m_model.toggleFlow();
        refresh();
    });
    flowGroup->addWidget(m_flowTitle);
    m_stage = new FlowSoundStage(m_host.position, m_host.setPosition, [this] {
        m_model.applyPendingFlowChange();
        refresh();
    }, m_choices);
    m_stageReveal = new TopEdgeReveal(m_stage, FocusMotion::easeInOut(), FocusMotion::flowStageMs, m_choices);
    m_stageReveal->setRevealed(m_model.showsStage());
    flowGroup->addWidget(m_stageReveal);
    column->addLayout(flowGroup);

    auto* basicGroup = new QVBoxLayout;
    basicGroup->setSpacing(AppSpacing::x2);
    m_basicTitle = new SoundGroupTitle(m_choices);
    // A heading, not a button: pressing it does nothing. Checkable only to carry its state.
    m_basicTitle->setProperty(soundHeadingProperty, true);
    m_basicTitle->setCheckable(true);
    m_basicTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_basicTitle->setFocusPolicy(Qt::NoFocus);
    basicGroup->addWidget(m_basicTitle);
    auto* grid = new QWidget(m_choices);
    grid->setObjectName(QStringLiteral("basic-sound-grid"));
    grid->setAttribute(Qt::WA_StyledBackground);
    grid->setStyleSheet(QStringLiteral("#basic-sound-grid { background: %1; border-radius: %2px; }")
                            .arg(AppColor::borderSoft().name(QColor::HexArgb))
                            .arg(AppRadius::medium));
    auto* tiles = new QHBoxLayout(grid);
    tiles->setContentsMargins(1, 1, 1, 1);
    tiles->setSpacing(1);
    for (SoundMode sound : { SoundMode::focus, SoundMode::deep, SoundMode::calm, SoundMode::rest, SoundMode::silent }) {
        auto* tile = new BasicSoundOption(sound, grid);
        tile->setObjectName(QStringLiteral("sound-") + Json::enumName(sound));
        connect(tile, &QAbstractButton::clicked, this, [this, sound] {
            m_model.selectBasicSound(sound);
            refresh();
        });
        tiles->addWidget(tile, 1);
        m_tiles.push_back(tile);
    }
    m_tiles.front()->setOuterCorners(true, false);
    m_tiles.back()->setOuterCorners(false, true);
    basicGroup->addWidget(grid);
    column->addLayout(basicGroup);
    refresh();
}

BasicSoundOption* FocusSoundHierarchy::tile(SoundMode sound) const
{
    for (auto* t : m_tiles) {
        if (t->sound() == sound)
            return t;
    }
    return nullptr;
}

void FocusSoundHierarchy::appear()
{
    m_model.appear();
    refresh();
}

void FocusSoundHierarchy::selectedChanged(SoundMode previous, SoundMode current)
{
    m_model.selectedChanged(previous, current);
    refresh();
}

void FocusSoundHierarchy::positionChanged(const FlowBoardPosition& position)
{
    m_model.positionChanged(position);
    refresh();
}

void FocusSoundHierarchy::setLive(bool isLive)
{
    m_model.setLive(isLive);
    refresh();
}

void FocusSoundHierarchy::setOutputAvailable(bool available)
{
    m_unavailable->setVisible(!available);
    m_choices->setVisible(available);
}

void FocusSoundHierarchy::refresh()
{
    const SoundMode selected = m_host.selected();
    const bool flow = selected == SoundMode::flow;
    const FlowBoardPosition position = m_host.position();
    m_flowTitle->setContent({ QStringLiteral("Flow"), QStringLiteral("可塑声场"), flow, position.stateLabel(),
        flow ? m_model.isFlowExpanded() : false });
    m_flowTitle->setAccessibleName(FocusScreenPresentation::flowTitleAccessibleName(position));
    m_flowTitle->setAccessibleDescription(flow ? QStringLiteral("展开或收起 Flow 声场") : QStringLiteral("选择并展开 Flow 声场"));
    m_basicTitle->setContent({ QStringLiteral("常规白噪音"), std::nullopt, !flow, std::nullopt, std::nullopt });
    m_stageReveal->setRevealed(m_model.showsStage());
    m_stage->setShowsApply(m_model.hasPendingFlowChange(), position.stateLabel());
    m_stage->field()->update();
    for (auto* t : m_tiles)
        t->setState(t->sound() == selected, m_model.isLive());
}

// --- FocusMenuLabel and FocusDurationMenu ---

FocusMenuLabel::FocusMenuLabel(const QString& icon, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    setFixedHeight(34);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FocusMenuLabel::sizeHint() const
{
    const QFontMetrics metrics(DrawerPainting::font(AppUIFontSize::meta, QFont::Medium));
    const int width = AppSpacing::x3 * 2 + 12 + AppSpacing::x2 + metrics.horizontalAdvance(text()) + AppSpacing::x2 + 8;
    return { std::max(width, 122), 34 };
}

void FocusMenuLabel::paintOutlinedShape(QPainter& painter) const
{
    // The face of a borderless menu: the press changes nothing.
    ShellPainting::fillRounded(painter, rect(), AppRadius::small, AppColor::controlTrack());
    ShellPainting::strokeRounded(painter, rect(), AppRadius::small, AppColor::controlBorder());
}

void FocusMenuLabel::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    paintOutlinedShape(painter);
    FocusRing::paint(painter, this, r, AppRadius::small);
    const QFont font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    const qreal total = 12 + AppSpacing::x2 + textWidth + AppSpacing::x2 + 8;
    qreal x = (r.width() - total) / 2;
    drawSymbol(painter, this, m_icon, AppColor::textSecondary(), 12, { x + 6, r.height() / 2 });
    x += 12 + AppSpacing::x2;
    painter.setFont(font);
    painter.setPen(AppColor::textSecondary());
    painter.drawText(QRectF(x, 0, textWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + AppSpacing::x2;
    drawSymbol(painter, this, QStringLiteral("chevron.down"), AppColor::textSecondary(), 8, { x + 4, r.height() / 2 });
}

FocusDurationMenu::FocusDurationMenu(std::function<void(FocusDuration)> chosen, QWidget* parent)
    : FocusMenuLabel(QStringLiteral("clock"), parent)
    , m_chosen(std::move(chosen))
{
    setObjectName(QStringLiteral("focus-duration-menu"));
    setSelected(FocusDuration::m45);
    connect(this, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = makeMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        PopupAnchor::closingPressStaysOff(menu, this);
        // The menu marks its choice by a check symbol, not a checked entry.
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->data().toInt() == static_cast<int>(m_selected))
                chosen = action;
        PopupAnchor::startOnChosenEntry(menu, chosen);
        menu->popup(mapToGlobal(QPoint(0, height() + 4)));
    });
}

void FocusDurationMenu::setSelected(FocusDuration duration)
{
    m_selected = duration;
    setText(FocusScreenPresentation::durationMenuTitle(duration));
    setAccessibleName(FocusScreenPresentation::durationAccessibleName(duration));
    updateGeometry();
    update();
}

QMenu* FocusDurationMenu::makeMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setStyleSheet(QStringLiteral(
        "QMenu { background: %1; border: 1px solid %2; border-radius: 6px; padding: 4px; color: %3; }"
        "QMenu::item { padding: 6px 24px 6px 12px; border-radius: 4px; }"
        "QMenu::item:selected { background: %4; }")
                            .arg(AppColor::raisedSurface().name(), AppColor::controlBorder().name(),
                                AppColor::textSecondary().name(), AppColor::controlSelected().name()));
    for (FocusDuration d : { FocusDuration::open, FocusDuration::m25, FocusDuration::m45, FocusDuration::m60,
             FocusDuration::m90 }) {
        QAction* action = menu->addAction(FocusScreenPresentation::durationMenuTitle(d));
        if (d == m_selected)
            action->setIcon(AppIcons::symbolIcon(QStringLiteral("checkmark"), AppColor::textSecondary(), 13));
        action->setData(static_cast<int>(d));
        const auto chosen = m_chosen;
        QObject::connect(action, &QAction::triggered, menu, [chosen, d] {
            if (chosen)
                chosen(d);
        });
    }
    return menu;
}
