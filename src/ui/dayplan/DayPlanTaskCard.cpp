#include "ui/dayplan/DayPlanTaskCard.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/PaintedAccessibility.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/style/AppEasing.h"

#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include "ui/controls/ShadowUnderlay.h"

#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double dragStartDistance = 4;
// The room between the items of a card's detail line.
constexpr int itemSpacing = 7;

// The todo's checkbox: an 18 × 18 rounded square in the project colour, filled and ticked
// when the todo is completed, inside a 30 × 30 hit frame.
class CheckBox : public QAbstractButton {
public:
    CheckBox(QColor color, bool checked, QWidget* parent)
        : QAbstractButton(parent)
        , m_color(std::move(color))
        , m_checked(checked)
    {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.45);
        const QRectF box(6.75, 6.75, 16.5, 16.5);
        painter.setPen(QPen(m_color, 1.5));
        painter.setBrush(m_checked ? QBrush(m_color) : Qt::NoBrush);
        painter.drawRoundedRect(box, 4, 4);
        if (m_checked)
            painter.drawPixmap(QRect(10, 10, 10, 10),
                AppIcons::symbol(QStringLiteral("checkmark"), AppColor::canvas(), 10, devicePixelRatioF()));
        painter.setOpacity(1);
        FocusRing::paint(painter, this, box, 4);
    }

private:
    QColor m_color;
    bool m_checked;
};

// A one-line label that keeps its whole text and paints it cut at the tail.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(DrawerPainting::font(pixelSize, weight));
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(fontMetrics().height());
    }
    QSize minimumSizeHint() const override { return { 20, fontMetrics().height() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
            fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// The detail line: its parts and the "·" between them spaced 7 apart, each after its symbol
// when it has one, cut at the tail as a whole; its text stays the whole line.
class DetailLine : public ElidedLabel {
public:
    DetailLine(std::vector<DayPlanTaskCard::DetailPart> parts, int pixelSize, const QColor& color, QWidget* parent)
        : ElidedLabel(DayPlanTaskCard::joinedDetail(parts), pixelSize, QFont::Normal, color, parent)
        , m_parts(std::move(parts))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor colour = palette().color(QPalette::WindowText);
        painter.setPen(colour);
        painter.setFont(font());
        const QFontMetrics fm = fontMetrics();
        const int symbolSize = font().pixelSize(); // the symbols at the line's font size
        const int right = width();
        int x = 0;
        const auto draw = [&](const QString& text) {
            const int w = fm.horizontalAdvance(text);
            const QString shown = x + w > right ? fm.elidedText(text, Qt::ElideRight, right - x) : text;
            painter.drawText(QRect(x, 0, right - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
            x += fm.horizontalAdvance(shown);
        };
        for (std::size_t i = 0; i < m_parts.size() && x < right; ++i) {
            if (i > 0) {
                x += itemSpacing;
                if (x < right)
                    draw(QStringLiteral("·"));
                x += itemSpacing;
                if (x >= right)
                    break;
            }
            if (!m_parts[i].symbol.isEmpty() && x + symbolSize < right) {
                painter.drawPixmap(QPoint(x, (height() - symbolSize) / 2),
                    AppIcons::symbol(m_parts[i].symbol, colour, symbolSize, devicePixelRatioF()));
                x += symbolSize + 3;
            }
            if (x < right)
                draw(m_parts[i].text);
        }
    }

private:
    std::vector<DayPlanTaskCard::DetailPart> m_parts;
};

} // namespace

DayPlanTaskCard::DayPlanTaskCard(Inputs inputs, QWidget* parent)
    : DayPlanCard(AppColor::raisedSurface(), QColor(), AppRadius::small, 0, parent)
    , m_inputs(std::move(inputs))
{
    const bool tomorrow = m_inputs.place == Place::tomorrowQueue;
    const bool core = m_inputs.role == DayPlanCardRole::core;
    setObjectName(tomorrow ? (core ? QStringLiteral("tomorrowCoreCard") : QStringLiteral("tomorrowTaskCard"))
                           : (core ? QStringLiteral("dayPlanCoreCard") : QStringLiteral("dayPlanTaskCard")));
    setAttribute(Qt::WA_Hover);
    setFixedHeight(m_inputs.role == DayPlanCardRole::core ? 84 : 70);
    // One item of the day's list, named by its todo; its parts are its children.
    PaintedAccessibility::setRole(this, QAccessible::ListItem);
    setAccessibleName(m_inputs.todo.title);
    const ActionTodo& todo = m_inputs.todo;
    const QColor color = AppColor::projectColor(m_inputs.project.token);
    const bool completed = todo.state == ActionTodoState::completed;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(DayPlanControls::colorBar(color, 4, 2, this));

    if (!tomorrow) {
        m_checkbox = new CheckBox(color, completed, this);
        m_checkbox->setObjectName(QStringLiteral("taskCardCheckbox"));
        m_checkbox->setToolTip(completed ? QStringLiteral("重新打开 Todo") : QStringLiteral("完成 Todo"));
        m_checkbox->setAccessibleName((completed ? QStringLiteral("重新打开 ") : QStringLiteral("完成 ")) + todo.title);
        m_checkbox->setEnabled(m_inputs.canMutateTodoState);
        KeyboardKeeper::markItemPart(m_checkbox, m_inputs.todo.id.toString(), QStringLiteral("check"), KeyboardKeeper::Part::changes);
        connect(m_checkbox, &QAbstractButton::clicked, this, [this] {
            if (m_inputs.complete)
                m_inputs.complete();
        });
        row->addWidget(m_checkbox);
    }

    auto* summary = new QWidget(this);
    summary->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* lines = new QVBoxLayout(summary);
    // Before the trash of a tomorrow card: the row's 14 on both sides of a spacer of at least 8.
    lines->setContentsMargins(0, 0, tomorrow ? AppSpacing::x2 + 14 : AppSpacing::x2, 0);
    lines->setSpacing(6);
    lines->addStretch(1);
    m_title = new ElidedLabel(todo.title, AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), summary);
    m_title->setObjectName(QStringLiteral("taskCardTitle"));
    lines->addWidget(m_title);
    auto* detail = new QHBoxLayout;
    detail->setSpacing(7);
    detail->addWidget(DayPlanControls::dot(color, 6, summary));
    m_detail = new DetailLine(
        detailParts(todo, m_inputs.project, m_inputs.isFromHandoff), AppUIFontSize::caption, AppColor::textMuted(), summary);
    m_detail->setObjectName(QStringLiteral("taskCardDetail"));
    detail->addWidget(m_detail, 1);
    lines->addLayout(detail);
    lines->addStretch(1);

    if (m_inputs.isEditable) {
        auto* edit = new DayPlanClickableArea(this);
        edit->setObjectName(tomorrow ? QStringLiteral("tomorrowCardEdit") : QStringLiteral("taskCardEdit"));
        edit->setToolTip(QStringLiteral("查看并编辑任务"));
        edit->setAccessibleName(QStringLiteral("编辑 ") + todo.title);
        auto* inside = new QVBoxLayout(edit);
        inside->setContentsMargins(0, 0, 0, 0);
        summary->setParent(edit);
        inside->addWidget(summary);
        connect(edit, &QAbstractButton::clicked, this, [this] {
            if (m_inputs.edit)
                m_inputs.edit();
        });
        edit->installEventFilter(this);
        KeyboardKeeper::markItemPart(edit, m_inputs.todo.id.toString(), QStringLiteral("edit"), KeyboardKeeper::Part::keeps);
        m_edit = edit;
        row->addWidget(edit, 1);
        const QString removeText = tomorrow ? QStringLiteral("移出明天") : QStringLiteral("从这一天移除");
        m_remove = DayPlanControls::iconButton(
            QStringLiteral("trash"), removeText, 28, AppColor::textFaint(), QColor(), this, AppUIFontSize::meta);
        m_remove->setObjectName(tomorrow ? QStringLiteral("tomorrowCardRemove") : QStringLiteral("taskCardRemove"));
        m_remove->setAccessibleName(removeText + u' ' + todo.title);
        KeyboardKeeper::markItemPart(m_remove, m_inputs.todo.id.toString(), QStringLiteral("remove"), KeyboardKeeper::Part::changes);
        if (!tomorrow)
            m_remove->setAccessibleDescription(QStringLiteral("不会删除 Todo"));
        connect(m_remove, &QAbstractButton::clicked, this, [this] {
            if (m_inputs.remove)
                m_inputs.remove();
        });
        row->addWidget(m_remove);
    } else {
        row->addWidget(summary, 1);
    }
    if (m_inputs.moveInQueue) {
        setAccessibleDescription(QStringLiteral("Alt+上方向键或 Alt+下方向键移动位置"));
        for (QWidget* part : { static_cast<QWidget*>(m_checkbox), static_cast<QWidget*>(m_edit),
                 static_cast<QWidget*>(m_remove) })
            if (part && part != m_edit)
                part->installEventFilter(this);
    }
    applyOpacity();
}

bool DayPlanTaskCard::shows(const Inputs& in) const
{
    return m_inputs.place == in.place && m_inputs.todo == in.todo && m_inputs.role == in.role
        && m_inputs.project == in.project && m_inputs.isFromHandoff == in.isFromHandoff
        && m_inputs.isEditable == in.isEditable && m_inputs.canMutateTodoState == in.canMutateTodoState;
}

std::vector<DayPlanTaskCard::DetailPart> DayPlanTaskCard::detailParts(
    const ActionTodo& todo, const DayPlanProjectPresentation& project, bool isFromHandoff)
{
    std::vector<DetailPart> parts { { {}, project.name } };
    if (const auto note = ActionTodo::normalizedNote(todo.note))
        parts.push_back({ QStringLiteral("note.text"), QString(*note).replace(u'\n', u' ') });
    if (todo.recurrence)
        parts.push_back({ QStringLiteral("repeat"), QStringLiteral("习惯") });
    if (isFromHandoff)
        parts.push_back({ {}, QStringLiteral("来自昨晚") });
    return parts;
}

QString DayPlanTaskCard::joinedDetail(const std::vector<DetailPart>& parts)
{
    QStringList texts;
    for (const DetailPart& part : parts)
        texts << part.text;
    return texts.join(QStringLiteral(" · "));
}

QLabel* DayPlanTaskCard::elidedLabel(
    const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    return new ElidedLabel(text, pixelSize, weight, color, parent);
}

QLabel* DayPlanTaskCard::detailLine(std::vector<DetailPart> parts, int pixelSize, const QColor& color, QWidget* parent)
{
    return new DetailLine(std::move(parts), pixelSize, color, parent);
}

QString DayPlanTaskCard::detailText(const ActionTodo& todo, const DayPlanProjectPresentation& project, bool isFromHandoff)
{
    return joinedDetail(detailParts(todo, project, isFromHandoff));
}

QPixmap DayPlanTaskCard::dragPreview(const ActionTodo& todo, const DayPlanProjectPresentation& project)
{
    return DayPlanControls::shadowedDragPreview(QSize(340, 68), AppColor::projectColor(project.token), todo.title, project.name);
}

void DayPlanTaskCard::setDragging(bool dragging)
{
    if (m_isDragging == dragging)
        return;
    m_isDragging = dragging;
    applyOpacity();
}

void DayPlanTaskCard::setFlashed(bool flashed)
{
    if (m_isFlashed == flashed)
        return;
    m_isFlashed = flashed;
    if (m_flashAnimation) {
        m_flashAnimation->disconnect(this);
        m_flashAnimation->stop();
        m_flashAnimation->deleteLater();
    }
    const double target = flashed ? 1 : 0;
    if (ReducedMotion::isReduced()) {
        m_flashOpacity = target;
        update();
        updateOutlineBehind(this);
        return;
    }
    // The highlight fades in and out over an ease-out of 0.16 s.
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(m_flashOpacity);
    fade->setEndValue(target);
    fade->setDuration(flashFadeMs);
    fade->setEasingCurve(AppEasing::easeOut());
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_flashOpacity = v.toDouble();
        update();
        updateOutlineBehind(this);
    });
    connect(fade, &QVariantAnimation::finished, this, [fade] { fade->deleteLater(); });
    m_flashAnimation = fade;
    fade->start();
}

void DayPlanTaskCard::setInsertionEdge(std::optional<DayPlanQueueRules::Edge> edge)
{
    if (m_edge == edge)
        return;
    m_edge = edge;
    if (parentWidget())
        parentWidget()->update();
}

void DayPlanTaskCard::applyOpacity()
{
    const double opacity
        = m_isDragging ? 0.28 : (m_inputs.todo.state == ActionTodoState::completed ? 0.72 : 1.0);
    // The card casts its soft shadow in every state; a faded card fades with it. Its columns
    // (the day panel's queue, tomorrow's) stand flush and would cut a shadow drawn around the
    // card: it is painted under the scroll content instead.
    if (!m_castsUnderlay) {
        ShadowUnderlay::cast(this, BlurredShadow::Look { AppColor::shadow(), 5, QPointF(0, 2) }, AppRadius::small);
        m_castsUnderlay = true;
    }
    if (opacity >= 1) {
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    }
    ShadowUnderlay::setOpacity(this, opacity);
}

void DayPlanTaskCard::paintOutlinedShape(QPainter& painter) const
{
    DayPlanCard::paintOutlinedShape(painter);
    if (m_flashOpacity <= 0)
        return;
    // The highlight is the card's shape stroked over its edge, as its outline is.
    painter.save();
    painter.setOpacity(painter.opacity() * m_flashOpacity);
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, {}, AppColor::projectTeal());
    painter.restore();
}

void DayPlanTaskCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    setFill(AppColor::controlSelected());
    DayPlanCard::enterEvent(event);
}

void DayPlanTaskCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    setFill(AppColor::raisedSurface());
    DayPlanCard::leaveEvent(event);
}

void DayPlanTaskCard::press(const QPointF& global)
{
    m_pressed = true;
    m_directDragging = false;
    m_pressAt = global;
}

bool DayPlanTaskCard::move(const QPointF& global)
{
    if (!m_pressed || !m_inputs.isEditable)
        return false;
    const QPointF delta = global - m_pressAt;
    if (!m_directDragging && std::hypot(delta.x(), delta.y()) < dragStartDistance)
        return false;
    if (m_inputs.dragBehavior) {
        m_directDragging = true;
        if (m_inputs.dragBehavior->changed)
            m_inputs.dragBehavior->changed(delta.y());
        return true;
    }
    // Nothing to drag: the press stays a click.
    if (!m_inputs.beginDrag)
        return false;
    m_pressed = false;
    startSystemDrag();
    return true;
}

bool DayPlanTaskCard::release(const QPointF& global)
{
    const bool wasDirect = m_directDragging;
    m_pressed = false;
    m_directDragging = false;
    if (!wasDirect)
        return false;
    // The final translation first, so the last target is where the pointer was let go.
    if (m_inputs.dragBehavior->changed)
        m_inputs.dragBehavior->changed(global.y() - m_pressAt.y());
    if (m_inputs.dragBehavior->ended)
        m_inputs.dragBehavior->ended();
    return true;
}

void DayPlanTaskCard::startSystemDrag()
{
    if (!m_inputs.isEditable || !m_inputs.beginDrag)
        return;
    QMimeData* data = m_inputs.beginDrag(m_inputs.todo.id);
    if (!data)
        return;
    auto* drag = new QDrag(m_inputs.dragOwner ? m_inputs.dragOwner : this);
    drag->setMimeData(data);
    // Tomorrow's queue carries the card itself.
    if (m_inputs.place == Place::tomorrowQueue) {
        drag->setPixmap(grab());
        drag->setHotSpot(QPoint(24, 34));
    } else {
        drag->setPixmap(dragPreview(m_inputs.todo, m_inputs.project));
        drag->setHotSpot(QPoint(24, 34) + DayPlanControls::shadowedCardAt);
    }
    drag->exec(Qt::MoveAction);
}

void DayPlanTaskCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        press(event->globalPosition());
    DayPlanCard::mousePressEvent(event);
}

void DayPlanTaskCard::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && move(event->globalPosition()))
        return;
    DayPlanCard::mouseMoveEvent(event);
}

void DayPlanTaskCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && release(event->globalPosition()))
        return;
    DayPlanCard::mouseReleaseEvent(event);
}

bool DayPlanTaskCard::moveByKeys(QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_inputs.moveInQueue)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier
        || (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down))
        return false;
    m_inputs.moveInQueue(key->key() == Qt::Key_Up ? -1 : 1);
    return true;
}

void DayPlanTaskCard::keyPressEvent(QKeyEvent* event)
{
    if (!moveByKeys(event))
        DayPlanCard::keyPressEvent(event);
}

bool DayPlanTaskCard::eventFilter(QObject* watched, QEvent* event)
{
    // The card's buttons would take the arrows to move the focus.
    if (moveByKeys(event))
        return true;
    if (watched != m_edit)
        return DayPlanCard::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // Cast only mouse events: the filter sees every event the button gets.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return DayPlanCard::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton)
            press(mouse->globalPosition());
        break;
    case QEvent::MouseMove:
        if ((mouse->buttons() & Qt::LeftButton) && move(mouse->globalPosition())) {
            m_edit->setDown(false);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && release(mouse->globalPosition())) {
            m_edit->setDown(false);
            return true; // a drag is not a click
        }
        break;
    default:
        break;
    }
    return DayPlanCard::eventFilter(watched, event);
}

DayPlanDropPlaceholder::DayPlanDropPlaceholder(int height, QWidget* parent)
    : QWidget(parent)
    , m_fullHeight(height)
{
    setObjectName(QStringLiteral("dayPlanDropPlaceholder"));
    PaintedAccessibility::hide(this);
    setFixedHeight(height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DayPlanDropPlaceholder::enter(bool restart)
{
    m_leaving = false;
    if (restart || !isVisibleTo(parentWidget()))
        setPresence(0);
    show();
    animateTo(1);
}

void DayPlanDropPlaceholder::setOpensRoom(bool opens)
{
    m_opensRoom = opens;
    setFixedHeight(opens ? int(std::lround(m_fullHeight * m_presence)) : m_fullHeight);
}

void DayPlanDropPlaceholder::setPresence(double presence)
{
    m_presence = presence;
    if (m_opensRoom)
        setFixedHeight(int(std::lround(m_fullHeight * presence)));
    update();
    updateOutlineBehind(this);
}

void DayPlanDropPlaceholder::leave()
{
    if (m_leaving || !isVisibleTo(parentWidget()))
        return;
    m_leaving = true;
    // Out of the layout it stays where it stood, under the rows that close over it.
    lower();
    animateTo(0);
}

void DayPlanDropPlaceholder::animateTo(double target)
{
    if (m_transition) {
        m_transition->disconnect(this);
        m_transition->stop();
        m_transition->deleteLater();
        m_transition = nullptr;
    }
    const auto settle = [this, target] {
        setPresence(target);
        if (target == 0) {
            const bool wasLeaving = m_leaving;
            m_leaving = false;
            hide();
            if (wasLeaving)
                Q_EMIT left();
        }
    };
    if (ReducedMotion::isReduced() || m_presence == target) {
        settle();
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(m_presence);
    fade->setEndValue(target);
    fade->setDuration(transitionMs);
    fade->setEasingCurve(AppEasing::easeOut());
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setPresence(v.toDouble()); });
    connect(fade, &QVariantAnimation::finished, this, [fade, settle] {
        settle();
        fade->deleteLater();
    });
    m_transition = fade;
    fade->start();
}

void DayPlanDropPlaceholder::paintOutlinedShape(QPainter& painter) const
{
    painter.save();
    painter.setOpacity(painter.opacity() * m_presence);
    const QRectF box(rect());
    const QPointF centre = box.center();
    painter.translate(centre);
    painter.scale(scale(), scale());
    painter.translate(-centre);
    DrawerPainting::roundedRect(painter, box, AppRadius::small, AppColor::tint3(), AppColor::border());
    painter.restore();
}

void DayPlanDropPlaceholder::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}
