#pragma once

#include "app/timeline/TimeBlockBoundaryResizePolicy.h"
#include "core/Calendar.h"
#include "ui/today/NativeActivityLayer.h"
#include "ui/today/NativeBlockLayer.h"
#include "ui/today/NativeFocusLayers.h"
#include "ui/today/NativeManualBlockLayers.h"
#include "ui/today/NativeTimelineHit.h"
#include "ui/today/NativeTimelineSnapshot.h"
#include "ui/today/TimelinePlacement.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QNativeGestureEvent;

// The day timeline's document: four lanes, one hour line and label per hour, the now line,
// one layer per activity, block, break and focus item (kept by identifier across
// snapshots), and the three layers of drawing a new block. It paints its layers and
// nothing else, and it never changes the store: a gesture shows a preview and ends in at
// most one callback; the next snapshot replaces the preview.
class NativeTimelineDocumentView : public QWidget {
    Q_OBJECT
public:
    struct BlockResizeDrag {
        QUuid id;
        TimeBlockResizeEdge edge = TimeBlockResizeEdge::start;
        QDateTime originalStartAt;
        QDateTime originalEndAt;
        double mouseDownY = 0;
        bool isActivated = false;
        TimeBlockTimeRange range;
    };

    using HitHandler = std::function<void(const NativeTimelineHit&, const QPointF&)>;
    using ZoomHandler = std::function<void(QNativeGestureEvent*, const QPointF&)>;

    explicit NativeTimelineDocumentView(const Calendar& calendar, QWidget* parent = nullptr);
    ~NativeTimelineDocumentView() override;

    // Reconciles the layers with a snapshot by identifier, then lays them out.
    void update(const NativeTimelineSnapshot& snapshot);
    using QWidget::update;
    // Stores the scale and lays out every layer for it; plain arithmetic, no layer is made.
    void applyGeometry(double pixelsPerHour);
    int visibleTimelineLayerCount(const QRectF& rect) const;
    void clearManualBlockSelection();

    NativeTimelineCallbacks callbacks;
    HitHandler hitHandler;
    ZoomHandler zoomHandler;
    // The part of the document on screen; the scroll view sets it. The whole document by default.
    std::function<QRectF()> visibleDocumentRect;

    double viewportWidth() const { return m_viewportWidth; }
    void setViewportWidth(double width) { m_viewportWidth = width; }
    // Empty room below the day, so its last hours can be scrolled clear of what lies over
    // the lane's foot; taken at the next geometry pass.
    int endRoom() const { return m_endRoom; }
    void setEndRoom(int room) { m_endRoom = std::max(room, 0); }
    double pixelsPerHour() const { return m_pixelsPerHour; }
    const std::optional<NativeTimelineSnapshot>& snapshot() const { return m_snapshot; }
    double minimumBlockResizeDragDistance = 2;

    // The input rules, open to tests.
    std::optional<NativeTimelineHit> hitTestTimeline(const QPointF& point) const;
    // A press within 6 px of a block's edge grabs that edge: inside the block always, outside
    // it only where at least 24 px lie between that edge and the neighbouring block.
    std::optional<std::pair<NativeTimelineSnapshot::Block, TimeBlockResizeEdge>> blockResizeHit(
        const QPointF& point) const;
    bool canStartManualBlockSelection(const QPointF& point) const;
    bool canHoverManualBlockSelection(const QPointF& point) const;
    void performManualBlockAction(NativeManualBlockAction action);

    // The keyboard: Tab reaches the lane, the arrow keys move between blocks (or between the
    // drawn range's two buttons), Return opens the block (or presses the button), Space
    // ticks the block for batch actions.
    const std::optional<QUuid>& keyboardBlockID() const { return m_keyboardBlockID; }
    // Takes the keyboard with `blockID` the block it is on (brought into view), as after a
    // review elsewhere that the keyboard pressed.
    void takeKeyboardAt(const QUuid& blockID);
    NativeManualBlockAction keyboardManualBlockAction() const { return m_keyboardAction; }
    // What assistive tools read: the blocks in time order, then, while a drawn range waits,
    // its two buttons; one name and description per element.
    struct AccessibleElement {
        enum class Kind { block, createButton, cancelButton };
        Kind kind = Kind::block;
        QUuid blockID;
        QString name;
        QString description;
        QRectF frame; // in document coordinates
    };
    std::vector<AccessibleElement> accessibleElements() const;
    // Presses or focuses the element as assistive tools ask.
    void activateAccessibleElement(const AccessibleElement& element);
    std::optional<int> keyboardAccessibleIndex() const;

    // What is drawn, for tests and measurements.
    const NativeBlockLayer* blockLayer(const QUuid& id) const;
    const NativeActivityLayer* activityLayer(const QUuid& id) const;
    const NativeFocusLayer* focusLayer(const QUuid& id) const;
    const NativeBreakLayer* breakLayer(const QUuid& id) const;
    size_t blockLayerCount() const { return m_blockLayers.size(); }
    size_t activityLayerCount() const { return m_activityLayers.size(); }
    size_t focusLayerCount() const { return m_focusLayers.size(); }
    size_t breakLayerCount() const { return m_breakLayers.size(); }
    const std::vector<NativeTextLayer>& hourLabels() const { return m_hourLabels; }
    const std::vector<QRectF>& hourLines() const { return m_hourLines; }
    const NativeManualBlockLaneHoverLayer& laneHoverLayer() const { return m_laneHover; }
    const NativeManualBlockSelectionLayer& manualBlockSelectionLayer() const { return m_selectionLayer; }
    const NativeManualBlockActionLayer& manualBlockActionLayer() const { return m_actionLayer; }
    const std::optional<TimeBlockTimeRange>& manualBlockSelection() const { return m_manualBlockSelection; }
    bool isAwaitingManualBlockConfirmation() const { return m_isAwaitingManualBlockConfirmation; }
    const std::optional<BlockResizeDrag>& blockResizeDrag() const { return m_blockResizeDrag; }
    QRectF nowLineFrame() const { return m_nowLine; }
    // Paints the document's `rect` into `painter`, as a paint event would.
    void paintDocument(QPainter& painter, const QRectF& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The room between the block's top (bottom) and the nearest other block above (below).
    double gapAbove(const QUuid& id, double top) const;
    double gapBelow(const QUuid& id, double bottom) const;
    struct UuidHash {
        size_t operator()(const QUuid& id) const { return qHash(id); }
    };
    template <typename Layer> using LayerMap = std::unordered_map<QUuid, std::unique_ptr<Layer>, UuidHash>;

    QDateTime momentAt(double y) const;
    double yOf(const QDateTime& moment) const;
    ClosedDateRange selectableManualBlockRange() const;
    bool isInBlockLanePointerArea(const QPointF& point) const;
    bool overlapsBlock(const QDateTime& start, const QDateTime& end) const;
    void reconcileHours();
    template <typename Item>
    static bool sameOrder(const std::vector<Item>& a, const std::vector<Item>& b);
    // Every item layer's frame: activities, blocks, breaks, then focuses, each in its order.
    std::vector<QRectF> itemFrames() const;
    QRectF nowFrame() const;
    void repaintChanged(const NativeTimelineSnapshot& previous, QSize oldSize,
        const std::vector<QRectF>& oldFrames, const QRectF& oldNow);
    bool followReplacedKeyboardBlock(const std::optional<NativeTimelineSnapshot>& previous);
    void updateManualBlockSelection(const QDateTime& from, double documentY);
    bool activateBlockResizeIfNeeded(double documentY);
    void updateBlockResize(double documentY);
    void clearBlockResizePreview();
    void updateManualBlockLaneHover(const QPointF& point);
    void setLaneHovered(bool hovered);
    void updateCursorAndToolTip(const QPointF& point);
    void applyManualBlockSelectionGeometry(double blockX, double blockWidth);
    void applyManualBlockActionGeometry(double blockX, double blockWidth);
    // Blocks from the top of the stack down: the selected block, then later items first.
    std::vector<const NativeBlockLayer*> blocksTopDown() const;
    // The blocks in time order, as the keyboard walks them.
    std::vector<const NativeTimelineSnapshot::Block*> blocksInTimeOrder() const;
    void moveKeyboardBlock(int step);
    void announceKeyboardFocus();
    void revealKeyboardBlock();

    Calendar m_calendar;
    std::optional<NativeTimelineSnapshot> m_snapshot;
    double m_pixelsPerHour;
    double m_viewportWidth = 632;
    int m_endRoom = 0;
    bool m_applyingGeometry = false;
    // While a snapshot lands: it repaints only what changed once the layers are placed.
    bool m_defersRepaint = false;

    std::vector<QRectF> m_hourLines;
    std::vector<NativeTextLayer> m_hourLabels;
    QRectF m_nowLine;
    QRectF m_nowDot;
    double m_blockX = NativeTimelineGeometry::blockLaneX;
    double m_blockWidth = NativeTimelineGeometry::minimumBlockLaneWidth;
    double m_focusX = NativeTimelineGeometry::blockLaneX;

    LayerMap<NativeActivityLayer> m_activityLayers;
    LayerMap<NativeBlockLayer> m_blockLayers;
    LayerMap<NativeBreakLayer> m_breakLayers;
    LayerMap<NativeFocusLayer> m_focusLayers;
    // Layers in snapshot order, rebuilt at each update, so painting and hits need no sort.
    std::vector<NativeActivityLayer*> m_activityOrder;
    std::vector<NativeBlockLayer*> m_blockOrder;
    std::vector<NativeBreakLayer*> m_breakOrder;
    std::vector<NativeFocusLayer*> m_focusOrder;

    NativeManualBlockLaneHoverLayer m_laneHover;
    NativeManualBlockSelectionLayer m_selectionLayer;
    NativeManualBlockActionLayer m_actionLayer;

    std::optional<QDateTime> m_manualBlockDragStart;
    std::optional<TimeBlockTimeRange> m_manualBlockSelection;
    bool m_isAwaitingManualBlockConfirmation = false;
    bool m_isManualBlockLaneHovered = false;
    std::optional<BlockResizeDrag> m_blockResizeDrag;
    std::optional<QUuid> m_keyboardBlockID;
    NativeManualBlockAction m_keyboardAction = NativeManualBlockAction::create;
};
