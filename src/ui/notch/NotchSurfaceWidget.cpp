#include "ui/notch/NotchSurfaceWidget.h"
#include "ui/controls/OutlineStroke.h"
#include "ui/drawer/DrawerPainting.h"

#include "ui/controls/ShownTextFit.h"

#include "app/agent/CodexCompletionController.h"
#include "app/focus/FocusStore.h"
#include "app/notch/NativeNotchView.h"
#include "core/notch/NotchGeometry.h"
#include "core/notch/NotchSurfaceRules.h"
#include "ui/controls/FocusRing.h"
#include "ui/notch/NotchControls.h"
#include "ui/notch/NotchPainting.h"
#include "ui/notch/NotchPanels.h"
#include "ui/notch/NotchShadow.h"
#include "ui/notch/NotchShapes.h"
#include "ui/notch/NotchTransitions.h"
#include "ui/style/AppColor.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>

#include <cmath>

namespace {

using K = NotchSurfaceState::Kind;
using P = NotchPresentationMode;

constexpr int glintFrameMs = 1000 / 24 + 1;
constexpr int lightFrameMs = 1000 / 30 + 1;

QColor alpha(QColor c, double opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QColor auraColour(bool shows)
{
    return shows ? alpha(AppColor::notchRecordingAccent(), 0.34) : QColor(Qt::transparent);
}

// Draws `text` from `x` centred on `cy`; answers its width.
double drawLine(QPainter& p, double x, double cy, double maxWidth, const QString& text, const QFont& font,
    const QColor& colour, Qt::TextElideMode elide = Qt::ElideRight)
{
    const QFontMetricsF fm(font);
    const QString shown = ShownTextFit::elided(fm, text, elide, std::max(0.0, maxWidth));
    const double w = fm.horizontalAdvance(shown);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(x, cy - fm.height() / 2, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    return w;
}

} // namespace

namespace {

// Draws nothing but its focus ring: the surface paints what the band shows.
class HeaderTapButton final : public QAbstractButton {
public:
    explicit HeaderTapButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::StrongFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        FocusRing::paint(painter, this, QRectF(rect()), 8);
    }
};

} // namespace

NotchSurfaceWidget::NotchSurfaceWidget(NativeNotchView& view, FocusStore& focus, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_focus(focus)
{
    m_leadingHeader = new HeaderTapButton(this);
    m_trailingHeader = new HeaderTapButton(this);
    for (QAbstractButton* header : { m_leadingHeader, m_trailingHeader })
        connect(header, &QAbstractButton::clicked, this, [this] { m_view.handleHeaderTap(); });
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    m_clock.setSingleShot(true);
    connect(&m_clock, &QTimer::timeout, this, [this] {
        m_clockInterval = 0;
        refresh();
    });
    connect(&m_motion, &QTimer::timeout, this, [this] {
        if (m_view.presentation() == P::compact)
            update(glintRect().toAlignedRect().adjusted(-2, -2, 2, 2));
        else
            update();
    });
    connect(&view, &NativeNotchView::changed, this, &NotchSurfaceWidget::refresh);
    refresh();
}

void NotchSurfaceWidget::setKeyboardRequest(std::function<void(bool)> request)
{
    m_keyboardRequest = std::move(request);
    if (m_panel)
        m_panel->setKeyboardRequest(m_keyboardRequest);
}

QPlainTextEdit* NotchSurfaceWidget::receiptField() const
{
    return m_panel ? m_panel->receiptField() : nullptr;
}

QList<QAbstractButton*> NotchSurfaceWidget::actionButtons() const
{
    QList<QAbstractButton*> list;
    if (m_panel) {
        for (QAbstractButton* b : m_panel->findChildren<QAbstractButton*>()) {
            if (!NotchEdgeTransition::isLeaving(b))
                list.push_back(b);
        }
    }
    if (m_codexDismiss)
        list.push_back(m_codexDismiss);
    return list;
}

QList<QAbstractButton*> NotchSurfaceWidget::headerButtons() const
{
    QList<QAbstractButton*> shown;
    for (QAbstractButton* header : { m_leadingHeader, m_trailingHeader }) {
        if (!header->isHidden())
            shown.push_back(header);
    }
    return shown;
}

QAbstractButton* NotchSurfaceWidget::button(const QString& text) const
{
    for (QAbstractButton* b : actionButtons()) {
        if (b->text() == text)
            return b;
    }
    for (QAbstractButton* b : actionButtons()) {
        if (b->accessibleName() == text)
            return b;
    }
    return nullptr;
}

QList<NotchTodoRow*> NotchSurfaceWidget::todoRows() const
{
    return m_panel ? m_panel->todoRows() : QList<NotchTodoRow*>();
}

bool NotchSurfaceWidget::hasRailContext() const
{
    return bool(m_view.expandedInstrumentContext()) || bool(m_view.emptyInstrumentContext());
}

double NotchSurfaceWidget::expandedHeight() const
{
    const K kind = m_view.surfaceState().kind;
    const bool hardware = m_view.profile().mode() == NotchPlacementMode::hardwareNotch;
    const double closed = m_view.profile().closedSurfaceHeight();
    const QPointF origin
        = NotchSurfaceLayout::panelOrigin(kind, hardware, closed, kind == K::focusActive || hasRailContext());
    const double width = m_view.surfaceWidth() - 2 * NotchSurfaceLayout::panelInset(kind);
    const double panel = m_panel ? m_panel->heightFor(int(width)) : 0;
    const double bottom = kind == K::codexCompletion ? NotchSurfaceLayout::codexPanelVerticalInset
                                                     : NotchSurfaceRules::panelPadding(kind, hardware).bottom;
    return std::ceil(origin.y() + panel + bottom);
}

QSizeF NotchSurfaceWidget::surfaceSize() const
{
    if (m_view.presentation() == P::compact)
        return m_view.compactSurfaceSize();
    return QSizeF(m_view.surfaceWidth(), expandedHeight());
}

QRectF NotchSurfaceWidget::surfaceRect() const
{
    const QSizeF size = surfaceSize();
    return QRectF(std::floor(width() / 2.0 - size.width() / 2), 0, size.width(), size.height());
}

QString NotchSurfaceWidget::panelSignature() const
{
    if (m_view.presentation() == P::compact)
        return QStringLiteral("compact");
    const NotchSurfaceState state = m_view.surfaceState();
    QStringList parts { QString::number(int(state.kind)), m_view.usesHardwareExpandedComposition() ? "h" : "f",
        QString::number(m_view.surfaceWidth()) };
    switch (state.kind) {
    case K::question:
        if (const auto block = m_view.questionBlock()) {
            parts << block->id.toString();
            for (const QString& option : block->confirmationOptions)
                parts << option;
        }
        break;
    case K::recording:
        for (const NotchTodoItem& item : m_view.dayPlanItems())
            parts << item.todo.id.toString() << item.todo.title << QString::number(int(item.todo.state))
                  << QString::number(item.isCore) << QString::number(int(item.projectColor));
        parts << QString::number(m_view.isTodoListExpanded()) << m_view.selectedFocusDurationText()
              << m_view.quickNoteShortcutDescription();
        break;
    case K::focusActive:
        parts << QString::number(m_focus.isFocusMuted()) << m_view.quickNoteShortcutDescription();
        break;
    case K::focusStartReceipt:
        parts << QString::number(m_view.isProjectDropdownExpanded());
        if (const auto id = m_view.selectedReceiptProjectID())
            parts << id->toString();
        for (const Theme& theme : m_view.receiptProjects())
            parts << theme.id.toString() << theme.name << QString::number(int(theme.colorToken));
        if (const auto theme = m_view.selectedReceiptTheme())
            parts << theme->name;
        parts << (m_view.receiptSessionId() ? m_view.receiptSessionId()->toString() : QString());
        break;
    case K::focusAttentionReminder:
        if (const auto& reminder = m_focus.pendingFocusAttentionReminder())
            parts << reminder->id.toString() << reminder->itemName << reminder->detail.value_or(QString());
        break;
    case K::focusEnded:
        if (const auto review = m_view.focusCompletionReview()) {
            parts << review->durationText << review->intention.value_or(QString())
                  << (review->project ? review->project->name : QString());
            for (const auto& a : review->activities)
                parts << a.name << QString::number(a.duration);
        }
        break;
    case K::codexCompletion:
        if (const auto& current = m_view.reminders().current())
            parts << current->id() << current->taskTitle() << current->preview() << current->workspace;
        parts << QString::number(m_view.reminders().pendingCount());
        break;
    default:
        break;
    }
    return parts.join(QChar(0x1f));
}

void NotchSurfaceWidget::rebuildPanel()
{
    const QString signature = panelSignature();
    if (signature == m_builtSignature && (m_panel || signature == QStringLiteral("compact")))
        return;
    m_builtSignature = signature;
    const K kind = m_view.surfaceState().kind;
    const bool compact = m_view.presentation() == P::compact;
    // A list toggled within the same panel moves in or out with the root's animation.
    NotchPanelTransitions moving;
    if (m_panel && !compact && m_builtKind == kind && m_view.animatesTransitions()) {
        moving.todoRows = kind == K::recording && m_builtTodoListExpanded != m_view.isTodoListExpanded();
        moving.projectList
            = kind == K::focusStartReceipt && m_builtProjectListExpanded != m_view.isProjectDropdownExpanded();
    }
    m_builtKind = compact ? std::nullopt : std::optional(kind);
    m_builtTodoListExpanded = m_view.isTodoListExpanded();
    m_builtProjectListExpanded = m_view.isProjectDropdownExpanded();
    // A control may be rebuilt by its own click: the old panel goes once the event returns.
    const bool hadFocus = m_panel && m_panel->receiptField() && m_panel->receiptField()->hasFocus();
    // A row's part or a button that had the keyboard keeps it across the rebuild its own
    // action caused: the part by its name, the button by what it says.
    QWidget* focused = QApplication::focusWidget();
    const bool focusedInPanel = m_panel && focused && m_panel->isAncestorOf(focused);
    const QString focusedPart = focusedInPanel ? focused->objectName() : QString();
    auto* focusedButton = focusedInPanel ? qobject_cast<QAbstractButton*>(focused) : nullptr;
    const auto spoken = [](const QAbstractButton* b) { return b->accessibleName().isEmpty() ? b->text() : b->accessibleName(); };
    const QString focusedButtonName = focusedButton ? spoken(focusedButton) : QString();
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    if (m_codexDismiss) {
        m_codexDismiss->hide();
        m_codexDismiss->deleteLater();
        m_codexDismiss = nullptr;
    }
    if (compact)
        return;
    m_panel = new NotchPanelView(m_view, kind, moving, this);
    m_panel->setKeyboardRequest(m_keyboardRequest);
    connect(m_panel, &NotchPanelView::contentResized, this, [this] {
        layoutPanel();
        reportSizeLater();
        update();
    });
    m_panel->show();
    if (hadFocus && m_panel->receiptField())
        m_panel->receiptField()->setFocus(Qt::OtherFocusReason);
    // A field that has the keyboard once built says so, whether its focus came in an event
    // the field heard or was handed over before it listened.
    if (m_panel->receiptField() && m_panel->receiptField()->hasFocus())
        m_view.setDescriptionFocused(true);
    if (!focusedPart.isEmpty()) {
        if (auto* part = m_panel->findChild<QWidget*>(focusedPart))
            part->setFocus(Qt::OtherFocusReason);
    } else if (!focusedButtonName.isEmpty()) {
        for (QAbstractButton* b : m_panel->findChildren<QAbstractButton*>()) {
            if (spoken(b) == focusedButtonName && b->focusPolicy() != Qt::NoFocus) {
                b->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    if (kind == K::codexCompletion) {
        auto* dismiss = new NotchButton(NotchButton::Style::plain, {}, QStringLiteral("xmark"), this);
        dismiss->setSymbolSize(10);
        dismiss->setForeground(AppColor::textMuted());
        dismiss->setFixedSize(32, 32);
        dismiss->setToolTip(NotchTexts::codexDismiss);
        dismiss->setAccessibleName(NotchTexts::codexDismiss);
        NativeNotchView* view = &m_view;
        connect(dismiss, &QAbstractButton::clicked, view, [view] { view->dismissCodexReminder(); });
        dismiss->show();
        m_codexDismiss = dismiss;
    }
}

void NotchSurfaceWidget::layoutPanel()
{
    if (!m_panel)
        return;
    const QRectF surface = surfaceRect();
    const K kind = m_view.surfaceState().kind;
    const bool hardware = m_view.profile().mode() == NotchPlacementMode::hardwareNotch;
    const QPointF origin = NotchSurfaceLayout::panelOrigin(
        kind, hardware, m_view.profile().closedSurfaceHeight(), kind == K::focusActive || hasRailContext());
    const double width = surface.width() - 2 * NotchSurfaceLayout::panelInset(kind);
    const int height = m_panel->heightFor(int(width));
    const double m = NotchPanelView::ringMargin;
    m_panel->setGeometry(QRectF(surface.topLeft() + origin - QPointF(m, m), QSizeF(width + 2 * m, height + 2 * m)).toAlignedRect());
    const double opacity = m_view.expandedPanelOpacity();
    // A panel that holds the keyboard stays shown (faded out) through its motion, so Tab's
    // place is not handed on to the header meanwhile.
    QWidget* focused = QApplication::focusWidget();
    m_panel->setVisible(opacity > 0.01 || (focused && m_panel->isAncestorOf(focused)));
    // The panel's widgets fade with the drawn layers; at rest they paint directly.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_panel->graphicsEffect());
    if (opacity < 0.999) {
        if (!fade) {
            fade = new QGraphicsOpacityEffect(m_panel);
            m_panel->setGraphicsEffect(fade);
        }
        fade->setOpacity(opacity);
    } else if (fade) {
        m_panel->setGraphicsEffect(nullptr);
    }
    // While the outline grows or shrinks, the panel shows only inside it.
    if (m_view.shellProgress() < 0.999) {
        const QPainterPath outline
            = NotchShapes::motionMask(surface, m_view.shellProgress(), m_view.compactSurfaceSize());
        m_panel->setMask(QRegion(outline.translated(-QPointF(m_panel->pos())).toFillPolygon().toPolygon()));
    } else if (!m_panel->mask().isEmpty()) {
        m_panel->clearMask();
    }
    if (m_codexDismiss) {
        const double h = NotchSurfaceLayout::headerHeight(kind, hardware, m_view.profile().closedSurfaceHeight());
        m_codexDismiss->move(int(surface.right() - 20 - 32), int(surface.top() + (h - 32) / 2));
    }
}

void NotchSurfaceWidget::refresh()
{
    rebuildPanel();
    layoutPanel();
    layoutHeaderButtons();
    scheduleTimers();
    reportSizeLater();
    setAccessibleName(m_view.accessibilityText());
    // Where a tap on the header or the masthead leads.
    setAccessibleDescription(NotchStateRules::headerAccessibilityHint(m_view.headerDestination()));
    update();
}

void NotchSurfaceWidget::reportSizeLater()
{
    // The size goes to the controller from its own event, never inside this update.
    if (m_reportQueued)
        return;
    m_reportQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_reportQueued = false;
        const QSizeF size = surfaceSize();
        if (size != m_reported) {
            m_reported = size;
            m_view.reportSurfaceSize(size);
        }
    });
}

void NotchSurfaceWidget::scheduleTimers()
{
    const NativeNotchView::Options& o = m_view.options();
    const K kind = m_view.surfaceState().kind;
    const bool compact = m_view.presentation() == P::compact;
    const bool hardware = m_view.profile().mode() == NotchPlacementMode::hardwareNotch;
    const bool shown = isVisible();
    // The clock.
    using Cadence = NotchSurfaceRules::ClockCadence;
    Cadence cadence = Cadence::none;
    if (compact) {
        cadence = hardware ? (kind == K::focusActive ? Cadence::second : Cadence::none)
                           : NotchSurfaceRules::pillCadence(kind);
    } else if (kind != K::codexCompletion) {
        const bool instrument = m_view.usesTimeInstrument() && !o.expandedInstrumentDate;
        const bool fact = (hardware ? NotchSurfaceRules::mastheadHasTrailingFact(kind) : kind == K::focusAttentionReminder)
            && !o.presentationDate;
        if (instrument || fact)
            cadence = kind == K::recording ? Cadence::minute : Cadence::second;
    }
    const int wanted = !shown || cadence == Cadence::none ? 0 : (cadence == Cadence::minute ? 60000 : 1000);
    if (wanted == 0) {
        m_clock.stop();
        m_clockInterval = 0;
    } else if (!m_clock.isActive() || m_clockInterval != wanted) {
        // Ticks land on the boundary: a minute clock never shows the past minute for long.
        const qint64 ms = m_view.now().toMSecsSinceEpoch();
        const int untilBoundary = int(wanted - (ms % wanted + wanted) % wanted);
        m_clockInterval = wanted;
        m_clock.start(std::max(1, untilBoundary) + 2);
    }
    // Motion.
    int frame = 0;
    if (shown && compact && hardware && kind != K::focusActive && !o.compactGlintElapsedTime && !m_view.reduceMotion())
        frame = glintFrameMs;
    if (shown && !compact && kind == K::focusAttentionReminder && !o.reminderLightElapsedTime
        && !o.reminderLightReduceMotion && !m_view.reduceMotion())
        frame = lightFrameMs;
    if (frame == 0)
        m_motion.stop();
    else if (!m_motion.isActive() || m_motion.interval() != frame)
        m_motion.start(frame);
    // The light restarts with each reminder.
    const auto& reminder = m_focus.pendingFocusAttentionReminder();
    const QUuid id = reminder ? reminder->id : QUuid();
    if (id != m_lightReminder || !m_lightClock.isValid()) {
        m_lightReminder = id;
        m_lightClock.start();
    }
}

void NotchSurfaceWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleTimers();
}

void NotchSurfaceWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_clock.stop();
    m_clockInterval = 0;
    m_motion.stop();
}

void NotchSurfaceWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
    layoutHeaderButtons();
}

void NotchSurfaceWidget::layoutHeaderButtons()
{
    const K kind = m_view.surfaceState().kind;
    const QRectF surface = surfaceRect();
    const QString hint = NotchStateRules::headerAccessibilityHint(m_view.headerDestination());
    QRectF leading;
    QRectF trailing;
    QString trailingName;
    if (m_view.presentation() != P::compact && m_view.usesHardwareExpandedComposition()) {
        if (kind != K::codexCompletion) {
            const auto frames = NotchExpandedMastheadGeometry::mastheadFrames(
                surface.width(), m_view.profile().notchWidth(), m_view.profile().closedSurfaceHeight());
            const double h = NotchSurfaceRules::expandedMastheadHeight(m_view.profile().closedSurfaceHeight());
            leading = QRectF(surface.left() + frames.leading.left(), surface.top(), frames.leading.width(), h);
            if (NotchSurfaceRules::mastheadHasTrailingFact(kind)) {
                trailing = QRectF(surface.left() + frames.trailing.left(), surface.top(), frames.trailing.width(), h);
                // No label of its own: the band says the fact it shows.
                trailingName = m_view.mastheadTrailingFact(m_view.presentationMoment());
            }
        }
    } else if (m_view.showsHeader() && kind != K::codexCompletion) {
        // The compact row, or the instrument header over the open surface.
        const double h = m_view.presentation() == P::compact ? surface.height() : NotchSurfaceLayout::instrumentHeaderHeight;
        leading = QRectF(surface.left(), surface.top(), surface.width(), std::min(h, surface.height()));
    }
    const auto place = [&](QAbstractButton* button, const QRectF& band, const QString& name) {
        if (band.isEmpty()) {
            button->hide();
            return;
        }
        button->setGeometry(band.toAlignedRect());
        if (button->accessibleName() != name)
            button->setAccessibleName(name.isEmpty() ? hint : name);
        if (button->accessibleDescription() != hint)
            button->setAccessibleDescription(hint);
        button->show();
    };
    place(m_leadingHeader, leading, m_view.accessibilityText());
    place(m_trailingHeader, trailing, trailingName);
}

QRectF NotchSurfaceWidget::mastheadBandAt(const QPointF& at) const
{
    // The masthead's two bands are the header's buttons around the camera.
    const K kind = m_view.surfaceState().kind;
    if (m_view.presentation() == P::compact || !m_view.usesHardwareExpandedComposition() || kind == K::codexCompletion)
        return {};
    const QRectF surface = surfaceRect();
    const auto frames = NotchExpandedMastheadGeometry::mastheadFrames(
        surface.width(), m_view.profile().notchWidth(), m_view.profile().closedSurfaceHeight());
    const double h = NotchSurfaceRules::expandedMastheadHeight(m_view.profile().closedSurfaceHeight());
    const QRectF leading(surface.left() + frames.leading.left(), surface.top(), frames.leading.width(), h);
    const QRectF trailing(surface.left() + frames.trailing.left(), surface.top(), frames.trailing.width(), h);
    if (leading.contains(at))
        return leading;
    if (NotchSurfaceRules::mastheadHasTrailingFact(kind) && trailing.contains(at))
        return trailing;
    return {};
}

void NotchSurfaceWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !mastheadBandAt(event->position()).isEmpty()) {
        event->accept();
        m_view.handleHeaderTap();
        return;
    }
    QWidget::mousePressEvent(event);
}

QRectF NotchSurfaceWidget::glintRect() const
{
    const QRectF surface = surfaceRect();
    const double trailingLeft = surface.left() + NotchLayoutMetrics::compactHardwareLeadingWingWidth
        + m_view.profile().notchWidth();
    const double cy = surface.top() + m_view.profile().closedSurfaceHeight() / 2;
    return QRectF(trailingLeft + NotchLayoutMetrics::compactHardwareOuterContentInset, cy - 5,
        NotchLayoutMetrics::compactGlintRailWidth, 10);
}

QRectF NotchSurfaceWidget::reminderClockRect() const
{
    if (m_view.presentation() == P::compact || m_view.surfaceState().kind != K::focusAttentionReminder)
        return {};
    const QRectF surface = surfaceRect();
    if (m_view.usesHardwareExpandedComposition()) {
        const double h = NotchSurfaceRules::expandedMastheadHeight(m_view.profile().closedSurfaceHeight());
        const QFont font = NotchFonts::mono(12, QFont::Medium);
        const QFontMetricsF fm(font);
        const double w = fm.horizontalAdvance(m_view.mastheadTrailingFact(m_view.presentationMoment()));
        return QRectF(surface.right() - 44 - w, surface.top() + (h - fm.height()) / 2, w, fm.height());
    }
    if (m_panel && m_panel->attentionClock()) {
        NotchText* clock = m_panel->attentionClock();
        const QFontMetricsF fm(NotchFonts::mono(12, QFont::Medium));
        const double w = fm.horizontalAdvance(m_focus.focusCompactTime(m_view.presentationMoment()));
        const QRect g = QRect(clock->mapTo(this, QPoint(0, 0)), clock->size());
        return QRectF(g.right() + 1 - w, g.top(), w, g.height());
    }
    return {};
}

void NotchSurfaceWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool expanded = m_view.presentation() != P::compact;
    const QRectF full = surfaceRect();
    const QPainterPath outline
        = NotchShapes::motionMask(full, expanded ? m_view.shellProgress() : 0, m_view.compactSurfaceSize());
    BlurredShadow::paint(p, outline,
        NotchShadow::look(m_view.profile().mode() == NotchPlacementMode::hardwareNotch, expanded, AppColor::notchBackdrop()));
    p.fillPath(outline, AppColor::notchBackdrop());
    p.save();
    p.setClipPath(outline);
    if (!expanded) {
        paintCompact(p, full);
    } else {
        const K kind = m_view.surfaceState().kind;
        // The light lies on the backdrop, under everything the surface shows.
        if (kind == K::focusAttentionReminder)
            paintLight(p, full);
        p.setOpacity(m_view.expandedHeaderOpacity());
        if (kind == K::codexCompletion) {
            paintCodexMasthead(p, full);
        } else if (m_view.usesHardwareExpandedComposition()) {
            paintMasthead(p, full);
            const double h = NotchSurfaceRules::expandedMastheadHeight(m_view.profile().closedSurfaceHeight());
            const double rail = NotchSurfaceLayout::railHeight(kind, true, kind == K::focusActive || hasRailContext());
            if (rail > 0) {
                p.setOpacity(m_view.expandedPanelOpacity());
                paintRail(p, QRectF(full.left(), full.top() + h, full.width(), rail));
            }
        } else if (m_view.usesTimeInstrument()) {
            paintInstrumentHeader(p, QRectF(full.left(), full.top(), full.width(), NotchSurfaceLayout::instrumentHeaderHeight));
        }
        p.setOpacity(1);
        if (m_view.compactContinuityOpacity() > 0) {
            const QRectF compact = NotchPanelGeometry::topCentred(
                full, m_view.compactSurfaceSize().width(), m_view.compactSurfaceHeight());
            p.setOpacity(m_view.compactContinuityOpacity());
            paintCompact(p, compact);
            p.setOpacity(1);
        }
    }
    p.restore();
    OutlineStroke::strokePath(p, outline, expanded ? AppColor::selectionStrong() : AppColor::borderSoft());
}

void NotchSurfaceWidget::paintCompact(QPainter& p, const QRectF& surface)
{
    if (m_view.profile().mode() == NotchPlacementMode::topBarFallback)
        paintPill(p, surface, 1);
    else
        paintHardwareRow(p, surface, 1);
}

void NotchSurfaceWidget::paintPill(QPainter& p, const QRectF& band, double opacity)
{
    p.save();
    p.setOpacity(p.opacity() * opacity);
    const double rowHeight = std::min(m_view.compactSurfaceHeight(), NotchLayoutMetrics::compactStatusRowHeight);
    const QRectF row(band.left() + 14, band.center().y() - rowHeight / 2, band.width() - 28, rowHeight);
    const double cy = row.center().y();
    NotchPainting::statusDot(p, QPointF(row.left() + 3, cy), notchToneColor(m_view.statusTone()),
        auraColour(m_view.showsRecordingAura()));
    const QFont clockFont = NotchFonts::mono(12, QFont::Normal);
    const QString clock = m_view.headerTime(m_view.now()).value_or(QString());
    const double clockWidth = QFontMetricsF(clockFont).horizontalAdvance(clock);
    drawLine(p, row.right() - clockWidth, cy, clockWidth + 1, clock, clockFont, AppColor::textSecondary());
    drawLine(p, row.left() + 6 + 7, cy, pillTitleWidth(band.width()), m_view.mainTitle(),
        NotchFonts::system(13, QFont::Normal), AppColor::textPrimary());
    p.restore();
}

double NotchSurfaceWidget::pillTitleWidth(double bandWidth) const
{
    // The row is 14 in from both sides and spaces its parts by 7; the title starts after the dot,
    // and the spacer of at least 12 after it is spaced like the rest. A state without a clock
    // has nothing after the spacer, so no spacing either.
    const std::optional<QString> clock = m_view.headerTime(m_view.now());
    if (!clock)
        return bandWidth - 28 - (7 + 12) - (6 + 7);
    const double clockWidth = QFontMetricsF(NotchFonts::mono(12, QFont::Normal)).horizontalAdvance(*clock);
    return bandWidth - 28 - clockWidth - (7 + 12 + 7) - (6 + 7);
}

double NotchSurfaceWidget::wingTitleWidth()
{
    return NotchLayoutMetrics::compactHardwareLeadingWingWidth - 2 * NotchLayoutMetrics::compactHardwareOuterContentInset
        - 6 - 3;
}

QString NotchSurfaceWidget::compactTitle() const
{
    if (m_view.profile().mode() == NotchPlacementMode::topBarFallback)
        return QFontMetricsF(NotchFonts::system(13, QFont::Normal))
            .elidedText(m_view.mainTitle(), Qt::ElideRight, std::max(0.0, pillTitleWidth(m_view.compactSurfaceSize().width())));
    return QFontMetricsF(NotchFonts::system(11, QFont::Medium)).elidedText(m_view.wingTitle(), Qt::ElideRight, wingTitleWidth());
}

void NotchSurfaceWidget::paintHardwareRow(QPainter& p, const QRectF& surface, double opacity)
{
    p.save();
    p.setOpacity(p.opacity() * opacity);
    const double cy = surface.top() + m_view.profile().closedSurfaceHeight() / 2;
    // Leading wing: the dot and the title, 6 in from both sides, centred.
    const QFont titleFont = NotchFonts::system(11, QFont::Medium);
    const double inner = NotchLayoutMetrics::compactHardwareLeadingWingWidth - 2 * NotchLayoutMetrics::compactHardwareOuterContentInset;
    const QFontMetricsF fm(titleFont);
    const QString title = fm.elidedText(m_view.wingTitle(), Qt::ElideRight, wingTitleWidth());
    const double content = 6 + 3 + fm.horizontalAdvance(title);
    const double left = surface.left() + NotchLayoutMetrics::compactHardwareLeadingWingWidth / 2 - content / 2;
    NotchPainting::statusDot(p, QPointF(left + 3, cy), notchToneColor(m_view.statusTone()),
        auraColour(m_view.showsRecordingAura()));
    drawLine(p, left + 9, cy, inner, title, titleFont, AppColor::textPrimary());
    // Trailing wing: the focus clock, else the glint.
    const double trailingLeft = surface.left() + NotchLayoutMetrics::compactHardwareLeadingWingWidth
        + m_view.profile().notchWidth();
    if (m_view.surfaceState().kind == K::focusActive) {
        const QFont clockFont = NotchFonts::mono(12, QFont::Medium);
        const QString clock = m_focus.focusCompactTime(m_view.now());
        const double w = QFontMetricsF(clockFont).horizontalAdvance(clock);
        drawLine(p, trailingLeft + NotchLayoutMetrics::compactHardwareTrailingWingWidth / 2 - w / 2, cy, w + 1, clock,
            clockFont, AppColor::temporalSignal());
    } else {
        const auto& fixed = m_view.options().compactGlintElapsedTime;
        const double elapsed = fixed ? *fixed : NotchGlintMotion::referenceSeconds(m_view.now());
        NotchPainting::GlintRail rail;
        rail.rhythm = m_view.scalePresentation(m_view.now()).rhythm;
        rail.position = m_view.glintPosition(elapsed);
        rail.paint(p, glintRect().topLeft());
    }
    p.restore();
}

void NotchSurfaceWidget::paintMasthead(QPainter& p, const QRectF& surface)
{
    const auto frames = NotchExpandedMastheadGeometry::mastheadFrames(
        surface.width(), m_view.profile().notchWidth(), m_view.profile().closedSurfaceHeight());
    const double h = NotchSurfaceRules::expandedMastheadHeight(m_view.profile().closedSurfaceHeight());
    const double cy = surface.top() + h / 2;
    const K kind = m_view.surfaceState().kind;
    const double left = surface.left() + 44;
    NotchPainting::statusDot(p, QPointF(left + 3, cy), notchToneColor(m_view.statusTone()),
        auraColour(m_view.showsRecordingAura()));
    const QFont titleFont = NotchFonts::system(kind == K::focusAttentionReminder ? 16 : 12, QFont::Medium);
    // 44 and 8 of padding; the dot, the title and the spacer after it are spaced by 8.
    drawLine(p, left + 6 + 8, cy, frames.leading.width() - 44 - 8 - (6 + 8) - 8, m_view.expandedMastheadTitle(), titleFont,
        AppColor::textPrimary());
    if (NotchSurfaceRules::mastheadHasTrailingFact(kind)) {
        const QFont factFont = NotchFonts::mono(12, QFont::Medium);
        const QString fact = m_view.mastheadTrailingFact(m_view.presentationMoment());
        const double w = QFontMetricsF(factFont).horizontalAdvance(fact);
        drawLine(p, surface.left() + frames.trailing.right() - 44 - w, cy, w + 1, fact, factFont,
            kind == K::focusAttentionReminder ? AppColor::temporalSignal() : AppColor::textSecondary());
    }
}

void NotchSurfaceWidget::paintCodexMasthead(QPainter& p, const QRectF& surface)
{
    const double h = NotchSurfaceLayout::headerHeight(K::codexCompletion, false, m_view.profile().closedSurfaceHeight());
    const double cy = surface.top() + h / 2;
    const bool permission = m_view.codexPermission();
    const QFont font = NotchFonts::system(11, QFont::Medium);
    const double gap = m_view.profile().mode() == NotchPlacementMode::hardwareNotch ? m_view.profile().notchWidth() : 0;
    const double wing = (surface.width() - gap) / 2;
    double x = surface.left() + 24;
    x += drawLine(p, x, cy, wing - 24, QStringLiteral("CODEX"), font, AppColor::textMuted()) + 8;
    p.setPen(Qt::NoPen);
    p.setBrush(permission ? AppColor::warning() : AppColor::textFaint());
    p.drawEllipse(QPointF(x + 3, cy), 3, 3);
    x += 6 + 8;
    drawLine(p, x, cy, surface.left() + wing - x, permission ? NotchTexts::codexPermission : NotchTexts::codexReplied,
        font, AppColor::textSecondary());
}

void NotchSurfaceWidget::paintInstrumentHeader(QPainter& p, const QRectF& header)
{
    const QDateTime at = m_view.instrumentMoment();
    const QRectF inner = header.adjusted(44, 16, -44, 0);
    const double scaleLeft = inner.center().x() - NotchSurfaceLayout::instrumentScaleWidth / 2;
    const double sideWidth = scaleLeft - 10 - inner.left();
    // Left: the dot and the title, a point lower.
    const double cy = inner.top() + 1 + 9;
    NotchPainting::statusDot(p, QPointF(inner.left() + 3, cy), notchToneColor(m_view.statusTone()),
        auraColour(m_view.showsRecordingAura()));
    drawLine(p, inner.left() + 14, cy, sideWidth - 14, m_view.mainTitle(), NotchFonts::system(13, QFont::Medium),
        AppColor::textPrimary());
    // Middle: the scale and its labels.
    int count = 0;
    const NotchExpandedScalePresentation expanded = m_view.expandedScale(at, false, &count);
    NotchPainting::TickScale scale;
    scale.rhythm = m_view.scalePresentation(at).rhythm;
    scale.markerIndex = expanded.markerIndex;
    scale.paint(p, QRectF(scaleLeft, inner.top(), NotchSurfaceLayout::instrumentScaleWidth, 22));
    NotchPainting::timeLabels(p, QRectF(scaleLeft, inner.top() + 22 + 5, NotchSurfaceLayout::instrumentScaleWidth, 13),
        expanded.startLabel, expanded.currentLabel, expanded.endLabel);
    // Right: the running time.
    const QFont timeFont = NotchFonts::mono(12, QFont::Medium);
    const QString time = m_view.apertureTime(at);
    const double w = QFontMetricsF(timeFont).horizontalAdvance(time);
    drawLine(p, inner.right() - w, cy, w + 1, time, timeFont, AppColor::textSecondary());
}

void NotchSurfaceWidget::paintContextRow(QPainter& p, const QRectF& row)
{
    auto context = m_view.expandedInstrumentContext();
    if (!context)
        context = m_view.emptyInstrumentContext();
    if (!context)
        return;
    const double cy = row.center().y();
    const QFont chipFont = NotchFonts::system(10, QFont::Medium);
    const QFontMetricsF chip(chipFont);
    double chipWidth = 0;
    if (context->project)
        chipWidth = 6 + 6 + std::min(chip.horizontalAdvance(context->project->name), row.width() / 3);
    else if (context->detail)
        chipWidth = std::min(chip.horizontalAdvance(*context->detail), row.width() / 3);
    // The row spaces its parts by 10, around a spacer of at least 8 (which ends the row without a chip).
    drawLine(p, row.left(), cy, row.width() - chipWidth - (chipWidth > 0 ? 10 + 8 + 10 : 10 + 8), context->title,
        NotchFonts::system(12, QFont::Medium), AppColor::textSecondary());
    if (context->project) {
        const double x = row.right() - chipWidth;
        p.setPen(Qt::NoPen);
        p.setBrush(AppColor::projectColor(context->project->colorToken));
        p.drawEllipse(QPointF(x + 3, cy), 3, 3);
        drawLine(p, x + 12, cy, chipWidth - 12, context->project->name, chipFont, AppColor::textMuted());
    } else if (context->detail) {
        drawLine(p, row.right() - chipWidth, cy, chipWidth + 1, *context->detail, chipFont, AppColor::textMuted());
    }
}

void NotchSurfaceWidget::paintRail(QPainter& p, const QRectF& rail)
{
    using namespace NotchExpandedMastheadGeometry;
    const QDateTime at = m_view.instrumentMoment();
    const K kind = m_view.surfaceState().kind;
    int count = 0;
    const NotchExpandedScalePresentation expanded = m_view.expandedScale(at, true, &count);
    NotchPainting::TickScale scale;
    scale.rhythm = m_view.scalePresentation(at).rhythm;
    scale.markerIndex = expanded.markerIndex;
    const auto scaleView = [&](const QRectF& frame) {
        // Ticks above, labels below, 4 apart.
        const double labels = 13;
        scale.paint(p, QRectF(frame.left(), frame.top(), frame.width(), frame.height() - labels - 4));
        NotchPainting::timeLabels(p, QRectF(frame.left(), frame.bottom() - labels, frame.width(), labels),
            expanded.startLabel, expanded.currentLabel, expanded.endLabel);
    };
    if (kind == K::focusActive) {
        const QRectF box = rail.adjusted(focusRailOuterInset, 0, -focusRailOuterInset, 0);
        // The outline is stroked on the box's edge.
        DrawerPainting::roundedRect(p, box, focusRailCornerRadius, alpha(AppColor::controlTrack(), 0.45), AppColor::border());
        const QRectF inner = box.adjusted(focusRailContentInset, focusRailVerticalInset, -focusRailContentInset, -focusRailVerticalInset);
        paintContextRow(p, QRectF(inner.left(), inner.top(), inner.width(), railContextHeight));
        p.fillRect(QRectF(box.left(), inner.top() + railContextHeight + 3, box.width(), 1), AppColor::borderSoft());
        scale.distributesTicks = true;
        scaleView(QRectF(inner.left(), inner.top() + railContextHeight + railSeparatorHeight, inner.width(), focusRailScaleHeight));
        return;
    }
    const QRectF inner = rail.adjusted(44, railVerticalInset, -44, -railVerticalInset);
    double y = inner.top();
    if (m_view.expandedInstrumentContext()) {
        paintContextRow(p, QRectF(inner.left(), y, inner.width(), railContextHeight));
        y += railContextHeight + 7;
    }
    if (kind == K::recording) {
        scale.distributesTicks = true;
        scale.tickCountOverride = 17;
    }
    scaleView(QRectF(inner.left(), y, inner.width(), railScaleHeight));
    if (kind != K::recording) {
        // Over the padded band's edges, so as wide as the rail.
        p.fillRect(QRectF(rail.left(), rail.top(), rail.width(), 1), AppColor::borderSoft());
        p.fillRect(QRectF(rail.left(), rail.bottom() - 1, rail.width(), 1), AppColor::borderSoft());
    }
}

void NotchSurfaceWidget::paintLight(QPainter& p, const QRectF& surface)
{
    const QRectF clock = reminderClockRect();
    if (clock.isEmpty())
        return;
    const NativeNotchView::Options& o = m_view.options();
    NotchReminderLightPhase phase;
    if (o.reminderLightReduceMotion || m_view.reduceMotion())
        phase = NotchReminderLightPhase::still();
    else if (o.reminderLightElapsedTime)
        phase = NotchReminderLightPhase::at(*o.reminderLightElapsedTime);
    else
        phase = NotchReminderLightPhase::at(double(m_lightClock.elapsed()) / 1000.0);
    const QPointF origin(clock.center().x() - surface.left(), clock.bottom() + 4 - surface.top());
    const QImage light = NotchPainting::reminderLight(surface.size().toSize(), origin, phase, devicePixelRatioF());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(surface.topLeft(), surface.size()), light);
    p.restore();
}
