#pragma once

#include "core/Calendar.h"
#include "ui/shell/BubbleClearance.h"
#include "ui/today/NativeTimelineDocumentView.h"
#include "ui/today/NativeTimelineSnapshot.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <optional>

class OverlayScrollBar;
class QVariantAnimation;

// Runs the 0.28-second selection zoom on the animation clock, which Qt paces to the
// screen's frames. Each frame passes the eased progress (smoothstep) to `update`; the last
// frame passes exactly 1.
class NativeTimelineZoomDriver {
public:
    NativeTimelineZoomDriver();
    ~NativeTimelineZoomDriver();

    static constexpr double duration = 0.28;
    static double easedProgress(double linear);

    // Cancels a running zoom, then calls `update` with 0 at once.
    void start(double durationSeconds, std::function<void(double)> update);
    void cancel();
    bool isRunning() const;
    // One frame at `elapsedSeconds` since the start; ends the zoom when it reaches the end.
    void tick(double elapsedSeconds);

private:
    std::unique_ptr<QVariantAnimation> m_animation;
    std::function<void(double)> m_update;
    double m_duration = duration;
};

// One applied zoom step, for observers that measure the zoom.
struct NativeTimelineZoomSample {
    double progress = 0;
    double pixelsPerHour = 0;
    double documentHeight = 0;
    double scrollOriginY = 0;
    double focalScreenY = 0;
    double scrollerValue = 0;
    double scrollerKnobProportion = 1;
    int visibleLayerCount = 0;
    double applyDuration = 0;
};

// The timeline's scroll view: it owns the vertical scale, resets it for a new day, puts the
// initial moment on screen, zooms with Ctrl+wheel and the touchpad pinch, animates to and
// from a selected block, and turns the document's hits into callbacks.
class NativeTimelineScrollView : public QScrollArea, public BubbleClearance::OwnSizedArea {
    Q_OBJECT
public:
    enum class MagnifyPhase { began, changed, ended, cancelled };

    explicit NativeTimelineScrollView(const Calendar& calendar, QWidget* parent = nullptr);
    ~NativeTimelineScrollView() override;

    void update(const NativeTimelineSnapshot& snapshot, const QDateTime& initialFocusDate,
        const NativeTimelineCallbacks& callbacks);
    using QScrollArea::update;

    NativeTimelineDocumentView* timelineDocument() const { return m_document; }
    NativeTimelineZoomDriver& zoomDriver() { return m_zoomDriver; }
    double pixelsPerHour() const { return m_pixelsPerHour; }
    double scrollOrigin() const;
    double viewportHeight() const;
    bool isPinching() const { return m_pinchReference.has_value(); }
    std::optional<QDateTime> lastSelectedBlockFocusDate() const { return m_lastSelectedBlockFocusDate; }

    std::function<void(const NativeTimelineZoomSample&)> zoomSample;

    // The magnify gesture as phases: momentum events after the fingers lift are ignored.
    void handleMagnification(MagnifyPhase phase, double magnification, bool isMomentum = false);
    void handleHit(const NativeTimelineHit& hit, const QPointF& documentPoint);
    void applyScale(
        double pixelsPerHour, const QDateTime& focusDate, double viewportOffsetY, double progress);
    // Runs the pending initial position and a changed width, as a layout pass does.
    void layoutPass();
    // Room below the day (the companion's bubble over the lane's foot); what is shown stays put.
    void setEndRoom(int room) override;

Q_SIGNALS:
    // The width the lanes are laid out for changed (the header follows it).
    void viewportWidthChanged(double width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct PinchReference {
        QDateTime focusDate;
        double viewportOffset = 0;
        double scale = 0;
    };

    void applyInitialPosition(const QDateTime& focusDate);
    // `keepsScale`: with nothing selected now, the scale stays (a review hid the selected block).
    void applySelectionZoom(
        const std::optional<QUuid>& selectedID, bool usesReviewFocusPosition, bool keepsScale = false);
    void startZoom(double target, const QDateTime& focusDate, double viewportOffsetY);
    void beginPinch();
    void applyPinchMagnification(double magnification);
    void finishPinch();
    void setScrollOrigin(double origin);
    QDateTime midpoint(const NativeTimelineSnapshot::Block& block) const;
    void handleNativeGesture(QNativeGestureEvent* event);

    Calendar m_calendar;
    NativeTimelineDocumentView* m_document;
    OverlayScrollBar* m_scroller = nullptr;
    NativeTimelineZoomDriver m_zoomDriver;
    std::optional<NativeTimelineSnapshot> m_snapshot;
    std::optional<QDateTime> m_currentDayStart;
    std::optional<QUuid> m_previousSelectedBlockID;
    std::optional<std::uint64_t> m_previousSelectionFocusRevision;
    std::optional<QDateTime> m_lastSelectedBlockFocusDate;
    std::optional<QDateTime> m_pendingInitialFocusDate;
    double m_pixelsPerHour;
    // The scale the user last zoomed to (pinch, Ctrl+wheel); kept across reviews and days until
    // the user picks a block.
    std::optional<double> m_userPixelsPerHour;
    std::optional<PinchReference> m_pinchReference;
};
