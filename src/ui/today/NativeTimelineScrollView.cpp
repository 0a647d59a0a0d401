#include "ui/today/NativeTimelineScrollView.h"

#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/OverlayScrollBar.h"
#include "ui/style/AppKitColor.h"
#include "ui/today/TimelinePlacement.h"

#include <QCoreApplication>
#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

double clampScale(double scale)
{
    return std::clamp(scale, TimeScale::minimumDayPixelsPerHour, TimeScale::maximumDayPixelsPerHour);
}

} // namespace

NativeTimelineZoomDriver::NativeTimelineZoomDriver() = default;
NativeTimelineZoomDriver::~NativeTimelineZoomDriver() { cancel(); }

double NativeTimelineZoomDriver::easedProgress(double linear)
{
    const double t = std::clamp(linear, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

void NativeTimelineZoomDriver::start(double durationSeconds, std::function<void(double)> update)
{
    cancel();
    m_duration = durationSeconds;
    m_update = std::move(update);
    m_animation = std::make_unique<QVariantAnimation>();
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(static_cast<int>(std::lround(durationSeconds * 1000)));
    m_animation->setEasingCurve(QEasingCurve::Linear);
    QObject::connect(m_animation.get(), &QVariantAnimation::valueChanged,
        [this](const QVariant& value) { tick(value.toDouble() * m_duration); });
    if (m_update)
        m_update(0);
    // The update may have cancelled the zoom.
    if (m_animation)
        m_animation->start();
}

void NativeTimelineZoomDriver::cancel()
{
    if (m_animation) {
        auto animation = std::move(m_animation);
        animation->stop();
        animation->disconnect();
        animation.release()->deleteLater();
    }
    m_update = nullptr;
}

bool NativeTimelineZoomDriver::isRunning() const { return m_animation != nullptr; }

void NativeTimelineZoomDriver::tick(double elapsedSeconds)
{
    if (!m_update)
        return;
    const double t = m_duration > 0 ? std::clamp(elapsedSeconds / m_duration, 0.0, 1.0) : 1.0;
    const auto update = m_update;
    update(easedProgress(t));
    if (t >= 1)
        cancel();
}

NativeTimelineScrollView::NativeTimelineScrollView(const Calendar& calendar, QWidget* parent)
    : QScrollArea(parent)
    , m_calendar(calendar)
    , m_document(new NativeTimelineDocumentView(calendar))
    , m_pixelsPerHour(TimelineSelectionZoomPolicy::defaultPixelsPerHour)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    // The lane inside takes the keyboard; the area around it has nothing to say.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, AppKitColor::workbench());
    colours.setColor(QPalette::Base, AppKitColor::workbench());
    setPalette(colours);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(colours);
    setWidget(m_document);
    // An overlay scroller: the lane keeps the viewport's whole width.
    m_scroller = new OverlayScrollBar(this);
    m_scroller->setControlWheelZooms(true);
    m_document->visibleDocumentRect
        = [this] { return QRectF(0, scrollOrigin(), m_document->viewportWidth(), viewportHeight()); };
    QPointer<NativeTimelineScrollView> self(this);
    m_document->hitHandler = [self](const NativeTimelineHit& hit, const QPointF& point) {
        if (self)
            self->handleHit(hit, point);
    };
    m_document->zoomHandler = [self](QNativeGestureEvent* event, const QPointF&) {
        if (self)
            self->handleNativeGesture(event);
    };
    m_document->setViewportWidth(std::max(viewport()->width(), 1));
}

NativeTimelineScrollView::~NativeTimelineScrollView() { m_zoomDriver.cancel(); }

double NativeTimelineScrollView::scrollOrigin() const { return verticalScrollBar()->value(); }

double NativeTimelineScrollView::viewportHeight() const { return viewport()->height(); }

void NativeTimelineScrollView::setScrollOrigin(double origin)
{
    const double document = m_document->height();
    const int maximum = std::max(0, static_cast<int>(std::ceil(document - viewportHeight())));
    verticalScrollBar()->setRange(0, maximum);
    verticalScrollBar()->setPageStep(static_cast<int>(viewportHeight()));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(origin)));
}

void NativeTimelineScrollView::setEndRoom(int room)
{
    if (m_document->endRoom() == std::max(room, 0))
        return;
    m_document->setEndRoom(room);
    if (!m_snapshot)
        return;
    m_document->applyGeometry(m_pixelsPerHour);
    setScrollOrigin(scrollOrigin());
}

QDateTime NativeTimelineScrollView::midpoint(const NativeTimelineSnapshot::Block& block) const
{
    const qint64 span = std::max<qint64>(0, block.startAt.msecsTo(block.endAt));
    return block.startAt.addMSecs(span / 2);
}

void NativeTimelineScrollView::update(const NativeTimelineSnapshot& snapshot,
    const QDateTime& initialFocusDate, const NativeTimelineCallbacks& callbacks)
{
    const bool newDay
        = !m_snapshot || !m_currentDayStart || !m_calendar.isSameDay(*m_currentDayStart, snapshot.dayStart);
    const bool selectionChanged = m_previousSelectedBlockID != snapshot.selectedBlockID;
    const bool revisionChanged = m_previousSelectionFocusRevision != snapshot.selectionFocusRevision;
    // A review that hid the selected block (rejected, skipped, merged away) keeps the zoom.
    const bool selectedBlockLeft = m_previousSelectedBlockID && !snapshot.selectedBlockID
        && !snapshot.block(*m_previousSelectedBlockID);

    m_snapshot = snapshot;
    m_document->callbacks = callbacks;
    // A block the user picks (click, Return) zooms to it: the scale chosen before gives way,
    // and from then on the selection's zoom leads again until the next pinch or Ctrl+wheel.
    QPointer<NativeTimelineScrollView> self(this);
    m_document->callbacks.selectBlock = [self, select = callbacks.selectBlock](const QUuid& id) {
        if (self && self->m_previousSelectedBlockID != id)
            self->m_userPixelsPerHour.reset();
        if (select)
            select(id);
    };
    m_document->update(snapshot);
    m_currentDayStart = snapshot.dayStart;

    if (newDay) {
        m_zoomDriver.cancel();
        finishPinch();
        m_pixelsPerHour = m_userPixelsPerHour.value_or(TimelineSelectionZoomPolicy::defaultPixelsPerHour);
        m_previousSelectedBlockID = snapshot.selectedBlockID;
        m_previousSelectionFocusRevision = snapshot.selectionFocusRevision;
        m_lastSelectedBlockFocusDate.reset();
        if (snapshot.selectedBlockID) {
            if (const auto* block = snapshot.block(*snapshot.selectedBlockID))
                m_lastSelectedBlockFocusDate = midpoint(*block);
        }
        m_document->applyGeometry(m_pixelsPerHour);
        m_pendingInitialFocusDate = initialFocusDate;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
        return;
    }
    // The snapshot was laid out at this scale already; laying it out again would repaint it all.
    if (m_document->pixelsPerHour() != m_pixelsPerHour)
        m_document->applyGeometry(m_pixelsPerHour);
    if (revisionChanged)
        applySelectionZoom(snapshot.selectedBlockID, true, selectedBlockLeft);
    else if (selectionChanged)
        applySelectionZoom(snapshot.selectedBlockID, false, selectedBlockLeft);
    else
        setScrollOrigin(scrollOrigin());
    m_previousSelectedBlockID = snapshot.selectedBlockID;
    m_previousSelectionFocusRevision = snapshot.selectionFocusRevision;
}

void NativeTimelineScrollView::layoutPass()
{
    const double width = std::max(viewport()->width(), 1);
    if (std::abs(width - m_document->viewportWidth()) > 0.5) {
        m_document->setViewportWidth(width);
        m_document->applyGeometry(m_document->pixelsPerHour());
        Q_EMIT viewportWidthChanged(width);
    }
    if (m_pendingInitialFocusDate) {
        const QDateTime focus = *m_pendingInitialFocusDate;
        m_pendingInitialFocusDate.reset();
        applyInitialPosition(focus);
    }
}

void NativeTimelineScrollView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layoutPass();
}

bool NativeTimelineScrollView::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        layoutPass();
        return true;
    }
    return QScrollArea::event(event);
}

void NativeTimelineScrollView::hideEvent(QHideEvent* event)
{
    m_zoomDriver.cancel();
    finishPinch();
    QScrollArea::hideEvent(event);
}

void NativeTimelineScrollView::applyInitialPosition(const QDateTime& focusDate)
{
    if (!m_snapshot)
        return;
    m_document->applyGeometry(m_pixelsPerHour);
    const double document = m_document->height();
    const double focusY = NativeTimelineGeometry::y(focusDate, m_snapshot->dayStart, m_pixelsPerHour);
    setScrollOrigin(std::min(std::max(0.0, document - viewportHeight()), std::max(0.0, focusY - 16)));
}

void NativeTimelineScrollView::handleNativeGesture(QNativeGestureEvent* event)
{
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        handleMagnification(MagnifyPhase::began, 0);
        break;
    case Qt::ZoomNativeGesture:
        if (!m_pinchReference)
            handleMagnification(MagnifyPhase::began, 0);
        handleMagnification(MagnifyPhase::changed, event->value());
        break;
    case Qt::EndNativeGesture:
        handleMagnification(MagnifyPhase::ended, 0);
        break;
    default:
        break;
    }
}

void NativeTimelineScrollView::handleMagnification(MagnifyPhase phase, double magnification, bool isMomentum)
{
    if (!m_snapshot || isMomentum)
        return;
    if (phase == MagnifyPhase::cancelled) {
        finishPinch();
        return;
    }
    if (phase == MagnifyPhase::began)
        beginPinch();
    if (m_pinchReference) {
        applyPinchMagnification(magnification);
        if (phase == MagnifyPhase::ended)
            finishPinch();
    }
}

void NativeTimelineScrollView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || !m_snapshot) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // A mouse has no pinch: Ctrl+wheel zooms by the same rule, a notch at a time.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0) {
        beginPinch();
        applyPinchMagnification(std::clamp(notches * 0.14, -0.14, 0.14));
        finishPinch();
    }
    event->accept();
}

void NativeTimelineScrollView::beginPinch()
{
    if (!m_snapshot)
        return;
    m_zoomDriver.cancel();
    const double anchorY = scrollOrigin() + viewportHeight() * 0.5;
    m_pinchReference
        = PinchReference { NativeTimelineGeometry::moment(anchorY, m_snapshot->dayStart, m_pixelsPerHour),
              viewportHeight() * 0.5, m_pixelsPerHour };
}

void NativeTimelineScrollView::applyPinchMagnification(double magnification)
{
    if (!m_pinchReference)
        return;
    const double m = std::clamp(magnification, -0.14, 0.14);
    const double scale = clampScale(m_pinchReference->scale * std::exp(0.68 * m));
    applyScale(scale, m_pinchReference->focusDate, m_pinchReference->viewportOffset, 1);
    m_pinchReference->scale = scale;
    m_userPixelsPerHour = scale;
}

void NativeTimelineScrollView::finishPinch() { m_pinchReference.reset(); }

void NativeTimelineScrollView::applySelectionZoom(
    const std::optional<QUuid>& selectedID, bool usesReviewFocusPosition, bool keepsScale)
{
    if (!m_snapshot)
        return;
    std::optional<QDateTime> focus;
    const NativeTimelineSnapshot::Block* block = selectedID ? m_snapshot->block(*selectedID) : nullptr;
    if (block) {
        focus = midpoint(*block);
        m_lastSelectedBlockFocusDate = focus;
    } else {
        focus = m_lastSelectedBlockFocusDate;
        m_lastSelectedBlockFocusDate.reset();
    }
    if (!focus)
        return;
    const double height = viewportHeight();
    double offset = 0.42 * height;
    if (!usesReviewFocusPosition) {
        const double onScreen
            = NativeTimelineGeometry::y(*focus, m_snapshot->dayStart, m_pixelsPerHour) - scrollOrigin();
        if (onScreen >= 0 && onScreen <= height)
            offset = onScreen;
    }
    // A scale the user chose stays; the selection only brings the block into view.
    const double target = m_userPixelsPerHour ? *m_userPixelsPerHour
        : selectedID                          ? TimelineSelectionZoomPolicy::selectedBlockPixelsPerHour
        : keepsScale                          ? m_pixelsPerHour
                                              : TimelineSelectionZoomPolicy::defaultPixelsPerHour;
    startZoom(target, *focus, offset);
}

void NativeTimelineScrollView::startZoom(double target, const QDateTime& focusDate, double viewportOffsetY)
{
    finishPinch();
    m_scroller->flash();
    if (ReducedMotion::isReduced()) {
        // Without motion the scale and position jump to where the glide would end.
        m_zoomDriver.cancel();
        applyScale(target, focusDate, viewportOffsetY, 1);
        return;
    }
    const double start = m_pixelsPerHour;
    QPointer<NativeTimelineScrollView> self(this);
    m_zoomDriver.start(
        NativeTimelineZoomDriver::duration, [self, start, target, focusDate, viewportOffsetY](double q) {
            if (self)
                self->applyScale(start + (target - start) * q, focusDate, viewportOffsetY, q);
        });
}

void NativeTimelineScrollView::applyScale(
    double pixelsPerHour, const QDateTime& focusDate, double viewportOffsetY, double progress)
{
    if (!m_snapshot)
        return;
    QElapsedTimer timer;
    timer.start();
    m_pixelsPerHour = clampScale(pixelsPerHour);
    m_document->applyGeometry(m_pixelsPerHour);
    const double document = m_document->height();
    const double focusY = NativeTimelineGeometry::y(focusDate, m_snapshot->dayStart, m_pixelsPerHour);
    const double origin
        = std::min(std::max(0.0, document - viewportHeight()), std::max(0.0, focusY - viewportOffsetY));
    setScrollOrigin(origin);
    if (zoomSample) {
        QScrollBar* bar = verticalScrollBar();
        const double range = bar->maximum() - bar->minimum();
        zoomSample(NativeTimelineZoomSample { progress, m_pixelsPerHour, document, scrollOrigin(),
            focusY - scrollOrigin(), range > 0 ? bar->value() / range : 0.0,
            document > 0 ? std::min(1.0, viewportHeight() / document) : 1.0,
            m_document->visibleTimelineLayerCount(
                QRectF(0, scrollOrigin(), m_document->viewportWidth(), viewportHeight())),
            static_cast<double>(timer.nsecsElapsed()) / 1e9 });
    }
}

void NativeTimelineScrollView::handleHit(const NativeTimelineHit& hit, const QPointF& documentPoint)
{
    if (!m_snapshot)
        return;
    const QPointF point = documentPoint - QPointF(0, scrollOrigin());
    const NativeTimelineCallbacks& callbacks = m_document->callbacks;
    switch (hit.kind) {
    case NativeTimelineHit::Kind::activity:
        callbacks.selectActivity(hit.id, point);
        break;
    case NativeTimelineHit::Kind::block:
        callbacks.selectBlock(hit.id);
        break;
    case NativeTimelineHit::Kind::blockSelection:
        callbacks.toggleBlockSelection(hit.id);
        break;
    case NativeTimelineHit::Kind::idleChoice:
        callbacks.classifyIdle(hit.id, hit.option);
        break;
    case NativeTimelineHit::Kind::focus:
        callbacks.selectFocus(hit.id);
        break;
    }
}
