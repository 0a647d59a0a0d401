#include "ui/settings/SettingsControls.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/controls/AppControlSize.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/FocusRingOverlay.h"
#include "ui/controls/OutlineStroke.h"

#include "ui/controls/AppSwitch.h"
#include "ui/controls/PaintedAccessibility.h"
#include "ui/icons/AppIcons.h"
#include "ui/settings/SettingsPresentation.h"
#include "ui/style/AppPalette.h"
#include "ui/shell/ShellPainting.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppEasing.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

QLabel* settingsLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
    bool wraps, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ShellPainting::font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
    label->setWordWrap(wraps);
    if (wraps)
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

namespace {

// A button's symbol at its label's font size.
constexpr int buttonSymbolSize = AppUIFontSize::body;

QString settingsControlStyle()
{
    // Only the platform controls the page hosts need a dark look of their own.
    return QStringLiteral(
        "QComboBox, QDateEdit, QKeySequenceEdit QLineEdit {"
        " background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 4px 8px; min-height: "
        "20px; }"
        "QComboBox:disabled, QKeySequenceEdit QLineEdit:disabled { color: %5; }"
        // A styled box hides the platform's arrows, so the pickers and the stepper show their own
        // (chevrons in the muted text colour).
        "QComboBox::drop-down, QDateEdit::drop-down { subcontrol-origin: padding; subcontrol-position: center "
        "right; border: none; width: 18px; }"
        "QComboBox::down-arrow, QDateEdit::down-arrow { image: url(:/icons/controls/chevron.down.muted.svg); "
        "width: 10px; height: 10px; }"
        "QComboBox QAbstractItemView { background: %4; color: %2; selection-background-color: %3; border: "
        "1px solid %3; }"
        // The list draws its rows on the box's own rule: its current row in the highlight.
        "QComboBox::item:selected { background: %10; color: %2; }"
        "QRadioButton, QCheckBox { color: %2; spacing: 8px; }"
        // A check box's box and tick are the application style's (our checkmark symbol).
        "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 8px; border: 1px solid %7; "
        "background: %1; }"
        // Border widths add to the box: each state keeps a 16 px outer circle so the mark stays round
        // and its label does not shift.
        "QRadioButton::indicator:checked { border: 4px solid %8; background: %2; width: 8px; height: 8px; }"
        // A field shows its ring while it has the keyboard (a shortcut recorder listens then);
        // pickers, radio buttons and check boxes take theirs from settingsKeyboardRing.
        "QDateEdit:focus { border: 2px solid %9; padding: 3px 7px; }"
        "QKeySequenceEdit QLineEdit:focus { border: 2px solid %9; padding: 3px 7px; }"
        "QScrollArea, QWidget#settings-viewport, QWidget#settings-document { background: %6; border: none; }"
        "QScrollBar:vertical { background: transparent; width: 10px; }"
        "QScrollBar::handle:vertical { background: %3; border-radius: 4px; min-height: 32px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }")
        .arg(AppColor::controlTrack().name(), AppColor::textPrimary().name(),
            AppColor::controlBorder().name(), AppColor::raisedSurface().name(), AppColor::textFaint().name(),
            AppColor::canvas().name(), AppColor::controlStrongBorder().name(),
            AppColor::controlToggleOn().name(), FocusRing::color().name(),
            AppPalette::application().color(QPalette::Highlight).name());
}

} // namespace

void settingsKeyboardRing(QWidget* control)
{
    // The shared ring around the picker, or around the whole choice (a chosen radio mark is
    // already the ring's blue), outside it, in place of the platform style's focus frame.
    if (control->inherits("QComboBox")) {
        FocusRingOverlay::attach(control, AppRadius::small);
        return;
    }
    if (control->inherits("QRadioButton") || control->inherits("QCheckBox")) {
        control->setStyleSheet(control->styleSheet()
            + QStringLiteral("%1 { outline: none; }").arg(QString::fromLatin1(control->metaObject()->className())));
        FocusRingOverlay::attach(control, AppRadius::small);
    }
}

void applySettingsLook(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, AppColor::canvas());
    palette.setColor(QPalette::WindowText, AppColor::textPrimary());
    palette.setColor(QPalette::Base, AppColor::controlTrack());
    palette.setColor(QPalette::Text, AppColor::textPrimary());
    palette.setColor(QPalette::Button, AppColor::controlSelected());
    palette.setColor(QPalette::ButtonText, AppColor::textPrimary());
    palette.setColor(QPalette::Highlight, AppColor::controlToggleOn());
    widget->setPalette(palette);
    widget->setStyleSheet(settingsControlStyle());
}

namespace {

QHBoxLayout* rowFrame(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppSpacing::x4, AppSpacing::x3, AppSpacing::x4, AppSpacing::x3);
    layout->setSpacing(12);
    return layout;
}

QVBoxLayout* textBlock(QHBoxLayout* row)
{
    auto* block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(3);
    row->addLayout(block, 1);
    // The row's spacing on both sides of the flexible spacer after the text (a spacer takes none of its own).
    row->addSpacing(12);
    return block;
}

} // namespace

// --- buttons ---

SettingsButton::SettingsButton(const QString& title, Role role, QWidget* parent)
    : QAbstractButton(parent)
    , m_role(role)
{
    setText(title);
    setFont(m_role == Role::plain ? ShellPainting::font(AppUIFontSize::meta, QFont::Normal)
                                  : ShellPainting::font(AppUIFontSize::body, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
    // A plain button is its label alone: the ring lies around it, outside it.
    if (m_role == Role::plain)
        FocusRingOverlay::attach(this, AppRadius::small);
    if (m_role == Role::primary || m_role == Role::secondary) {
        m_hoverFade = new QVariantAnimation(this);
        m_hoverFade->setDuration(120);
        m_hoverFade->setEasingCurve(AppEasing::easeOut());
        connect(m_hoverFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_hoverAmount = value.toReal();
            update();
        });
    }
}

// The hover fill fades (ease-out, 0.12 s); pressing and reduced motion change it at once.
void SettingsButton::setHovered(bool hovered)
{
    m_hovered = hovered;
    const qreal target = hovered ? 1.0 : 0.0;
    if (!m_hoverFade || ReducedMotion::isReduced()) {
        if (m_hoverFade)
            m_hoverFade->stop();
        m_hoverAmount = target;
        update();
        return;
    }
    m_hoverFade->stop();
    m_hoverFade->setStartValue(m_hoverAmount);
    m_hoverFade->setEndValue(target);
    m_hoverFade->start();
}

void SettingsButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void SettingsButton::setLabelFrameWidth(int width)
{
    m_labelFrameWidth = width;
    updateGeometry();
    update();
}

QColor SettingsButton::fill(Role role, bool pressed, bool hovered)
{
    if (role == Role::danger) {
        QColor color = AppColor::danger();
        color.setAlphaF(pressed ? 0.14 : 0.08);
        return color;
    }
    if (pressed)
        return AppColor::controlEmphasizedPressed();
    if (hovered)
        return role == Role::primary ? AppColor::controlEmphasizedHover() : AppColor::controlPressed();
    return role == Role::primary ? AppColor::controlEmphasized() : AppColor::controlSelected();
}

QSize SettingsButton::sizeHint() const
{
    if (m_role == Role::plain)
        return { fontMetrics().horizontalAdvance(text()), fontMetrics().height() };
    int label = fontMetrics().horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        label += buttonSymbolSize + 6;
    if (m_labelFrameWidth > 0)
        label = m_labelFrameWidth;
    return { label + 2 * AppSpacing::x3, 32 };
}

void SettingsButton::changeEvent(QEvent* event)
{
    // A disabled button's outline is dimmed outside it too.
    if (event->type() == QEvent::EnabledChange)
        updateOutlineBehind(this);
    QAbstractButton::changeEvent(event);
}

void SettingsButton::paintOutlinedShape(QPainter& painter) const
{
    if (m_role == Role::plain)
        return;
    QColor border = AppColor::controlStrongBorder();
    if (m_role == Role::danger) {
        border = AppColor::danger();
        border.setAlphaF(0.4);
    }
    painter.save();
    if (!isEnabled())
        painter.setOpacity(painter.opacity() * AppControlSizes::disabledOpacity);
    DrawerPainting::roundedRect(painter, QRectF(rect()), 5, {}, border);
    painter.restore();
}

void SettingsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_role == Role::plain) {
        // No look of its own under the pointer or the press.
        QColor foreground = AppColor::textPrimary();
        if (!isEnabled())
            foreground.setAlphaF(0.45);
        painter.setPen(foreground);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    // The styles have no disabled look of their own: a disabled button is dimmed whole, as the
    // platform's controls are, and shows no hover.
    if (!isEnabled())
        painter.setOpacity(AppControlSizes::disabledOpacity);
    keepOutlineBehind(this);
    QColor surface = fill(m_role, isDown(), m_hovered && isEnabled());
    if (!isDown() && m_role != Role::danger) {
        const qreal amount = isEnabled() ? m_hoverAmount : 0.0;
        const QColor rest = fill(m_role, false, false);
        const QColor hover = fill(m_role, false, true);
        const auto mix = [amount](float from, float to) { return from + (to - from) * float(amount); };
        surface = QColor::fromRgbF(mix(rest.redF(), hover.redF()), mix(rest.greenF(), hover.greenF()),
            mix(rest.blueF(), hover.blueF()), mix(rest.alphaF(), hover.alphaF()));
    }
    DrawerPainting::roundedRect(painter, QRectF(rect()), 5, surface, {});
    const qreal dimmed = painter.opacity();
    painter.setOpacity(1); // the outline dims itself
    paintOutlinedShape(painter);
    painter.setOpacity(dimmed);
    QColor foreground = m_role == Role::primary ? AppColor::onAction()
        : m_role == Role::secondary             ? AppColor::textSecondary()
                                                : AppColor::danger();
    painter.setPen(foreground);
    painter.setFont(font());
    QRect content = rect().adjusted(AppSpacing::x3, 0, -AppSpacing::x3, 0);
    if (m_labelFrameWidth > 0) {
        int label = fontMetrics().horizontalAdvance(text());
        if (!m_symbol.isEmpty())
            label += buttonSymbolSize + 6;
        const int frameLeft = content.left() + (content.width() - m_labelFrameWidth) / 2;
        content = QRect(frameLeft + (m_labelFrameWidth - label) / 2, 0, std::max(label, 0) + 1, height());
    }
    if (!m_symbol.isEmpty()) {
        const QPixmap icon = AppIcons::symbol(m_symbol, foreground, buttonSymbolSize, devicePixelRatioF());
        painter.drawPixmap(QPoint(content.left(), (height() - buttonSymbolSize) / 2), icon);
        content.setLeft(content.left() + buttonSymbolSize + 6);
    }
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, text());
    FocusRing::paint(painter, this, QRectF(rect()), 5);
}

void SettingsButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void SettingsButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

SettingsStatusDot::SettingsStatusDot(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(6, 6);
}

void SettingsStatusDot::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void SettingsStatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(rect());
}

// --- frames ---

namespace {

class Line : public QWidget {
public:
    explicit Line(int inset, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_inset(inset)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect().adjusted(m_inset, 0, -m_inset, 0), AppColor::borderSoft());
    }

private:
    int m_inset;
};

} // namespace

SettingsSection::SettingsSection(const QString& title, const std::optional<QString>& note, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(AppSpacing::x2);
    // Title and note share the first baseline (a box layout would only centre them): both
    // stand at the top, the smaller note lowered by what the title's ascent exceeds its own.
    titleLine->addWidget(
        settingsLabel(title, AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), false, this), 0,
        Qt::AlignTop);
    // The line's spacing stands on both sides of the flexible spacer.
    titleLine->addSpacing(AppSpacing::x2);
    titleLine->addStretch(1);
    m_note = settingsLabel(QString(), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), false, this);
    m_note->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_note->setContentsMargins(0,
        QFontMetrics(ShellPainting::font(AppUIFontSize::body, QFont::DemiBold)).ascent()
            - QFontMetrics(ShellPainting::font(AppUIFontSize::meta)).ascent(),
        0, 0);
    titleLine->addWidget(m_note, 0, Qt::AlignTop);
    column->addLayout(titleLine);
    column->addSpacing(AppSpacing::x3);
    column->addWidget(new Line(0, this));
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    column->addLayout(m_content);
    setNote(note);
    setAccessibleName(title);
}

void SettingsSection::setNote(const std::optional<QString>& note)
{
    m_note->setText(note.value_or(QString()));
    m_note->setVisible(note.has_value());
}

void SettingsSection::addRow(QWidget* row)
{
    if (m_rows++ > 0)
        m_content->addWidget(new RowSeparator(this));
    m_content->addWidget(row);
}

QWidget* SettingsSection::addFooter(QWidget* content)
{
    auto* footer = new QWidget(this);
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Line(0, footer));
    auto* inner = new QVBoxLayout;
    // The line lies over the footer's top inset rather than above it.
    inner->setContentsMargins(AppSpacing::x4, AppSpacing::x3 - 1, AppSpacing::x4, AppSpacing::x3);
    inner->addWidget(content);
    column->addLayout(inner);
    m_content->addWidget(footer);
    return footer;
}

RowSeparator::RowSeparator(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
}

void RowSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect().adjusted(AppSpacing::x4, 0, -AppSpacing::x4, 0), AppColor::borderSoft());
}

// --- rows ---

ToggleRow::ToggleRow(const QString& title, const std::optional<QString>& detail, QWidget* parent)
    : QWidget(parent)
{
    auto* row = rowFrame(this);
    auto* text = textBlock(row);
    text->addWidget(
        settingsLabel(title, AppUIFontSize::body, QFont::Medium, AppColor::textPrimary(), true, this));
    m_detail = settingsLabel(
        detail.value_or(QString()), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true, this);
    m_detail->setVisible(detail.has_value());
    text->addWidget(m_detail);
    m_switch = new AppSwitch(QString(), AppControlSize::regular, this);
    m_switch->setAccessibleName(title);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &QAbstractButton::toggled, this, &ToggleRow::toggled);
}

void ToggleRow::setOn(bool on)
{
    const QSignalBlocker quiet(m_switch);
    m_switch->setOn(on);
}

void ToggleRow::setDetail(const QString& detail)
{
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

namespace {

// The stepper as tools see it: a spin box with its value, range and step, stepped by the
// increase and decrease actions as by the arrows.
class StepperAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit StepperAccessible(SettingsStepper* stepper)
        : QAccessibleWidget(stepper, QAccessible::SpinBox)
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
            return QLocale().toString(stepper()->value());
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        return QStringList { increaseAction(), decreaseAction() } + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            stepper()->stepUp();
        else if (name == decreaseAction())
            stepper()->stepDown();
        else
            QAccessibleWidget::doAction(name);
    }

    QVariant currentValue() const override { return stepper()->value(); }
    void setCurrentValue(const QVariant& value) override { stepper()->setValue(value.toDouble()); }
    QVariant maximumValue() const override { return stepper()->maximum(); }
    QVariant minimumValue() const override { return stepper()->minimum(); }
    QVariant minimumStepSize() const override { return stepper()->step(); }

private:
    SettingsStepper* stepper() const { return static_cast<SettingsStepper*>(widget()); }
};

QAccessibleInterface* stepperAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("SettingsStepper") && object && object->isWidgetType())
        return new StepperAccessible(static_cast<SettingsStepper*>(object));
    return nullptr;
}

} // namespace

SettingsStepper::SettingsStepper(double minimum, double maximum, double step, QWidget* parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_step(step)
    , m_value(minimum)
{
    // First, before anything asks for this widget's interface and keeps the generic one.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(stepperAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsStepper::setValue(double value)
{
    const double snapped = std::clamp(std::round(value / m_step) * m_step, m_minimum, m_maximum);
    if (std::abs(snapped - m_value) < 1e-9)
        return;
    m_value = snapped;
    update();
    QAccessibleValueChangeEvent changed(this, m_value);
    QAccessible::updateAccessibility(&changed);
    Q_EMIT valueChanged(m_value);
}

QSize SettingsStepper::sizeHint() const { return { 16, 24 }; }

void SettingsStepper::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), 4, AppColor::controlTrack(), AppColor::controlBorder());
}

void SettingsStepper::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintOutlinedShape(painter);
    // The line between the halves: centred at a scale of 2, else on one whole row, as the outline.
    const qreal middle = height() / 2.0;
    const qreal dividerTop = OutlineStroke::centredOnEdge(painter) ? middle - 0.5 : std::floor(middle);
    painter.fillRect(QRectF(0, dividerTop, width(), 1), AppColor::controlBorder());
    constexpr int arrow = 9;
    const qreal x = (width() - arrow) / 2.0;
    const qreal dpr = devicePixelRatioF();
    painter.drawPixmap(QPointF(x, (height() / 2.0 - arrow) / 2.0),
        AppIcons::symbol(QStringLiteral("chevron.up"), AppColor::textMuted(), arrow, dpr));
    painter.drawPixmap(QPointF(x, height() / 2.0 + (height() / 2.0 - arrow) / 2.0),
        AppIcons::symbol(QStringLiteral("chevron.down"), AppColor::textMuted(), arrow, dpr));
    FocusRing::paint(painter, this, QRectF(rect()), 4);
}

void SettingsStepper::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->position().y() < height() / 2.0)
        stepUp();
    else
        stepDown();
}

void SettingsStepper::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        stepUp();
    else if (event->key() == Qt::Key_Down)
        stepDown();
    else
        QWidget::keyPressEvent(event);
}

NotchHoverDelayRow::NotchHoverDelayRow(QWidget* parent)
    : QWidget(parent)
{
    auto* row = rowFrame(this);
    row->addWidget(settingsLabel(QStringLiteral("悬停延迟"), AppUIFontSize::body, QFont::Medium,
        AppColor::textPrimary(), false, this));
    // The row's spacing stands on both sides of the flexible spacer.
    row->addSpacing(12);
    row->addStretch(1);
    // Qt 6.4 sets no tabular figures: the monospaced face keeps the digits one width.
    m_value = new QLabel(this);
    m_value->setTextFormat(Qt::PlainText);
    m_value->setFont(ShellPainting::font(AppUIFontSize::meta, QFont::Normal, true));
    QPalette palette = m_value->palette();
    palette.setColor(QPalette::WindowText, AppColor::textMuted());
    m_value->setPalette(palette);
    row->addWidget(m_value, 0, Qt::AlignVCenter);
    m_stepper = new SettingsStepper(0.1, 1.0, 0.05, this);
    m_stepper->setAccessibleName(QStringLiteral("悬停延迟"));
    row->addWidget(m_stepper, 0, Qt::AlignVCenter);
    setDelay(m_stepper->value());
    connect(m_stepper, &SettingsStepper::valueChanged, this, [this](double value) {
        showDelay(value);
        Q_EMIT delayChanged(value);
    });
}

void NotchHoverDelayRow::setDelay(double seconds)
{
    {
        const QSignalBlocker quiet(m_stepper);
        m_stepper->setValue(seconds);
    }
    showDelay(m_stepper->value());
}

void NotchHoverDelayRow::showDelay(double seconds)
{
    const QString text = SettingsPresentation::hoverDelayText(seconds, QLocale());
    m_value->setText(text);
    m_stepper->setAccessibleDescription(text);
}

class ElidedLabel : public QWidget {
public:
    explicit ElidedLabel(const QString& text, QWidget* parent)
        : QWidget(parent)
        , m_text(text)
    {
        setFont(ShellPainting::font(AppUIFontSize::meta));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(40);
    }
    void setText(const QString& text)
    {
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    const QString& text() const { return m_text; }
    QSize sizeHint() const override
    {
        return { fontMetrics().horizontalAdvance(m_text), fontMetrics().height() };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(AppColor::textMuted());
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter,
            fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()));
    }

private:
    QString m_text;
};

ReadonlyRow::ReadonlyRow(const QString& title, const QString& value, QWidget* parent)
    : QWidget(parent)
{
    auto* frame = rowFrame(this);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(3);
    frame->addLayout(text, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(
        settingsLabel(title, AppUIFontSize::body, QFont::Medium, AppColor::textSecondary(), false, this));
    // The row's 12 on both sides of the flexible spacer before the value (a spacer takes none
    // of its own); the value ends at the row's trailing inset.
    row->addSpacing(12);
    m_value = new ElidedLabel(value, this);
    row->addWidget(m_value, 1);
    text->addLayout(row);
    m_detail = settingsLabel(QString(), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true, this);
    m_detail->hide();
    text->addWidget(m_detail);
    setAccessibleName(title);
}

void ReadonlyRow::setValue(const QString& value) { m_value->setText(value); }

void ReadonlyRow::setDetail(const QString& detail)
{
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    setAccessibleDescription(detail);
}

QString ReadonlyRow::value() const { return m_value->text(); }

SettingsActionRow::SettingsActionRow(const QString& title, const QString& detail, const QString& buttonTitle,
    std::optional<QColor> statusColor, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
{
    auto* row = rowFrame(this);
    auto* text = textBlock(row);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(AppSpacing::x2);
    if (statusColor) {
        m_dot = new SettingsStatusDot(*statusColor, this);
        titleLine->addWidget(m_dot, 0, Qt::AlignVCenter);
    }
    m_title = settingsLabel(title, AppUIFontSize::body, QFont::Medium, AppColor::textPrimary(), false, this);
    titleLine->addWidget(m_title);
    titleLine->addStretch(1);
    text->addLayout(titleLine);
    m_detail = settingsLabel(detail, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true, this);
    text->addWidget(m_detail);
    m_button = new SettingsButton(buttonTitle, SettingsButton::Role::primary, this);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    QObject::connect(m_button, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
}

DangerActionRow::DangerActionRow(
    const QString& title, const QString& detail, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
{
    auto* row = rowFrame(this);
    auto* text = textBlock(row);
    text->addWidget(
        settingsLabel(title, AppUIFontSize::body, QFont::Medium, AppColor::textPrimary(), false, this));
    text->addWidget(
        settingsLabel(detail, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), true, this));
    m_button = new SettingsButton(QStringLiteral("清空今日记录…"), SettingsButton::Role::danger, this);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    QObject::connect(m_button, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
}

// --- category list ---

class SettingsCategoryRow : public QAbstractButton {
public:
    SettingsCategoryRow(SettingsCategory category, QWidget* parent)
        : QAbstractButton(parent)
        , m_category(category)
        , m_fade(this) // a child, so a look at the row can wait for its fade
    {
        setText(SettingsCategories::title(category));
        setAccessibleName(text());
        // Tools read which category is the highlighted one.
        PaintedAccessibility::setExclusiveChoice(this);
        setFixedHeight(40);
        setFont(ShellPainting::font(AppUIFontSize::body, QFont::Medium));
        m_fade.setDuration(120);
        m_fade.setEasingCurve(AppEasing::easeOut());
        connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_hoverAmount = value.toReal();
            update();
        });
    }
    SettingsCategory category() const { return m_category; }
    void setSelected(bool selected)
    {
        m_selected = selected;
        setChecked(selected);
        update();
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        setHovered(true);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        setHovered(false);
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Qt::transparent;
        if (m_selected) {
            fill = AppColor::controlEmphasizedPressed();
        } else if (m_hoverAmount > 0) {
            fill = AppColor::controlTrack();
            fill.setAlphaF(fill.alphaF() * m_hoverAmount);
        }
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), AppRadius::small, AppRadius::small);
        painter.fillPath(path, fill);
        const QColor foreground = m_selected ? AppColor::textPrimary() : AppColor::textSecondary();
        const int x = AppSpacing::x3;
        const QPixmap icon
            = AppIcons::symbol(SettingsCategories::symbol(m_category), foreground, 17, devicePixelRatioF());
        painter.drawPixmap(QPoint(x + (24 - 17) / 2, (height() - 17) / 2), icon);
        painter.setPen(foreground);
        painter.setFont(font());
        // The title ends the row's 12 before the flexible spacer that closes the row.
        painter.drawText(rect().adjusted(x + 24 + AppSpacing::x3, 0, -(x + AppSpacing::x3), 0),
            Qt::AlignVCenter | Qt::AlignLeft, text());
        FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
    }

private:
    // The hover fill fades in and out (ease-out, 0.12 s); it jumps under reduced motion.
    void setHovered(bool hovered)
    {
        const qreal target = hovered ? 1.0 : 0.0;
        m_fade.stop();
        if (ReducedMotion::isReduced()) {
            m_hoverAmount = target;
            update();
            return;
        }
        m_fade.setStartValue(m_hoverAmount);
        m_fade.setEndValue(target);
        m_fade.start();
    }

    SettingsCategory m_category;
    bool m_selected = false;
    qreal m_hoverAmount = 0;
    QVariantAnimation m_fade;
};

namespace {

class ReturnButton : public QAbstractButton {
public:
    explicit ReturnButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(SettingsPresentation::returnTitle);
        setAccessibleName(text());
        setObjectName(QStringLiteral("settings-return-to-app"));
        setFont(ShellPainting::font(AppUIFontSize::body, QFont::Medium));
        setFixedHeight(AppSpacing::x8 + 18 + AppSpacing::x6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A plain button: no look of its own while pressed.
        const QColor color = AppColor::textPrimary();
        const QRect line(AppSpacing::x6, AppSpacing::x8, width() - 2 * AppSpacing::x6, 18);
        painter.drawPixmap(QPoint(line.left(), line.top() + 2),
            AppIcons::symbol(QStringLiteral("arrow.left"), color, AppUIFontSize::body, devicePixelRatioF()));
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(line.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        FocusRing::paint(painter, this, QRectF(line), AppRadius::small);
    }
};

} // namespace

SettingsCategoryList::SettingsCategoryList(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(192);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_return = new ReturnButton(this);
    column->addWidget(m_return);
    connect(m_return, &QAbstractButton::clicked, this, &SettingsCategoryList::returnToApp);
    auto* group = new QVBoxLayout;
    group->setContentsMargins(AppSpacing::x3, 0, AppSpacing::x3, 0);
    group->setSpacing(AppSpacing::x1);
    for (const SettingsCategory category : Json::allCases<SettingsCategory>()) {
        auto* row = new SettingsCategoryRow(category, this);
        group->addWidget(row);
        m_rows.push_back(row);
        connect(row, &QAbstractButton::clicked, this, [this, row, category] {
            row->setSelected(row->category() == m_selected); // a click toggles the check; the page moves the highlight
            Q_EMIT navigate(category);
        });
    }
    column->addLayout(group);
    column->addStretch(1);
    column->addSpacing(AppSpacing::x6);
    setSelectedCategory(m_selected);
}

void SettingsCategoryList::setSelectedCategory(SettingsCategory category)
{
    m_selected = category;
    for (SettingsCategoryRow* row : m_rows)
        row->setSelected(row->category() == category);
}

QAbstractButton* SettingsCategoryList::rowButton(SettingsCategory category) const
{
    for (SettingsCategoryRow* row : m_rows) {
        if (row->category() == category)
            return row;
    }
    return nullptr;
}

void SettingsCategoryList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::panel());
    painter.fillRect(QRect(width() - 1, 0, 1, height()), AppColor::borderSoft());
}
