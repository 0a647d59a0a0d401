#include "ui/notch/NotchControls.h"
#include "ui/controls/OutlineStroke.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/PaintedAccessibility.h"

#include "app/notch/NativeNotchView.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"

#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

QFont NotchFonts::system(double pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(int(std::lround(pixels)));
    font.setWeight(weight);
    return font;
}

QFont NotchFonts::mono(double pixels, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(std::lround(pixels)));
    font.setWeight(weight);
    return font;
}

QColor notchToneColor(NotchTone tone)
{
    switch (tone) {
    case NotchTone::textPrimary:
        return AppColor::textPrimary();
    case NotchTone::textSecondary:
        return AppColor::textSecondary();
    case NotchTone::textMuted:
        return AppColor::textMuted();
    case NotchTone::textFaint:
        return AppColor::textFaint();
    case NotchTone::temporalSignal:
        return AppColor::temporalSignal();
    case NotchTone::warning:
        return AppColor::warning();
    case NotchTone::success:
        break;
    }
    return AppColor::success();
}

namespace {

QColor withAlpha(QColor c, double opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

} // namespace

namespace NotchPainting {

void drawSymbol(QPainter& p, const QPixmap& pixmap, const QRectF& box, double degrees)
{
    if (degrees == 0) {
        p.drawPixmap(box.topLeft(), pixmap);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(box.center());
    p.rotate(degrees);
    p.drawPixmap(QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()), pixmap,
        QRectF(QPointF(), QSizeF(pixmap.size())));
    p.restore();
}

Chevron openingChevron(double openness)
{
    if (openness >= 1)
        return { QStringLiteral("chevron.up"), 0 };
    return { QStringLiteral("chevron.down"), 180 * std::max(0.0, openness) };
}

} // namespace NotchPainting

NotchButton::NotchButton(Style style, const QString& title, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_symbol(symbol)
{
    setText(title);
    // Tab reaches it once the panel holds the keyboard; a click leaves the keyboard where it is.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    switch (style) {
    case Style::action:
        m_font = NotchFonts::system(12, QFont::Medium);
        m_height = 30;
        break;
    case Style::reminder:
        m_font = NotchFonts::system(14, QFont::Medium);
        m_height = 40;
        m_fillsWidth = true;
        break;
    case Style::footer:
        m_font = NotchFonts::system(12, QFont::Normal);
        m_height = 36;
        m_fillsWidth = true;
        break;
    case Style::codexOpen:
        m_font = NotchFonts::system(12, QFont::Medium);
        m_height = 32;
        break;
    case Style::plain:
        m_font = NotchFonts::system(12, QFont::Normal);
        m_height = 24;
        break;
    case Style::segment:
        m_font = NotchFonts::system(12, QFont::Medium);
        m_height = 36;
        m_fillsWidth = true;
        setCheckable(true);
        break;
    }
    if (!title.isEmpty())
        setAccessibleName(title);
    setSizePolicy(m_fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The shape's outer part lies in the parent: it moves with the press and changes with the look.
    connect(this, &QAbstractButton::pressed, this, [this] { updateOutlineBehind(this); });
    connect(this, &QAbstractButton::released, this, [this] { updateOutlineBehind(this); });
    connect(this, &QAbstractButton::toggled, this, [this] { updateOutlineBehind(this); });
}

void NotchButton::setPrimary(bool primary)
{
    m_primary = primary;
    update();
    updateOutlineBehind(this);
}

void NotchButton::setFillsWidth(bool fills)
{
    m_fillsWidth = fills;
    setSizePolicy(fills ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

void NotchButton::setKeyCap(const QString& text)
{
    m_keyCap = text;
    updateGeometry();
}

QColor NotchButton::fillColour() const
{
    const bool pressed = isDown();
    switch (m_style) {
    case Style::action:
        return m_primary ? (pressed ? AppColor::actionActive() : AppColor::action())
                         : (pressed ? AppColor::controlPressed() : AppColor::controlTrack());
    case Style::reminder:
        return m_primary ? (pressed ? AppColor::controlEmphasizedPressed() : AppColor::controlEmphasized())
                         : (pressed ? AppColor::controlPressed() : AppColor::controlTrack());
    case Style::footer:
        return pressed ? AppColor::tint3() : QColor(Qt::transparent);
    case Style::codexOpen:
        return pressed ? AppColor::controlPressed() : (m_hovering ? AppColor::controlTrack() : QColor(Qt::transparent));
    case Style::segment:
        return isChecked() ? AppColor::controlEmphasized() : QColor(Qt::transparent);
    case Style::plain:
        break;
    }
    return Qt::transparent;
}

QColor NotchButton::borderColour() const
{
    switch (m_style) {
    case Style::action:
        return m_primary ? AppColor::actionHover() : AppColor::controlBorder();
    case Style::reminder:
        return m_primary ? AppColor::controlStrongBorder() : AppColor::controlBorder();
    default:
        return Qt::transparent;
    }
}

QColor NotchButton::textColour() const
{
    if (m_foreground.isValid())
        return m_foreground;
    switch (m_style) {
    case Style::action:
        return m_primary ? AppColor::onAction() : AppColor::textSecondary();
    case Style::reminder:
    case Style::footer:
        return m_primary ? AppColor::textPrimary() : AppColor::textSecondary();
    case Style::codexOpen:
        return m_hovering ? AppColor::textPrimary() : AppColor::textSecondary();
    case Style::segment:
        return isChecked() ? AppColor::textPrimary() : AppColor::textSecondary();
    case Style::plain:
        break;
    }
    return AppColor::textFaint();
}

namespace {
constexpr double keyCapGap = 6;

double horizontalInset(NotchButton::Style style)
{
    switch (style) {
    case NotchButton::Style::action:
        return 11;
    case NotchButton::Style::codexOpen:
        return 10;
    case NotchButton::Style::reminder:
    case NotchButton::Style::footer:
    case NotchButton::Style::segment:
        return 8;
    case NotchButton::Style::plain:
        break;
    }
    return 0;
}
} // namespace

QSize NotchButton::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    double width = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        width += m_symbolPixels + (text().isEmpty() ? 0 : m_symbolGap);
    if (!m_keyCap.isEmpty())
        width += keyCapGap + QFontMetricsF(NotchFonts::mono(9, QFont::Medium)).horizontalAdvance(m_keyCap) + 8;
    return QSize(int(std::ceil(width + 2 * horizontalInset(m_style))), int(m_height));
}

QSize NotchButton::minimumSizeHint() const
{
    if (!m_fillsWidth)
        return sizeHint();
    // A shared row may squeeze the key cap away, never the title.
    const QFontMetricsF fm(m_font);
    double width = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        width += m_symbolPixels + (text().isEmpty() ? 0 : m_symbolGap);
    return QSize(int(std::ceil(width + 2 * horizontalInset(m_style))), int(m_height));
}

void NotchButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    if (m_style == Style::codexOpen)
        updateOutlineBehind(this);
    QAbstractButton::enterEvent(event);
}

void NotchButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    if (m_style == Style::codexOpen)
        updateOutlineBehind(this);
    QAbstractButton::leaveEvent(event);
}

bool NotchKeyboard::presses(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

void NotchButton::keyPressEvent(QKeyEvent* event)
{
    // Space presses every button; Return and Enter act too, as on the todo rows.
    if (NotchKeyboard::presses(event)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

QRectF NotchButton::shapeRect() const
{
    // The shape is the whole frame. The action and agent styles move down a point while pressed.
    QRectF r = QRectF(rect());
    if (isDown() && (m_style == Style::action || m_style == Style::codexOpen))
        r.translate(0, 1);
    return r;
}

void NotchButton::paintOutlinedShape(QPainter& p) const
{
    // The outline is stroked on the frame's edge.
    DrawerPainting::roundedRect(p, shapeRect(), 6, fillColour(), borderColour());
}

void NotchButton::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintOutlinedShape(p);
    const QRectF r = shapeRect();
    const double radius = 6;
    // The content, centred: symbol, title, key cap.
    const QColor colour = textColour();
    const QFont capFont = NotchFonts::mono(9, QFont::Medium);
    const Content content = fittedContent();
    const QString& title = content.title;
    const double elidedWidth = content.titleWidth;
    const double capWidth = content.keyCapWidth;
    const double symbolWidth = m_symbol.isEmpty() ? 0 : m_symbolPixels;
    const double gap = !m_symbol.isEmpty() && elidedWidth > 0 ? m_symbolGap : 0;
    const double total = symbolWidth + gap + elidedWidth + (capWidth > 0 ? keyCapGap + capWidth : 0);
    // Centred in the frame, whatever the frame's size: a symbol in a larger hit frame too.
    double x = r.center().x() - total / 2;
    const double cy = r.center().y();
    const auto drawSymbol = [&](double at) {
        const QPixmap pix = AppIcons::symbol(m_symbol, colour, int(std::lround(m_symbolPixels)), devicePixelRatioF());
        NotchPainting::drawSymbol(p, pix, QRectF(at, cy - m_symbolPixels / 2, m_symbolPixels, m_symbolPixels), m_symbolTurn);
    };
    if (!m_symbol.isEmpty() && !m_trailingSymbol) {
        drawSymbol(x);
        x += symbolWidth + gap;
    }
    if (!title.isEmpty()) {
        p.setFont(m_font);
        p.setPen(colour);
        p.drawText(QRectF(x, r.top(), elidedWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        x += elidedWidth;
    }
    if (!m_symbol.isEmpty() && m_trailingSymbol) {
        x += gap;
        drawSymbol(x);
        x += symbolWidth;
    }
    if (capWidth > 0) {
        x += keyCapGap;
        const QRectF cap(x, cy - 9, capWidth, 18);
        QPainterPath path;
        path.addRoundedRect(cap, 4, 4);
        p.fillPath(path, AppColor::raisedSurface());
        p.setFont(capFont);
        p.setPen(AppColor::textFaint());
        p.drawText(cap, Qt::AlignCenter, content.keyCap);
    }
    FocusRing::paint(p, this, QRectF(rect()), radius);
}

NotchButton::Content NotchButton::fittedContent() const
{
    const QFontMetricsF fm(m_font);
    const QFontMetricsF capMetrics(NotchFonts::mono(9, QFont::Medium));
    Content c;
    c.title = text();
    c.titleWidth = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    c.keyCap = m_keyCap;
    c.keyCapWidth = m_keyCap.isEmpty() ? 0 : capMetrics.horizontalAdvance(m_keyCap) + 8;
    const double symbolWidth = m_symbol.isEmpty() ? 0 : m_symbolPixels;
    const double gap = !m_symbol.isEmpty() && c.titleWidth > 0 ? m_symbolGap : 0;
    const double available = width() - 1 - 2 * horizontalInset(m_style) + 1;
    const auto total = [&] {
        return symbolWidth + gap + c.titleWidth + (c.keyCapWidth > 0 ? keyCapGap + c.keyCapWidth : 0);
    };
    if (total() > available && c.keyCapWidth > 0) {
        // The cap gives way first: cut to what is left, or gone when not even a few letters fit.
        const double room = c.keyCapWidth - 8 - (total() - available);
        if (room >= capMetrics.horizontalAdvance(QStringLiteral("Ctrl…"))) {
            c.keyCap = capMetrics.elidedText(m_keyCap, Qt::ElideRight, room);
            c.keyCapWidth = capMetrics.horizontalAdvance(c.keyCap) + 8;
        } else {
            c.keyCap.clear();
            c.keyCapWidth = 0;
        }
    }
    if (total() > available && c.titleWidth > 0) {
        const double width = std::max(0.0, c.titleWidth - (total() - available));
        c.title = fm.elidedText(text(), Qt::ElideRight, width);
        c.titleWidth = width;
    }
    return c;
}

NotchRowAction::NotchRowAction(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NotchRowAction::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FocusRing::paint(p, this, QRectF(rect()), 5);
}

void NotchRowAction::keyPressEvent(QKeyEvent* event)
{
    if (NotchKeyboard::presses(event)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// The row repaints as a part takes or leaves the keyboard.
void NotchRowAction::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    if (parentWidget())
        parentWidget()->update();
}

void NotchRowAction::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    if (parentWidget())
        parentWidget()->update();
}

NotchTodoRow::NotchTodoRow(
    const NotchTodoItem& item, std::function<void()> toggle, std::function<void()> startFocus, QWidget* parent)
    : QWidget(parent)
    , m_isCore(item.isCore)
    , m_completed(item.todo.state == ActionTodoState::completed)
    , m_open(item.todo.state == ActionTodoState::open)
    , m_title(item.todo.title)
    , m_projectColour(AppColor::projectColor(item.projectColor))
    , m_toggle(std::move(toggle))
    , m_startFocus(std::move(startFocus))
{
    setMouseTracking(true);
    setFixedHeight(m_isCore ? 38 : 32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The role first: naming the row may already make assistive tools read it.
    PaintedAccessibility::setRole(this, QAccessible::ListItem);
    setAccessibleName(m_title);
    m_completionAction = new NotchRowAction(this);
    m_completionAction->setObjectName(QStringLiteral("todo-complete:") + item.todo.id.toString(QUuid::WithoutBraces));
    m_completionAction->setAccessibleName(
        (m_completed ? QStringLiteral("重新打开 ") : QStringLiteral("完成 ")) + m_title);
    m_completionAction->setToolTip(completionToolTip());
    connect(m_completionAction, &QAbstractButton::clicked, this, [this] {
        if (m_toggle)
            m_toggle();
    });
    // Hidden from assistive tools and the keyboard unless the todo is open.
    if (m_open) {
        m_focusAction = new NotchRowAction(this);
        m_focusAction->setObjectName(QStringLiteral("todo-focus:") + item.todo.id.toString(QUuid::WithoutBraces));
        m_focusAction->setAccessibleName(QStringLiteral("从 ") + m_title + QStringLiteral(" 开始专注"));
        m_focusAction->setAccessibleDescription(NotchTexts::focusFromTodoHint);
        m_focusAction->setToolTip(NotchTexts::focusFromTodo);
        connect(m_focusAction, &QAbstractButton::clicked, this, [this] {
            if (m_startFocus)
                m_startFocus();
        });
    }
}

void NotchTodoRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_completionAction->setGeometry(completionRect());
    if (m_focusAction)
        m_focusAction->setGeometry(focusActionRect());
}

QSize NotchTodoRow::sizeHint() const
{
    return QSize(200, m_isCore ? 38 : 32);
}

QRect NotchTodoRow::completionRect() const
{
    return QRect(width() - 26, (height() - 28) / 2, 26, 28);
}

QRect NotchTodoRow::focusActionRect() const
{
    return QRect(width() - 36 - 26, (height() - 28) / 2, 26, 28);
}

bool NotchTodoRow::isFocusActionVisible() const
{
    // Under the pointer only; the keyboard that reaches the button sees its ring.
    return m_hovered && m_open;
}

QColor NotchTodoRow::completionStrokeColour() const
{
    if (m_completed)
        return AppColor::success();
    return m_completionHovered ? AppColor::temporalSignal() : AppColor::textFaint();
}

QColor NotchTodoRow::titleColour() const
{
    if (m_completed)
        return AppColor::textMuted();
    return m_isCore ? AppColor::textPrimary() : AppColor::textSecondary();
}

QFont::Weight NotchTodoRow::titleWeight() const
{
    return !m_completed && m_isCore ? QFont::DemiBold : QFont::Normal;
}

QString NotchTodoRow::completionToolTip() const
{
    return m_completed ? NotchTexts::reopenTodo : NotchTexts::completeTodo;
}

void NotchTodoRow::track(const QPoint& at)
{
    const bool hovered = rect().contains(at);
    const bool ring = completionRect().contains(at);
    if (hovered != m_hovered || ring != m_completionHovered) {
        m_hovered = hovered;
        m_completionHovered = ring;
        update();
    }
}

void NotchTodoRow::mouseMoveEvent(QMouseEvent* event)
{
    track(event->position().toPoint());
}

void NotchTodoRow::leaveEvent(QEvent*)
{
    track(QPoint(-1, -1));
}

void NotchTodoRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // The hover flag follows the pointer; a click is a hover too.
    track(at);
    if (completionRect().contains(at)) {
        if (m_toggle)
            m_toggle();
    } else if (isFocusActionVisible() && focusActionRect().contains(at)) {
        if (m_startFocus)
            m_startFocus();
    }
}

bool NotchTodoRow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (completionRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), completionToolTip(), this);
        else if (isFocusActionVisible() && focusActionRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), NotchTexts::focusFromTodo, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void NotchTodoRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (m_hovered) {
        QPainterPath bg;
        bg.addRoundedRect(r, 6, 6);
        p.fillPath(bg, withAlpha(AppColor::controlSelected(), 0.48));
    }
    const double cy = r.center().y();
    // Colour bar.
    const double barHeight = m_isCore ? 25 : 15;
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, cy - barHeight / 2, 2, barHeight), 1, 1);
    p.fillPath(bar, m_isCore ? m_projectColour : AppColor::textFaint());
    // Ring on the right, then the badge; the title takes the rest.
    const QRectF ring = QRectF(completionRect()).adjusted(6, 7, -6, -7);
    double right = completionRect().left() - 10;
    if (m_isCore) {
        const QFont badge = NotchFonts::mono(9, QFont::Medium);
        const double w = QFontMetricsF(badge).horizontalAdvance(NotchTexts::core);
        p.setFont(badge);
        p.setPen(AppColor::textFaint());
        p.drawText(QRectF(right - w, 0, w + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, NotchTexts::core);
        right -= w + 10;
    }
    // The start-focus button is a layer over the row: the title keeps its length beneath it.
    const QFont titleFont = NotchFonts::system(13, titleWeight());
    const double titleLeft = 2 + 10;
    // The row's spacing of 10 on both sides of a spacer of at least 8.
    const double titleWidth = std::max(0.0, right - 8 - 10 - titleLeft);
    const QString title = QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, titleWidth);
    p.setFont(titleFont);
    p.setPen(titleColour());
    const QRectF titleRect(titleLeft, 0, titleWidth, r.height());
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, title);
    if (m_completed) {
        const double w = QFontMetricsF(titleFont).horizontalAdvance(title);
        p.setPen(QPen(withAlpha(AppColor::textFaint(), 0.72), 1));
        p.drawLine(QPointF(titleLeft, cy + 0.5), QPointF(titleLeft + w, cy + 0.5));
    }
    // Completion ring.
    if (m_completed) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColor::success());
        p.drawEllipse(ring);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(completionStrokeColour(), 1));
    // Stroked on the circle's edge, as the fill beneath.
    p.drawEllipse(OutlineStroke::strokeRect(p, ring, 1));
    if (m_completed)
        p.drawPixmap(QPointF(ring.center().x() - 4, ring.center().y() - 4),
            AppIcons::symbol(QStringLiteral("checkmark"), AppColor::canvas(), 8, devicePixelRatioF()));
    // Start-focus button.
    if (isFocusActionVisible()) {
        const QRectF f = focusActionRect();
        QPainterPath path;
        path.addRoundedRect(f, 5, 5);
        p.fillPath(path, AppColor::controlPressed());
        p.drawPixmap(QPointF(f.center().x() - 5.5, f.center().y() - 5.5),
            AppIcons::symbol(QStringLiteral("scope"), AppColor::temporalSignal(), 11, devicePixelRatioF()));
    }
}

NotchPaintedWidget::NotchPaintedWidget(std::function<void(QPainter&, const QRect&)> paint, QSize hint, QWidget* parent)
    : QWidget(parent)
    , m_paint(std::move(paint))
    , m_hint(hint)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Lines, dots and tiles beside the texts that say what they mean.
    PaintedAccessibility::hide(this);
}

void NotchPaintedWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_paint(p, rect());
}
